import QtQuick
import Quillmar

Rectangle {
    id: card
    objectName: "desktopStatusCard"

    property var look: ({ "text": "", "icon": "cloud_done", "offline": false })

    radius: 15
    color: look.offline ? Theme.warningFill : "white"
    border.color: look.offline ? "#F0C36D" : Theme.fieldBorder
    implicitWidth: Math.min(260, row.implicitWidth + 28)
    implicitHeight: row.implicitHeight + 20

    Row {
        id: row
        x: 14
        y: 10
        spacing: Theme.spacingS

        MaterialIcon {
            name: card.look.icon
            size: 20
            color: card.look.offline ? Theme.warningText : Theme.positiveMark
        }

        AppText {
            objectName: "desktopStatusText"
            width: Math.min(implicitWidth, 260 - 28 - 28)
            anchors.verticalCenter: parent.verticalCenter
            text: card.look.text
            color: card.look.offline ? Theme.warningText : Theme.titleText
            textStyle: Theme.caption
            font.weight: Font.DemiBold
            // Offline with changes waiting says both, which may take a second line.
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
