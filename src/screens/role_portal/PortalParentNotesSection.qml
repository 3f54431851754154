import QtQuick
import Quillmar

// Every loaded grade grouped per child, subject and period, through the shared grades view.
Item {
    id: notesSection

    property var notes: []
    property var notesView: null

    objectName: "portalParentNotes"
    implicitHeight: loader.item ? loader.item.implicitHeight + 8 : 0 // qmllint disable type

    Loader {
        id: loader

        y: 4
        width: notesSection.width
        active: notesSection.notes.length > 0 && notesSection.notesView !== null
        sourceComponent: notesSection.notesView
    }

    Binding {
        target: loader.item
        property: "notes"
        value: notesSection.notes
        when: loader.item !== null
    }
}
