import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// Asks before a debit request goes to the operator: "Envoyer à MTN" closes with true, "Annuler"
// with false.
ColumnLayout {
    id: dialog
    objectName: "mobileMoneyConfirmDialog"

    property string text

    spacing: Theme.spacing2XL

    DialogHeading {
        text: "Confirmer la demande MTN"
    }

    AppText {
        objectName: "mobileMoneyConfirmText"
        Layout.fillWidth: true
        text: dialog.text
        color: Theme.titleText
        textStyle: Theme.lead
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "mobileMoneyConfirmCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close(false)
        }

        Button {
            objectName: "mobileMoneyConfirmSend"
            text: "Envoyer à MTN"
            highlighted: true
            onClicked: Dialogs.close(true)
        }
    }
}
