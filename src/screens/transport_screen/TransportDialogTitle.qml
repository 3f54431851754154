import QtQuick
import QtQuick.Layouts
import Quillmar

// The title of a network dialog.
AppText {
    objectName: "transportDialogTitle"
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    textStyle: Theme.headline
    font.weight: Font.Normal
    color: Theme.titleText
}
