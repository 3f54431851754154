import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A wide window's quick-action card.
AbstractButton {
    id: card

    property string label
    property string iconName

    implicitWidth: 184
    implicitHeight: 70
    Accessible.name: label

    background: Rectangle {
        radius: 18
        color: "white"
        border.color: card.hovered ? Theme.fieldBorder : "transparent"
    }

    contentItem: RowLayout {
        anchors.fill: parent
        anchors.margins: 14
        spacing: 10

        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 13
            color: Qt.rgba(Theme.scheme.primary.r, Theme.scheme.primary.g, Theme.scheme.primary.b, 0.12)

            MaterialIcon {
                anchors.centerIn: parent
                name: card.iconName
                size: 22
                color: Theme.scheme.primary
            }
        }

        Text {
            Layout.fillWidth: true
            text: card.label
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.ExtraBold
            elide: Text.ElideRight
        }

        MaterialIcon {
            name: "chevron_right"
            size: 18
            color: Theme.mutedText
        }
    }
}
