import QtQuick
import Quillmar

// The grades of one pupil: one card per subject with its periods. Sized by its content; shows
// nothing for an empty list. A pupil's block hands over its subjects already grouped.
Column {
    id: view

    // Grade records as maps (JavaScript array), all taken as one pupil's.
    property var notes: []
    // The subject rows shown (NotesReport.SubjectRow): those of `notes`, or a pupil's.
    property RowListModel subjects: report.subjects

    spacing: Theme.spacingL

    NotesReport {
        id: report

        grouping: NotesReport.BySubject
        notes: view.notes
    }

    Repeater {
        model: view.subjects

        delegate: SubjectNotesCard {
            width: view.width
        }
    }
}
