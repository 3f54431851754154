import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The pupils' visits to the infirmary, as the server orders them; the nurse and administrators
// record a visit with the floating button and a health protocol from the app bar. Pulled down,
// the list reloads.
Page {
    id: screen
    objectName: "infirmaryScreen"

    required property SessionController session

    InfirmaryScreenState {
        id: infirmaryState
        objectName: "infirmaryState"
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
            anchors.rightMargin: Theme.spacingS
            spacing: Theme.spacing2XS

            ScreenBackButton {
                objectName: "infirmaryBack"
            }

            AppText {
                objectName: "infirmaryTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Infirmerie"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }

            ToolButton {
                objectName: "infirmaryProtocolAction"
                visible: infirmaryState.canManage
                ToolTip.visible: hovered
                ToolTip.text: "Protocole médical"
                Accessible.name: ToolTip.text
                contentItem: MaterialIcon {
                    name: "health_and_safety"
                    color: Theme.titleText
                }
                onClicked: infirmaryState.protocol()
            }
        }
    }

    AdaptivePageBody {
        anchors.fill: parent
        maxWidth: 1320

        Item {
            CircularProgress {
                objectName: "infirmarySpinner"
                visible: infirmaryState.showsSpinner
                anchors.centerIn: parent
                width: 40
                height: 40
                color: Theme.palette.primary
            }

            RefreshableListView {
                id: list
                objectName: "infirmaryList"
                anchors.fill: parent
                visible: !infirmaryState.showsSpinner
                onRefresh: function () { return infirmaryState.load() }
                spacing: Theme.spacingM
                model: infirmaryState.visits

                header: Column {
                    x: 16
                    width: list.width - 32
                    topPadding: Theme.spacing2XL
                    bottomPadding: Theme.spacingL
                    spacing: Theme.spacingM

                    AppText {
                        objectName: "infirmaryIntro"
                        width: parent.width
                        text: "Historique des passages à l’infirmerie des enfants concernés."
                        wrapMode: Text.Wrap
                        color: Theme.mutedText
                    }

                    AppText {
                        objectName: "infirmaryError"
                        width: parent.width
                        visible: infirmaryState.error !== ""
                        text: infirmaryState.error
                        wrapMode: Text.Wrap
                        color: Theme.scheme.error
                    }
                }

                delegate: InfirmaryVisitCard {
                    x: 16
                    width: list.width - 32
                }

                footer: Item {
                    width: list.width
                    // Room below the last card for the floating button.
                    implicitHeight: emptyText.visible ? emptyText.implicitHeight + 120 : 92

                    AppText {
                        id: emptyText
                        objectName: "infirmaryEmpty"
                        visible: infirmaryState.showsEmpty
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 32
                        text: "Aucun passage enregistré."
                        color: Theme.mutedText
                        textStyle: Theme.lead
                    }
                }
            }
        }
    }

    RoundButton {
        id: visitButton
        objectName: "infirmaryVisitButton"
        visible: infirmaryState.canManage
        text: "Passage"
        Accessible.name: text
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing3XL
        highlighted: true
        radius: 16
        implicitHeight: 56
        leftPadding: Theme.spacing3XL
        rightPadding: Theme.spacing3XL
        contentItem: Row {
            spacing: Theme.spacingM
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "add"
                size: 22
                color: "white"
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: visitButton.text
                color: "white"
                font.weight: Font.DemiBold
                textStyle: Theme.lead
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
        onClicked: infirmaryState.createVisit()
    }
}
