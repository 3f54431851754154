import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A new driver, with the driver's sign-in account when the school has any. Opened through
// Dialogs: "Enregistrer" closes with {name, phone, license_number, user_id (null: none)}.
ColumnLayout {
    id: dialog
    objectName: "transportDriverDialog"

    property TransportDialogDraft draft: null
    // [{id, label}]: "Aucun" (id null) first, then the accounts; empty when there is none.
    property var accounts: []

    spacing: Theme.spacing2XL

    TransportDialogTitle { text: "Nouveau chauffeur" }

    LabeledTextField {
        id: name
        objectName: "driverName"
        Layout.fillWidth: true
        label: "Nom complet *"
    }

    LabeledTextField {
        id: phone
        objectName: "driverPhone"
        Layout.fillWidth: true
        label: "Téléphone *"
        inputMethodHints: Qt.ImhDialableCharactersOnly
    }

    LabeledTextField {
        id: license
        objectName: "driverLicense"
        Layout.fillWidth: true
        label: "Numéro de permis *"
    }

    ModuleCreateChoice {
        id: account
        objectName: "driverAccount"
        Layout.fillWidth: true
        visible: dialog.accounts.length > 0
        label: "Compte chauffeur (facultatif)"
        options: dialog.accounts
        currentIndex: 0
    }

    TransportDialogActions {
        onSave: {
            var chosen = dialog.accounts.length > 0 && account.currentIndex >= 0 ? dialog.accounts[account.currentIndex].id : null
            Dialogs.close({ name: name.text, phone: phone.text, license_number: license.text, user_id: chosen })
        }
    }
}
