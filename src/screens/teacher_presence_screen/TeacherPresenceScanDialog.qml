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

    spacing: Theme.spacingXL

    // The popup takes the focus when it opens, after the content is built.
    Component.onCompleted: Qt.callLater(function () { codeField.input.forceActiveFocus() }) // qmllint disable type

    DialogHeading {
        text: "Scanner le code"
        font.weight: Font.Normal
    }

    LabeledTextField {
        id: codeField
        objectName: "teacherPresenceScanField"
        Layout.fillWidth: true
        label: "Code QR ou code enseignant"
    }

    AppText {
        Layout.fillWidth: true
        text: "Le lecteur matériel renseigne ce champ automatiquement."
        wrapMode: Text.Wrap
        textStyle: Theme.footnote
        color: Theme.mutedText
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacingXS
        spacing: Theme.spacingS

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
