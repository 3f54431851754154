import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The title of a network dialog.
Label {
    objectName: "transportDialogTitle"
    Layout.fillWidth: true
    wrapMode: Text.Wrap
    font.pixelSize: 22
    color: Theme.titleText
}
