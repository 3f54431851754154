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
            anchors.leftMargin: 4
            anchors.rightMargin: 16
            spacing: 4

            ScreenBackButton {
                objectName: "announcementsBack"
            }

            Label {
                objectName: "announcementsTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Annonces"
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 20
                font.weight: Font.Bold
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
                spacing: 10

                model: announcementsState.loading ? [] : announcementsState.announcements

                header: Item {
                    width: list.width
                    implicitHeight: errorText.visible ? errorText.implicitHeight + 26 : 16

                    Label {
                        id: errorText
                        objectName: "announcementsError"
                        visible: announcementsState.error !== ""
                        x: 16
                        y: 16
                        width: parent.width - 32
                        text: announcementsState.error
                        color: Theme.scheme.error
                        font.family: Theme.fontFamily
                        font.pixelSize: 14
                        wrapMode: Text.Wrap
                    }
                }

                delegate: AnnouncementCard {
                    required property int index
                    required property var modelData

                    x: 16
                    width: list.width - 32
                    title: modelData.title
                    subtitle: modelData.subtitle
                    canManage: announcementsState.canManage
                    onEditRequested: announcementsState.openForm(index)
                    onDeleteRequested: announcementsState.remove(index)
                }

                footer: Item {
                    width: list.width
                    // Room below the last card for the floating button.
                    implicitHeight: emptyText.visible ? emptyText.implicitHeight + 120 : 92

                    Label {
                        id: emptyText
                        objectName: "announcementsEmpty"
                        visible: announcementsState.announcements.length === 0
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 32
                        text: "Aucune annonce publiée."
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: 15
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
                name: "campaign"
                size: 22
                color: "white"
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: publishButton.text
                color: "white"
                font.family: Theme.fontFamily
                font.weight: Font.DemiBold
                font.pixelSize: 15
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
        onClicked: announcementsState.openForm(-1)
    }
}
