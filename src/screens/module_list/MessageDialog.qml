import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A new message to one recipient. Closes with {recipient_id, subject, content}, or without a
// result on "Annuler".
ColumnLayout {
    id: dialog
    objectName: "messageDialog"

    // Recipient maps of the reference data.
    property var recipients: []
    // Shown at the top, and the name of the dialog frame that shows this form.
    readonly property string title: "Nouveau message"

    spacing: Theme.spacing2XL

    MessageDialogState {
        id: dialogState
        objectName: "messageDialogState"
    }

    DialogHeading {
        text: dialog.title
    }

    Flickable {
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: fields.implicitHeight
        contentHeight: fields.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: fields
            width: parent.width
            spacing: Theme.spacingXL

            AssistedRecipientField {
                Layout.fillWidth: true
                label: "Destinataire"
                recipients: dialog.recipients
                onChanged: function (recipientId) { dialogState.recipientId = recipientId }
            }

            LabeledTextField {
                objectName: "messageSubject"
                Layout.fillWidth: true
                label: "Objet"
                onTextChanged: dialogState.subject = text
            }

            ComposeMessageArea {
                objectName: "messageContent"
                Layout.fillWidth: true
                onTextChanged: dialogState.content = text
            }
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "messageCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close()
        }

        Button {
            objectName: "messageSend"
            text: "Envoyer"
            highlighted: true
            enabled: dialogState.canSend
            onClicked: Dialogs.close(dialogState.result())
        }
    }
}
