import QtQuick
import Quillmar

Row {
    id: benefit

    property string text

    spacing: 10

    MaterialIcon {
        name: "check_circle"
        size: 20
        color: "#F3B544"
    }

    ScreenText {
        width: benefit.width - 30
        text: benefit.text
        color: "white"
        font.family: Theme.fontFamily
        font.pixelSize: 15
        wrapMode: Text.WordWrap
    }
}
