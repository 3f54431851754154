import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The establishment's announcements as cards, newest as the server orders them; managers publish
// with the floating button and edit or delete through each card's menu.
Page {
    id: screen
    objectName: "announcementManagementScreen"

    required property SessionController session

    AnnouncementManagementScreenState {
        id: announcementsState
        objectName: "announcementsState"
        session: screen.session
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    header: ToolBar {
        objectName: "announcementsAppBar"
        Material.background: Theme.pageBackground
        Material.elevation: 0
        implicitHeight: 64

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing2XS
            anchors.rightMargin: Theme.spacing2XL
            spacing: Theme.spacing2XS

            ScreenBackButton {
                objectName: "announcementsBack"
            }

            AppText {
                objectName: "announcementsTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Annonces"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    AdaptivePageBody {
        anchors.fill: parent
        maxWidth: 1320

        Item {
            CircularProgress {
                objectName: "announcementsSpinner"
                visible: announcementsState.loading
                anchors.centerIn: parent
                width: 40
                height: 40
                color: Theme.palette.primary
            }

            RefreshableListView {
                id: list
                objectName: "announcementsList"
                anchors.fill: parent
                visible: !announcementsState.loading
                onRefresh: function () { return announcementsState.load() }
                spacing: Theme.spacingM

                model: announcementsState.loading ? null : announcementsState.announcements

                header: Item {
                    width: list.width
                    implicitHeight: errorText.visible ? errorText.implicitHeight + 26 : 16

                    AppText {
                        id: errorText
                        objectName: "announcementsError"
                        visible: announcementsState.error !== ""
                        x: 16
                        y: 16
                        width: parent.width - 32
                        text: announcementsState.error
                        color: Theme.scheme.error
                        wrapMode: Text.Wrap
                    }
                }

                delegate: AnnouncementCard {
                    required property int index

                    x: 16
                    width: list.width - 32
                    canManage: announcementsState.canManage
                    onEditRequested: announcementsState.openForm(index)
                    onDeleteRequested: announcementsState.remove(index)
                }

                footer: Item {
                    width: list.width
                    // Room below the last card for the floating button.
                    implicitHeight: emptyText.visible ? emptyText.implicitHeight + 120 : 92

                    AppText {
                        id: emptyText
                        objectName: "announcementsEmpty"
                        visible: announcementsState.announcements.count === 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 32
                        text: "Aucune annonce publiée."
                        color: Theme.mutedText
                        textStyle: Theme.lead
                    }
                }
            }
        }
    }

    RoundButton {
        id: publishButton
        objectName: "announcementsPublish"
        text: "Publier"
        visible: announcementsState.canManage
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
                name: "campaign"
                size: 22
                color: "white"
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: publishButton.text
                color: "white"
                font.weight: Font.DemiBold
                textStyle: Theme.lead
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
        onClicked: announcementsState.openForm(-1)
    }
}
