import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// Asks before an announcement is deleted: "Supprimer" closes with true, "Annuler" without a result.
ColumnLayout {
    id: dialog
    objectName: "announcementDeleteDialog"

    property string announcementTitle

    implicitWidth: 420
    spacing: 16

    Label {
        Layout.fillWidth: true
        text: "Supprimer l’annonce ?"
        color: Theme.titleText
        font.family: Theme.fontFamily
        font.pixelSize: 22
        font.weight: Font.Bold
        wrapMode: Text.Wrap
    }

    Label {
        objectName: "announcementDeleteText"
        Layout.fillWidth: true
        text: dialog.announcementTitle
        color: Theme.titleText
        font.family: Theme.fontFamily
        font.pixelSize: 15
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: 8

        Button {
            objectName: "announcementDeleteCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close()
        }

        Button {
            objectName: "announcementDeleteConfirm"
            text: "Supprimer"
            highlighted: true
            onClicked: Dialogs.close(true)
        }
    }
}
