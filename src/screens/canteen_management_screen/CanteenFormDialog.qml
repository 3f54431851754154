import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The frame of the three canteen forms: the title, the fields, and "Annuler" and "Enregistrer",
// both disabled while a change is being sent. Closes with true once the screen has sent the change;
// a refused change keeps everything entered.
ColumnLayout {
    id: dialog

    required property CanteenFormState form
    property string title
    default property alias fields: fieldColumn.data
    // The form ends with the dialog and may be gone while the closing popup still shows.
    readonly property bool submitting: form ? form.submitting : false

    implicitWidth: 480
    spacing: 16

    Label {
        objectName: "canteenFormTitle"
        Layout.fillWidth: true
        text: dialog.title
        color: Theme.titleText
        font.family: Theme.fontFamily
        font.pixelSize: 22
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }

    ColumnLayout {
        id: fieldColumn
        Layout.fillWidth: true
        spacing: 14
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8

        Button {
            objectName: "canteenFormCancel"
            text: "Annuler"
            flat: true
            enabled: !dialog.submitting
            onClicked: Dialogs.close()
        }

        Button {
            objectName: "canteenFormSave"
            text: "Enregistrer"
            highlighted: true
            enabled: dialog.form ? dialog.form.canSave : false
            onClicked: dialog.form.save()
        }
    }

    Connections {
        target: dialog.form
        function onSaved() { Dialogs.close(true) }
    }
}
