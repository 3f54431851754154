import QtQuick
import Quillmar

// The grades of several pupils: one block per pupil, by name, each with its subjects' cards.
// Sized by its content, to sit in the caller's own scrolling list; shows nothing for an empty
// list. It makes every row at once: a list of a whole class shows NotesReport's rows in a ListView.
Column {
    id: view

    // Grade records as maps (JavaScript array).
    property var notes: []
    // By pupil; a view of one pupil's grades takes every record as that pupil's.
    property alias grouping: report.grouping

    NotesReport {
        id: report

        notes: view.notes
    }

    Repeater {
        model: report.rows

        delegate: NotesReportRow {
            width: view.width
        }
    }
}
