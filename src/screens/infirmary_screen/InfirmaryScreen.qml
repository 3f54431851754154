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
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 4

            ScreenBackButton {
                objectName: "infirmaryBack"
            }

            Label {
                objectName: "infirmaryTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Infirmerie"
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Bold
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
                spacing: 10
                model: infirmaryState.visits

                header: Column {
                    x: 16
                    width: list.width - 32
                    topPadding: 16
                    bottomPadding: 12
                    spacing: 10

                    Label {
                        objectName: "infirmaryIntro"
                        width: parent.width
                        text: "Historique des passages à l’infirmerie des enfants concernés."
                        wrapMode: Text.Wrap
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }

                    Label {
                        objectName: "infirmaryError"
                        width: parent.width
                        visible: infirmaryState.error !== ""
                        text: infirmaryState.error
                        wrapMode: Text.Wrap
                        color: Theme.scheme.error
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                    }
                }

                delegate: InfirmaryVisitCard {
                    required property var modelData

                    x: 16
                    width: list.width - 32
                    title: modelData.title
                    subtitle: modelData.subtitle
                    threeLines: modelData.threeLines
                }

                footer: Item {
                    width: list.width
                    // Room below the last card for the floating button.
                    implicitHeight: emptyText.visible ? emptyText.implicitHeight + 120 : 92

                    Label {
                        id: emptyText
                        objectName: "infirmaryEmpty"
                        visible: infirmaryState.showsEmpty
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 32
                        text: "Aucun passage enregistré."
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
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
        anchors.margins: 20
        highlighted: true
        radius: 16
        implicitHeight: 56
        leftPadding: 20
        rightPadding: 20
        contentItem: Row {
            spacing: 10
            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "add"
                size: 22
                color: "white"
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: visitButton.text
                color: "white"
                font.family: Theme.fontFamily
                font.weight: Font.DemiBold
                font.pixelSize: 15
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
        onClicked: infirmaryState.createVisit()
    }
}
