import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A parent's authorization requests: the activity, the child, when and where, the school's reason
// and the answer's deadline, with the two decisions while the school waits, otherwise the
// decision taken. Pulled down, the list reloads.
Page {
    id: screen
    objectName: "activityAuthorizationsScreen"

    required property SessionController session

    readonly property int sidePadding: Breakpoints.reached(Window.width, 900) ? 24 : 16

    ActivityAuthorizationsScreenState {
        id: authorizations
        objectName: "activityAuthorizationsState"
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
                objectName: "activityAuthorizationsBack"
            }

            AppText {
                objectName: "activityAuthorizationsTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Autorisations sorties"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    CircularProgress {
        objectName: "activityAuthorizationsSpinner"
        anchors.centerIn: parent
        width: 40
        height: 40
        visible: authorizations.showsSpinner
        color: Theme.palette.primary
    }

    RefreshableListView {
        id: list
        objectName: "activityAuthorizationsList"

        readonly property real innerWidth: width - 2 * screen.sidePadding

        anchors.fill: parent
        visible: !authorizations.showsSpinner
        onRefresh: function () { return authorizations.load() }
        spacing: Theme.spacingL
        model: authorizations.requests

        header: Column {
            x: screen.sidePadding
            width: list.innerWidth
            topPadding: Theme.spacingS
            bottomPadding: Theme.spacingL
            spacing: Theme.spacingM

            AppText {
                objectName: "activityAuthorizationsIntro"
                width: parent.width
                text: "Validez ou refusez les demandes concernant vos enfants."
                wrapMode: Text.Wrap
                color: Theme.mutedText
            }

            AppText {
                objectName: "activityAuthorizationsError"
                width: parent.width
                visible: authorizations.error !== ""
                text: authorizations.error
                wrapMode: Text.Wrap
                color: Theme.scheme.error
            }
        }

        delegate: ActivityAuthorizationCard {
            required property int index
            required property var requestId

            readonly property var sendingDecision: authorizations.sendingDecisions[String(requestId)]

            x: screen.sidePadding
            width: list.innerWidth
            busy: sendingDecision !== undefined
            busyAuthorize: sendingDecision === true
            onDecide: authorize => authorizations.decide(index, authorize)
        }

        footer: Item {
            width: list.width
            implicitHeight: emptyText.visible ? emptyText.implicitHeight + 64 : 24

            AppText {
                id: emptyText
                objectName: "activityAuthorizationsEmpty"
                anchors.centerIn: parent
                width: list.innerWidth
                visible: authorizations.showsEmpty
                text: "Aucune demande d’autorisation."
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                color: Theme.mutedText
                textStyle: Theme.lead
            }
        }
    }
}
