import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Asked before a sign-out that would delete changes the server has not received. Opened through
// Dialogs: "Se déconnecter" closes with "logout", the synchronise button (shown online) with
// "sync", "Annuler" with false; dismissing it gives nothing, and nothing is deleted.
ColumnLayout {
    id: dialog
    objectName: "signOutDialog"

    property string text
    property bool canSynchronize: false

    spacing: Theme.spacing2XL
    Accessible.role: Accessible.Dialog
    Accessible.name: title.text
    Accessible.description: dialog.text

    DialogHeading {
        id: title
        text: "Se déconnecter ?"
    }

    AppText {
        objectName: "signOutDialogText"
        Layout.fillWidth: true
        text: dialog.text
        color: Theme.titleText
        textStyle: Theme.lead
        wrapMode: Text.Wrap
    }

    Flow {
        Layout.fillWidth: true
        layoutDirection: Qt.RightToLeft
        spacing: Theme.spacingS

        Button {
            objectName: "signOutConfirm"
            text: "Se déconnecter"
            highlighted: true
            onClicked: Dialogs.close("logout")
        }

        Button {
            objectName: "signOutSynchronize"
            visible: dialog.canSynchronize
            text: "Synchroniser puis se déconnecter"
            flat: true
            onClicked: Dialogs.close("sync")
        }

        Button {
            objectName: "signOutCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close(false)
        }
    }
}
