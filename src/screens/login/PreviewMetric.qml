import QtQuick
import Quillmar

Column {
    id: metric

    property string icon
    property string figure
    property string label

    spacing: 4

    MaterialIcon {
        name: metric.icon
        size: 22
        color: "#F3B544"
    }

    ScreenText {
        text: metric.figure
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 22
        font.weight: Font.Black
    }

    ScreenText {
        text: metric.label
        color: "#C9D3E6"
        font.family: Theme.fontFamily
        font.pixelSize: 12
    }
}
