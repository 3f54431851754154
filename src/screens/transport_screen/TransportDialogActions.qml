import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The two buttons of every network dialog: "Annuler" closes it with false, "Enregistrer" asks
// the dialog for its values.
RowLayout {
    signal save()

    Layout.fillWidth: true
    Layout.topMargin: Theme.spacingS
    spacing: Theme.spacingS

    Item { Layout.fillWidth: true }

    Button {
        objectName: "transportDialogCancel"
        text: "Annuler"
        flat: true
        font.capitalization: Font.MixedCase
        onClicked: Dialogs.close(false)
    }

    Button {
        objectName: "transportDialogSave"
        text: "Enregistrer"
        highlighted: true
        font.capitalization: Font.MixedCase
        onClicked: parent.save()
    }
}
