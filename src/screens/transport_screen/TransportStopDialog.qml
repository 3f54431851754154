import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A new stop of the network. Opened through Dialogs: "Enregistrer" closes with {name, address}.
ColumnLayout {
    objectName: "transportStopDialog"

    property TransportDialogDraft draft: null

    spacing: Theme.spacing2XL

    TransportDialogTitle { text: "Nouvel arrêt" }

    LabeledTextField {
        id: name
        objectName: "stopName"
        Layout.fillWidth: true
        label: "Nom *"
    }

    LabeledTextField {
        id: address
        objectName: "stopAddress"
        Layout.fillWidth: true
        label: "Adresse"
    }

    TransportDialogActions {
        onSave: Dialogs.close({ name: name.text, address: address.text })
    }
}
