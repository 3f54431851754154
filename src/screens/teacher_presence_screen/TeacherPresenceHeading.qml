import QtQuick
import Quillmar

// The title above one list of the board.
AppText {
    topPadding: Theme.spacingXS
    color: Theme.titleText
    textStyle: Theme.sectionTitle
    wrapMode: Text.WordWrap
}
