import QtQuick
import QtQuick.Controls
import Quillmar

// A date of a canteen form: read-only text, changed through the calendar button.
LabeledTextField {
    id: field

    signal pickRequested()

    Component.onCompleted: input.readOnly = true

    trailingItem: Component {
        ToolButton {
            objectName: "canteenDatePick"
            implicitWidth: 40
            implicitHeight: 40
            contentItem: MaterialIcon {
                name: "calendar_today"
                size: 20
                color: Theme.mutedText
            }
            onClicked: field.pickRequested()
            Accessible.name: "Choisir une date"
        }
    }
}
