import QtQuick
import Quillmar

// The grades of several pupils: one block per pupil, by name. Sized by its content, to sit in
// the caller's own scrolling list; shows nothing for an empty list.
Column {
    id: view

    // Grade records as maps (JavaScript array).
    property var notes: []

    spacing: 18

    NotesReport {
        id: report

        notes: view.notes
    }

    Repeater {
        model: report.students

        delegate: StudentNotesBlock {
            width: view.width
        }
    }
}
