import QtQuick
import Quillmar

// A row of chips of which exactly one is chosen: `model` is a list of labels.
Flow {
    id: chips

    property var model: []
    property int currentIndex: 0
    signal activated(int index)

    spacing: Theme.spacingS

    Repeater {
        model: chips.model

        AppChip {
            required property int index
            required property var modelData

            objectName: "choiceChip" + index
            text: modelData
            selected: index === chips.currentIndex
            onClicked: {
                chips.currentIndex = index
                chips.activated(index)
            }
        }
    }
}
