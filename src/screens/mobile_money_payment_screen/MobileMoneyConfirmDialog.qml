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

    implicitWidth: 440
    spacing: 16

    Label {
        Layout.fillWidth: true
        text: "Confirmer la demande MTN"
        color: Theme.titleText
        font.family: Theme.fontFamily
        font.pixelSize: 22
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }

    Label {
        objectName: "mobileMoneyConfirmText"
        Layout.fillWidth: true
        text: dialog.text
        color: Theme.titleText
        font.family: Theme.fontFamily
        font.pixelSize: 15
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8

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
