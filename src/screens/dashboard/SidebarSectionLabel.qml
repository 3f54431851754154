import QtQuick
import Quillmar

ScreenText {
    property string label

    text: label.toUpperCase()
    color: "#91A2B4"
    font.family: Theme.fontFamily
    font.pixelSize: 11
    font.weight: Font.ExtraBold
    topPadding: 14
    bottomPadding: 6
    leftPadding: 12
}
