import QtQuick
import QtQuick.Controls
import Quillmar

// The title above one list of the board.
Label {
    topPadding: 6
    color: Theme.titleText
    font.family: Theme.fontFamily
    font.pixelSize: 18
    font.weight: Font.Bold
    wrapMode: Text.WordWrap
}
