import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Asks for the code of a check-in by scan. A keyboard-wedge scanner types into the field, and
// some end their code with Enter: only "Valider" closes, with the trimmed text; "Annuler" closes
// with nothing.
ColumnLayout {
    id: dialog
    objectName: "teacherPresenceScanDialog"

    spacing: 14
    implicitWidth: 420

    // The popup takes the focus when it opens, after the content is built.
    Component.onCompleted: Qt.callLater(function () { codeField.input.forceActiveFocus() }) // qmllint disable type

    Label {
        Layout.fillWidth: true
        text: "Scanner le code"
        wrapMode: Text.Wrap
        font.pixelSize: 22
        color: Theme.titleText
    }

    LabeledTextField {
        id: codeField
        objectName: "teacherPresenceScanField"
        Layout.fillWidth: true
        label: "Code QR ou code enseignant"
    }

    Label {
        Layout.fillWidth: true
        text: "Le lecteur matériel renseigne ce champ automatiquement."
        wrapMode: Text.Wrap
        font.pixelSize: 12
        color: Theme.mutedText
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: 6
        spacing: 8

        Item { Layout.fillWidth: true }

        Button {
            objectName: "teacherPresenceScanCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close()
        }

        Button {
            objectName: "teacherPresenceScanConfirm"
            text: "Valider"
            highlighted: true
            Material.accent: Theme.palette.primary
            onClicked: Dialogs.close(codeField.text.trim())
        }
    }
}
