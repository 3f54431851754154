import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Declares a payment made otherwise: an optional reference and a note for the canteen, both sent
// exactly as typed. Closes with {reference, note} on "Envoyer", with nothing on "Annuler".
ColumnLayout {
    id: dialog
    objectName: "canteenValidationRequestDialog"

    // Set by the first "Envoyer": the closing popup still takes presses, and a second one would
    // close whatever lies under it.
    property bool sent: false

    spacing: Theme.spacing2XL

    DialogHeading {
        objectName: "validationRequestTitle"
        text: "Demander une validation"
    }

    LabeledTextField {
        id: reference
        objectName: "validationReference"
        Layout.fillWidth: true
        label: "Référence (facultative)"
    }

    LabeledTextField {
        id: note
        objectName: "validationNote"
        Layout.fillWidth: true
        label: "Note pour la Cantine"
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "validationCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close()
        }

        Button {
            objectName: "validationSend"
            text: "Envoyer"
            highlighted: true
            enabled: !dialog.sent
            onClicked: {
                dialog.sent = true
                Dialogs.close({ reference: reference.text, note: note.text })
            }
        }
    }
}
