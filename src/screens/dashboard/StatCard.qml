import QtQuick
import Quillmar

Rectangle {
    id: card

    property string label
    property string value
    property string iconName
    property color accent: Theme.scheme.primary

    radius: 20
    color: "white"

    Column {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 6

        MaterialIcon {
            name: card.iconName
            color: card.accent
        }

        AnimatedValue {
            objectName: "statValue"
            value: card.value
            color: "#18213A"
            font.family: Theme.fontFamily
            font.pixelSize: 19
            font.weight: Font.Black
        }

        ScreenText {
            objectName: "statLabel"
            width: parent.width
            text: card.label
            color: "#69738D"
            font.family: Theme.fontFamily
            font.pixelSize: 12
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
