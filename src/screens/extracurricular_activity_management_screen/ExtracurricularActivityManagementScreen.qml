import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The establishment's clubs, outings and cultural days, as the server orders them.
// Administrators create one with the floating button; parents open their authorizations from
// the app bar. Pulled down, the list reloads.
Page {
    id: screen
    objectName: "extracurricularScreen"
    Accessible.name: "Écran des activités extrascolaires"

    required property SessionController session

    ExtracurricularActivityManagementScreenState {
        id: activitiesState
        objectName: "extracurricularState"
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
                objectName: "extracurricularBack"
            }

            AppText {
                objectName: "extracurricularTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Activités extrascolaires"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }

            ToolButton {
                objectName: "extracurricularAuthorizations"
                visible: activitiesState.parentRole
                ToolTip.visible: hovered
                ToolTip.text: "Autorisations parentales"
                Accessible.name: ToolTip.text
                contentItem: MaterialIcon {
                    name: "shield"
                    color: Theme.titleText
                }
                onClicked: activitiesState.openAuthorizations()
            }
        }
    }

    AdaptivePageBody {
        anchors.fill: parent
        maxWidth: 1320

        Item {
            CircularProgress {
                objectName: "extracurricularSpinner"
                visible: activitiesState.loading
                anchors.centerIn: parent
                width: 40
                height: 40
                color: Theme.palette.primary
            }

            RefreshableListView {
                id: list
                objectName: "extracurricularList"
                anchors.fill: parent
                visible: !activitiesState.loading
                onRefresh: function () { return activitiesState.load() }
                spacing: Theme.spacingM
                model: activitiesState.loading ? null : activitiesState.activities

                header: Item {
                    width: list.width
                    implicitHeight: errorText.visible ? errorText.implicitHeight + 26 : 16

                    AppText {
                        id: errorText
                        objectName: "extracurricularError"
                        visible: activitiesState.error !== ""
                        x: 16
                        y: 16
                        width: parent.width - 32
                        text: activitiesState.error
                        color: Theme.scheme.error
                        wrapMode: Text.Wrap
                    }
                }

                delegate: ExtracurricularActivityCard {
                    x: 16
                    width: list.width - 32
                }

                footer: Item {
                    width: list.width
                    // Room below the last card for the floating button.
                    implicitHeight: emptyText.visible ? emptyText.implicitHeight + 120 : 92

                    AppText {
                        id: emptyText
                        objectName: "extracurricularEmpty"
                        visible: activitiesState.activities.count === 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 32
                        text: "Aucune activité programmée."
                        color: Theme.mutedText
                        textStyle: Theme.lead
                    }
                }
            }
        }
    }

    RoundButton {
        id: createButton
        objectName: "extracurricularCreate"
        visible: activitiesState.adminRole
        text: "Créer"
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
                text: createButton.text
                color: "white"
                font.weight: Font.DemiBold
                textStyle: Theme.lead
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
        onClicked: activitiesState.create()
    }
}
