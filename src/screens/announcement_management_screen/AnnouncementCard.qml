import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One announcement: its title, its content with the date and audience below, and for managers
// the menu that edits or deletes it.
Rectangle {
    id: card
    objectName: "announcementCard"

    // An AnnouncementRow of the state's `announcements`.
    required property string title
    required property string subtitle
    property bool canManage: false

    signal editRequested()
    signal deleteRequested()

    implicitWidth: 360
    implicitHeight: Math.max(88, row.implicitHeight + 24)
    radius: 16
    color: "white"

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.spacing2XL
        anchors.rightMargin: Theme.spacing2XS
        spacing: Theme.spacingL

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing2XS

            AppText {
                objectName: "announcementCardTitle"
                Layout.fillWidth: true
                text: card.title
                color: Theme.titleText
                textStyle: Theme.cardTitle
                wrapMode: Text.Wrap
            }

            AppText {
                objectName: "announcementCardSubtitle"
                Layout.fillWidth: true
                text: card.subtitle
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }
        }

        ToolButton {
            id: menuButton
            objectName: "announcementCardMenuButton"
            Accessible.name: "Actions de l’annonce"
            visible: card.canManage
            Layout.alignment: Qt.AlignTop
            contentItem: MaterialIcon {
                name: "more_vert"
                color: Theme.titleText
            }
            onClicked: actions.open()

            Menu {
                id: actions
                objectName: "announcementCardMenu"
                y: menuButton.height

                MenuItem {
                    objectName: "announcementEdit"
                    text: "Modifier"
                    onTriggered: card.editRequested()
                }

                MenuItem {
                    objectName: "announcementDelete"
                    text: "Supprimer"
                    onTriggered: card.deleteRequested()
                }
            }
        }
    }
}
