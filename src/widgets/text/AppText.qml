import QtQuick
import QtQuick.Controls
import Quillmar

// A text the user reads, set in one of the theme's named styles and the theme's family. A Label,
// so that a screen reader reads it by its text and it takes the toolkit's text colour unless a
// screen gives it one. A size or weight set on an instance wins over the style's, for the few
// texts that differ from the scale in one respect.
Label {
    property textStyle textStyle: Theme.body

    font.family: textStyle.font.family
    font.pixelSize: textStyle.font.pixelSize
    font.weight: textStyle.font.weight
}
