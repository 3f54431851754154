import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One activity: its title, then its kind, start, place and capacity, and an orange shield when
// parents must authorize it.
Rectangle {
    id: card
    objectName: "extracurricularCard"

    property string title
    property string subtitle
    property bool parentAuthorization: false

    implicitWidth: 360
    implicitHeight: Math.max(96, row.implicitHeight + 24)
    radius: 16
    color: "white"

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Label {
                objectName: "extracurricularCardTitle"
                Layout.fillWidth: true
                text: card.title
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }

            Label {
                objectName: "extracurricularCardSubtitle"
                Layout.fillWidth: true
                text: card.subtitle
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }

        MaterialIcon {
            id: shield
            objectName: "extracurricularCardShield"
            visible: card.parentAuthorization
            name: "shield"
            color: "#EF6C00"

            HoverHandler {
                id: shieldHover
            }
            ToolTip.visible: shieldHover.hovered
            ToolTip.text: "Autorisation parentale requise"
            Accessible.role: Accessible.Graphic
            Accessible.name: ToolTip.text
        }
    }
}
