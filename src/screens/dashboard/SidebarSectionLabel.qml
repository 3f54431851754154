import QtQuick
import Quillmar

AppText {
    property string label

    text: label.toUpperCase()
    color: Theme.sidebarMuted
    textStyle: Theme.overline
    font.weight: Font.ExtraBold
    topPadding: Theme.spacingXL
    bottomPadding: Theme.spacingXS
    leftPadding: Theme.spacingL
}
