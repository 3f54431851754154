import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// Asks before an announcement is deleted: "Supprimer" closes with true, "Annuler" without a result.
ColumnLayout {
    id: dialog
    objectName: "announcementDeleteDialog"

    property string announcementTitle

    spacing: Theme.spacing2XL

    DialogHeading {
        text: "Supprimer l’annonce ?"
    }

    AppText {
        objectName: "announcementDeleteText"
        Layout.fillWidth: true
        text: dialog.announcementTitle
        color: Theme.titleText
        textStyle: Theme.lead
        wrapMode: Text.Wrap
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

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
