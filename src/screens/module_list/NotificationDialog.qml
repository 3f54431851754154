import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A notification to one recipient over the in-app channel and those checked. Closes with
// {recipient_id, title, message, channels}, or without a result on "Annuler".
ColumnLayout {
    id: dialog
    objectName: "notificationDialog"

    // Recipient maps of the reference data.
    property var recipients: []
    // Shown at the top, and the name of the dialog frame that shows this form.
    readonly property string title: "Diffusion multicanale"

    spacing: Theme.spacing2XL

    NotificationDialogState {
        id: dialogState
        objectName: "notificationDialogState"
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
                objectName: "notificationTitle"
                Layout.fillWidth: true
                label: "Titre"
                onTextChanged: dialogState.title = text
            }

            ComposeMessageArea {
                objectName: "notificationMessage"
                Layout.fillWidth: true
                onTextChanged: dialogState.message = text
            }

            Column {
                Layout.fillWidth: true
                spacing: 0

                Repeater {
                    model: dialogState.channelOptions

                    delegate: CheckBox {
                        required property string channel
                        required property string label

                        objectName: "channel_" + channel
                        text: label
                        topPadding: Theme.spacing3XS
                        bottomPadding: Theme.spacing3XS
                        checked: dialogState.channels.indexOf(channel) >= 0
                        onToggled: dialogState.setChannelChecked(channel, checked)
                    }
                }
            }
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "notificationCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close()
        }

        Button {
            objectName: "notificationSend"
            text: "Diffuser"
            highlighted: true
            enabled: dialogState.canSend
            onClicked: Dialogs.close(dialogState.result())
        }
    }
}
