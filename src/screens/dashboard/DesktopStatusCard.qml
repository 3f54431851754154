import QtQuick
import Quillmar

Rectangle {
    id: card
    objectName: "desktopStatusCard"

    property var look: ({ "text": "", "icon": "cloud_done", "offline": false })

    radius: 15
    color: look.offline ? "#FFF4D6" : "white"
    border.color: look.offline ? "#F0C36D" : "#E4E8F2"
    implicitWidth: Math.min(260, row.implicitWidth + 28)
    implicitHeight: row.implicitHeight + 20

    Row {
        id: row
        x: 14
        y: 10
        spacing: 8

        MaterialIcon {
            name: card.look.icon
            size: 20
            color: card.look.offline ? "#8A5A00" : "#2BAA78"
        }

        ScreenText {
            objectName: "desktopStatusText"
            width: Math.min(implicitWidth, 260 - 28 - 28)
            anchors.verticalCenter: parent.verticalCenter
            text: card.look.text
            color: card.look.offline ? "#8A5A00" : "#18213A"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            elide: Text.ElideRight
        }
    }
}
