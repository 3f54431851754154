import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// "Enregistrer" of the visit and protocol dialogs: while a save is out it is disabled and shows a
// spinner in place of its label, which screen readers still read as its name.
Button {
    id: button

    property bool busy: false

    text: "Enregistrer"
    highlighted: true
    enabled: !busy
    Accessible.name: text

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: label.implicitWidth
        implicitHeight: label.implicitHeight

        Label {
            id: label
            anchors.centerIn: parent
            visible: !button.busy
            text: button.text
            font: button.font
            color: button.Material.primaryHighlightedTextColor
            // Read out as the name of the button it draws.
            Accessible.ignored: true
        }

        CircularProgress {
            objectName: button.objectName + "Busy"
            anchors.centerIn: parent
            width: 18
            height: 18
            strokeWidth: 2
            visible: button.busy
            color: button.Material.hintTextColor
        }
    }
}
