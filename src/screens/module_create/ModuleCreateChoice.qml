import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A labelled choice among [{label, ...}] options; `activated(index)` when the user picks one.
ColumnLayout {
    id: choice

    property string label
    property var options: []
    property alias currentIndex: box.currentIndex
    signal activated(int index)

    spacing: Theme.spacingXS

    AppText {
        text: choice.label
        // Read out as the name of the choice below.
        Accessible.ignored: true
        textStyle: Theme.label
        color: Theme.titleText
    }

    ComboBox {
        id: box

        objectName: "choiceBox"
        Layout.fillWidth: true
        model: choice.options
        textRole: "label"
        // Named by the label above it; the toolkit would name it by the value it shows.
        Accessible.name: choice.label
        onActivated: index => choice.activated(index)
    }
}
