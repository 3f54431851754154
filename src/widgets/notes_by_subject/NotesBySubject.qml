import QtQuick
import Quillmar

// The grades of one pupil: one card per subject with its periods. Sized by its content; shows
// nothing for an empty list. A pupil's block hands over its cards already grouped.
Column {
    id: view

    property var notes: []
    property var cards: NotesGrouping.subjectCards(notes ? notes : [])

    spacing: Theme.spacingL

    Repeater {
        model: view.cards

        delegate: SubjectNotesCard {
            required property var modelData

            width: view.width
            card: modelData
        }
    }
}
