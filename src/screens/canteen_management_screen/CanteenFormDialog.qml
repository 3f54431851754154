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

    spacing: Theme.spacing2XL

    DialogHeading {
        objectName: "canteenFormTitle"
        text: dialog.title
    }

    ColumnLayout {
        id: fieldColumn
        Layout.fillWidth: true
        spacing: Theme.spacingXL
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "canteenFormCancel"
            text: "Annuler"
            flat: true
            enabled: !dialog.submitting
            onClicked: Dialogs.close()
        }

        // Disabled, its label turned into a progress ring, until the change is answered.
        Button {
            id: saveButton
            objectName: "canteenFormSave"
            text: "Enregistrer"
            highlighted: true
            enabled: dialog.form ? dialog.form.canSave : false
            onClicked: dialog.form.save()
            contentItem: Item { // qmllint disable deferred-property-id
                implicitWidth: saveLabel.implicitWidth
                implicitHeight: saveLabel.implicitHeight

                Label {
                    id: saveLabel
                    anchors.centerIn: parent
                    visible: !dialog.submitting
                    text: saveButton.text
                    font: saveButton.font
                    color: saveButton.enabled ? saveButton.Material.primaryHighlightedTextColor
                                              : saveButton.Material.hintTextColor
                    // Read out as the name of the button it draws.
                    Accessible.ignored: true
                }

                CircularProgress {
                    objectName: "canteenFormSaveBusy"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    visible: dialog.submitting
                    strokeWidth: 2
                    color: Theme.palette.primary
                }
            }
        }
    }

    Connections {
        target: dialog.form
        function onSaved() { Dialogs.close(true) }
    }
}
