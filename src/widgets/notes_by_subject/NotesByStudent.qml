import QtQuick
import Quillmar

// The grades of several pupils: one block per pupil, by name. Sized by its content, to sit in
// the caller's own scrolling list; shows nothing for an empty list.
Column {
    id: view

    // Grade records as maps (JavaScript array).
    property var notes: []
    readonly property var blocks: NotesGrouping.studentBlocks(notes ? notes : [])

    spacing: 18

    Repeater {
        model: view.blocks

        delegate: StudentNotesBlock {
            required property var modelData

            width: view.width
            block: modelData
        }
    }
}
