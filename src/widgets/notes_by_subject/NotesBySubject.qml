import QtQuick
import Quillmar

// The grades of one pupil: one card per subject with its periods. Sized by its content; shows
// nothing for an empty list.
NotesByStudent {
    grouping: NotesReport.BySubject
}
