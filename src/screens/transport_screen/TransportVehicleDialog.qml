import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A new bus. Opened through Dialogs: "Enregistrer" closes with {label, registration_number,
// capacity} as typed.
ColumnLayout {
    objectName: "transportVehicleDialog"

    property TransportDialogDraft draft: null

    spacing: Theme.spacing2XL

    TransportDialogTitle { text: "Nouveau bus" }

    LabeledTextField {
        id: label
        objectName: "vehicleLabel"
        Layout.fillWidth: true
        label: "Nom du bus *"
    }

    LabeledTextField {
        id: registration
        objectName: "vehicleRegistration"
        Layout.fillWidth: true
        label: "Immatriculation *"
    }

    LabeledTextField {
        id: capacity
        objectName: "vehicleCapacity"
        Layout.fillWidth: true
        label: "Nombre de places *"
        text: "30"
        inputMethodHints: Qt.ImhDigitsOnly
    }

    TransportDialogActions {
        onSave: Dialogs.close({ label: label.text, registration_number: registration.text, capacity: capacity.text })
    }
}
