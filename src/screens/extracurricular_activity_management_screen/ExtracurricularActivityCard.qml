import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One activity: its title, then its kind, start, place and capacity, and an orange shield when
// parents must authorize it.
Rectangle {
    id: card
    objectName: "extracurricularCard"

    // An ExtracurricularActivityRow of the state's `activities`.
    required property string title
    required property string subtitle
    required property bool parentAuthorization

    implicitWidth: 360
    implicitHeight: Math.max(96, row.implicitHeight + 24)
    radius: 16
    color: "white"

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.spacing2XL
        anchors.rightMargin: Theme.spacing2XL
        spacing: Theme.spacingL

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing2XS

            AppText {
                objectName: "extracurricularCardTitle"
                Layout.fillWidth: true
                text: card.title
                color: Theme.titleText
                textStyle: Theme.cardTitle
                wrapMode: Text.Wrap
            }

            AppText {
                objectName: "extracurricularCardSubtitle"
                Layout.fillWidth: true
                text: card.subtitle
                color: Theme.mutedText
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
