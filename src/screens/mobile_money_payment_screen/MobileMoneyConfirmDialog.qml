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

    // The dialog's name, to a reader as on screen.
    readonly property string title: "Confirmer la demande MTN"
    spacing: Theme.spacing2XL

    AppText {
        Layout.fillWidth: true
        text: dialog.title
        color: Theme.titleText
        textStyle: Theme.headline
        wrapMode: Text.Wrap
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
