import QtQuick
import QtQuick.Layouts
import Quillmar

// The heading a dialog opens with. A reader hears it as a heading, and the dialog host names the
// dialog after the first one it holds, so that a dialog is announced by the title it shows.
AppText {
    // Read by the accessibility layer, which makes this text a heading to a reader: a role given
    // here would not last, as the label puts back its own whenever a reader starts.
    readonly property bool readAsHeading: true

    Layout.fillWidth: true
    wrapMode: Text.Wrap
    textStyle: Theme.headline
    color: Theme.titleText
}
