import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Confirms a new signature link for one contract. Opened through Dialogs: "Générer" closes with
// {activate}, "Annuler" with false; dismissing it gives nothing.
ColumnLayout {
    id: dialog
    objectName: "projectContractSignatureDialog"

    property string text
    property bool activate: false

    spacing: Theme.spacing2XL

    DialogHeading {
        text: "Générer un lien de signature"
    }

    AppText {
        objectName: "projectContractSignatureText"
        Layout.fillWidth: true
        text: dialog.text
        color: Theme.titleText
        textStyle: Theme.lead
        wrapMode: Text.Wrap
    }

    Switch {
        id: activateSwitch
        objectName: "projectContractActivateSwitch"
        Layout.fillWidth: true
        text: "Activer l’offre après signature"
        checked: dialog.activate
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "projectContractSignatureCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close(false)
        }

        Button {
            objectName: "projectContractSignatureConfirm"
            text: "Générer"
            highlighted: true
            onClicked: Dialogs.close({ activate: activateSwitch.checked })
        }
    }
}
