import QtQuick
import QtQuick.Controls
import Quillmar

// Picks one option of a list the screen has already loaded, by typed text. The chosen option
// lives in the screen: it hears of every pick, and of "nothing chosen" (null) when the field is
// emptied. Typing after a pick, or typing what matches nothing, keeps the last pick in force.
LabeledTextField {
    id: field

    property var options: []
    // option -> its text: listed, matched against the query, and put into the field on a pick.
    property var optionLabel: null
    // The option chosen beforehand; its text fills the field once, when the field is built.
    property var selected: null

    signal optionSelected(var option)

    readonly property var optionLabels: {
        var list = options ? options : []
        var labels = []
        for (var i = 0; i < list.length; ++i)
            labels.push(labelOf(list[i]))
        return labels
    }

    function labelOf(option) {
        var text = typeof optionLabel === "function" ? optionLabel(option) : option // qmllint disable type
        return text === undefined || text === null ? "" : String(text)
    }

    function pick(optionIndex) {
        m_dismissed = true
        text = optionLabels[optionIndex]
        input.cursorPosition = text.length
        optionSelected(options[optionIndex])
    }

    property bool m_dismissed: false

    roomFor: optionLabels
    trailingItem: Component {
        MaterialIcon {
            name: "search"
            size: 22
            color: Theme.mutedText
        }
    }

    onTextChanged: {
        if (text.trim() === "")
            optionSelected(null)
    }

    Connections {
        target: field.input
        function onActiveFocusChanged() {
            if (field.input.activeFocus)
                field.m_dismissed = false
        }
        function onTextEdited() {
            field.m_dismissed = false
        }
    }

    Component.onCompleted: {
        input.objectName = "lookupInput"
        if (selected !== null && selected !== undefined)
            text = labelOf(selected)
    }

    LookupSuggestionPanel {
        anchorItem: field.input
        preferredWidth: 340
        iconName: "school"
        labels: field.optionLabels
        indices: LookupMatching.matchingIndices(field.optionLabels, field.text) // qmllint disable type
        wanted: field.input.activeFocus && !field.m_dismissed
        onDismissed: field.m_dismissed = true
        onPicked: function (optionIndex) { field.pick(optionIndex) }
    }
}
