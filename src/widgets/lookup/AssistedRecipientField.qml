import QtQuick
import QtQuick.Controls
import Quillmar

// Picks the recipient of a message among those of the reference data. The screen hears the
// chosen recipient's id, or null when the field is emptied or the recipient has no id.
LabeledTextField {
    id: field

    // Maps with id, first_name, last_name, identifier and profile.
    property var recipients: []

    signal changed(var recipientId)

    readonly property var recipientLabels: LookupMatching.recipientLabels(recipients ? recipients : [])

    function pick(recipientIndex) {
        m_dismissed = true
        text = recipientLabels[recipientIndex]
        input.cursorPosition = text.length
        changed(LookupMatching.recipientIdOf(recipients[recipientIndex]))
    }

    property bool m_dismissed: false

    hint: "Rechercher un nom ou un profil"
    roomFor: recipientLabels
    trailingItem: Component {
        MaterialIcon {
            name: "search"
            size: 22
            color: Theme.mutedText
        }
    }

    onTextChanged: {
        if (text.trim() === "")
            changed(null)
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

    Component.onCompleted: input.objectName = "lookupInput"

    LookupSuggestionPanel {
        anchorItem: field.input
        preferredWidth: 320
        iconName: "person"
        labels: field.recipientLabels
        indices: LookupMatching.matchingIndices(field.recipientLabels, field.text) // qmllint disable type
        wanted: field.input.activeFocus && !field.m_dismissed
        onDismissed: field.m_dismissed = true
        onPicked: function (recipientIndex) { field.pick(recipientIndex) }
    }
}
