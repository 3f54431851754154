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
        anchors.margins: Theme.spacing2XL
        spacing: Theme.spacingXS

        MaterialIcon {
            name: card.iconName
            color: card.accent
        }

        AnimatedValue {
            objectName: "statValue"
            value: card.value
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 19
            font.weight: Font.Black
        }

        AppText {
            objectName: "statLabel"
            width: parent.width
            text: card.label
            color: Theme.mutedText
            textStyle: Theme.footnote
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
