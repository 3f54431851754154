import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The confirmed parent-teacher meetings of the signed-in user, read only: subject, when and for
// how long, the pupil, the teacher and the server's status. Pulled down, the list reloads.
Page {
    id: screen
    objectName: "parentTeacherMeetingsScreen"

    required property SessionController session

    readonly property int sidePadding: Breakpoints.reached(Window.width, 900) ? 24 : 16

    ParentTeacherMeetingsScreenState {
        id: meetings
        objectName: "parentTeacherMeetingsState"
        session: screen.session
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    header: ToolBar {
        Material.background: Theme.pageBackground
        Material.elevation: 0
        implicitHeight: 64

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing2XS
            anchors.rightMargin: Theme.spacing2XL
            spacing: Theme.spacing2XS

            ScreenBackButton {
                objectName: "parentTeacherMeetingsBack"
            }

            AppText {
                objectName: "parentTeacherMeetingsTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Rendez-vous parents–enseignants"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    CircularProgress {
        objectName: "parentTeacherMeetingsSpinner"
        anchors.centerIn: parent
        width: 40
        height: 40
        visible: meetings.showsSpinner
        color: Theme.palette.primary
    }

    RefreshableListView {
        id: list
        objectName: "parentTeacherMeetingsList"

        readonly property real innerWidth: width - 2 * screen.sidePadding

        anchors.fill: parent
        visible: !meetings.showsSpinner
        onRefresh: function () { return meetings.load() }
        spacing: Theme.spacingM
        model: meetings.meetings

        header: Column {
            x: screen.sidePadding
            width: list.innerWidth
            topPadding: Theme.spacingS
            bottomPadding: Theme.spacingL
            spacing: Theme.spacingM

            AppText {
                objectName: "parentTeacherMeetingsIntro"
                width: parent.width
                text: "Vos rendez-vous confirmés et leur sujet."
                wrapMode: Text.Wrap
                color: Theme.titleText
            }

            AppText {
                objectName: "parentTeacherMeetingsError"
                width: parent.width
                visible: meetings.error !== ""
                text: meetings.error
                wrapMode: Text.Wrap
                color: Theme.scheme.error
            }
        }

        delegate: ParentTeacherMeetingCard {
            x: screen.sidePadding
            width: list.innerWidth
        }

        footer: Item {
            width: list.width
            implicitHeight: emptyText.visible ? emptyText.implicitHeight + 64 : 24

            AppText {
                id: emptyText
                objectName: "parentTeacherMeetingsEmpty"
                anchors.centerIn: parent
                width: list.innerWidth
                visible: meetings.showsEmpty
                text: "Aucun rendez-vous programmé."
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.mutedText
                textStyle: Theme.lead
            }
        }
    }
}
