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

    implicitWidth: 480
    spacing: 16
    Accessible.role: Accessible.Dialog
    Accessible.name: title.text
    Accessible.description: dialog.text

    Label {
        id: title
        Layout.fillWidth: true
        text: "Se déconnecter ?"
        color: Theme.titleText
        font.family: Theme.fontFamily
        font.pixelSize: 22
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }

    Label {
        objectName: "signOutDialogText"
        Layout.fillWidth: true
        text: dialog.text
        color: Theme.titleText
        font.family: Theme.fontFamily
        font.pixelSize: 15
        wrapMode: Text.Wrap
    }

    Flow {
        Layout.fillWidth: true
        layoutDirection: Qt.RightToLeft
        spacing: 8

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
