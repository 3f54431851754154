import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The admission requests of the establishment, with a status filter on this side and, on every
// card, the review, follow-up and rejection of the request.
Page {
    id: screen
    objectName: "admissionsScreen"

    required property SessionController session

    AdmissionsManagementScreenState {
        id: admissionsState
        objectName: "admissionsState"
        session: screen.session
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    header: ToolBar {
        objectName: "admissionsAppBar"
        Material.background: Theme.pageBackground
        Material.elevation: 0
        implicitHeight: 64

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing2XS
            anchors.rightMargin: Theme.spacing2XL
            spacing: Theme.spacing2XS

            ScreenBackButton {
                objectName: "admissionsBack"
            }

            AppText {
                objectName: "admissionsTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "CRM admissions"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    CircularProgress {
        objectName: "admissionsSpinner"
        anchors.centerIn: parent
        width: 40
        height: 40
        visible: admissionsState.loading
        color: Theme.palette.primary
    }

    AdaptivePageBody {
        anchors.fill: parent
        visible: !admissionsState.loading
        maxWidth: 1320

        RefreshableListView {
            id: list
            objectName: "admissionsList"

            readonly property real innerWidth: width - 32

            onRefresh: function () { return admissionsState.load() }
            spacing: Theme.spacingM
            model: admissionsState.cards

            header: ColumnLayout {
                x: 16
                width: list.innerWidth
                spacing: Theme.spacingL

                Item { implicitHeight: 4 }

                ListView {
                    objectName: "admissionsChips"
                    Layout.fillWidth: true
                    implicitHeight: 40
                    orientation: ListView.Horizontal
                    spacing: Theme.spacingS
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    model: admissionsState.chips

                    delegate: AppChip {
                        required property string value
                        required property string label

                        objectName: "admissionsChip_" + value
                        y: (ListView.view.height - height) / 2
                        text: label
                        selected: value === admissionsState.filter
                        onClicked: admissionsState.chooseFilter(value)
                    }
                }

                Label {
                    objectName: "admissionsError"
                    Layout.fillWidth: true
                    visible: admissionsState.error !== ""
                    text: admissionsState.error
                    wrapMode: Text.Wrap
                    color: Theme.scheme.error
                }

                Item { implicitHeight: 2 }
            }

            delegate: AdmissionCard {
                required property int requestIndex
                required property var requestId

                x: 16
                width: list.innerWidth
                actions: admissionsState.actions
                busy: admissionsState.sendingActions[String(requestId)] !== undefined
                onActionChosen: action => admissionsState.act(requestIndex, action)
            }

            footer: Item {
                width: list.width
                implicitHeight: empty.visible ? empty.implicitHeight + 64 : 24

                AppText {
                    id: empty
                    objectName: "admissionsEmpty"
                    anchors.centerIn: parent
                    visible: admissionsState.cards.count === 0
                    text: "Aucune demande d’admission."
                    color: Theme.mutedText
                    textStyle: Theme.lead
                }
            }
        }
    }
}
