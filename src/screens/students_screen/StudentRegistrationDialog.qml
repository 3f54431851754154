import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Registers one pupil in a class. Opened through Dialogs: "Enregistrer" closes with the choice
// {classId, type}, "Annuler" with false; dismissing it gives nothing.
ColumnLayout {
    id: dialog
    objectName: "studentRegistrationDialog"

    property string title
    property var classes: []   // [{label, id}]
    property var classId: null // starts on the pupil's class; null when there is none
    property var types: []     // [{label, value}]
    property string type: "inscription"

    spacing: Theme.spacing2XL

    function indexOfClass(id) {
        for (var i = 0; i < classes.length; ++i) {
            if (classes[i].id === id)
                return i
        }
        return -1
    }

    function indexOfType(value) {
        for (var i = 0; i < types.length; ++i) {
            if (types[i].value === value)
                return i
        }
        return -1
    }

    DialogHeading {
        objectName: "registrationDialogTitle"
        text: dialog.title
        font.weight: Font.Normal
    }

    ModuleCreateChoice {
        objectName: "registrationClassChoice"
        Layout.fillWidth: true
        label: "Classe"
        options: dialog.classes
        currentIndex: dialog.indexOfClass(dialog.classId)
        onActivated: index => dialog.classId = dialog.classes[index].id
    }

    ModuleCreateChoice {
        objectName: "registrationTypeChoice"
        Layout.fillWidth: true
        label: "Type"
        options: dialog.types
        currentIndex: dialog.indexOfType(dialog.type)
        onActivated: index => dialog.type = dialog.types[index].value
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingS

        Item { Layout.fillWidth: true }

        Button {
            objectName: "registrationCancelButton"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close(false)
        }

        Button {
            objectName: "registrationSaveButton"
            text: "Enregistrer"
            highlighted: true
            enabled: dialog.classId !== null && dialog.classId !== undefined
            onClicked: Dialogs.close({ classId: dialog.classId, type: dialog.type })
        }
    }
}
