import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Records a pupil's health protocol: the conduct to follow and its review date, both sent as
// typed. Closes with true once the server has it; without a pupil to choose, a press sends nothing
// and says so. Pupils read as in every other picker, with class and matricule: names repeat.
ColumnLayout {
    id: dialog
    objectName: "infirmaryProtocolDialog"

    required property InfirmaryFormState form
    readonly property var students: form ? form.students : []

    // Read by the dialog host: closed while it saves, the dialog's answer still reaches the screen.
    readonly property bool busy: form ? form.saving : false
    spacing: Theme.spacing2XL

    DialogHeading {
        text: "Protocole médical"
    }

    ComboBox {
        objectName: "infirmaryProtocolStudent"
        Layout.fillWidth: true
        model: dialog.students
        textRole: "label"
        currentIndex: dialog.form ? dialog.form.studentIndex : -1
        Accessible.name: "Élève"
        onActivated: function (index) { if (dialog.form) dialog.form.studentIndex = index }
    }

    AppText {
        objectName: "infirmaryProtocolStudentError"
        Layout.fillWidth: true
        visible: text !== ""
        text: dialog.form ? dialog.form.studentError : ""
        wrapMode: Text.Wrap
        textStyle: Theme.footnote
        color: Theme.scheme.error
    }

    InfirmaryTextArea {
        objectName: "infirmaryProtocolText"
        Layout.fillWidth: true
        label: "Conduite à tenir"
        maxLines: 3
        onTextChanged: if (dialog.form) dialog.form.protocol = text
    }

    LabeledTextField {
        objectName: "infirmaryProtocolReview"
        Layout.fillWidth: true
        label: "Révision (AAAA-MM-JJ)"
        onTextChanged: if (dialog.form) dialog.form.reviewDueAt = text
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "infirmaryProtocolCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close()
        }

        InfirmarySaveButton {
            objectName: "infirmaryProtocolSave"
            busy: dialog.form ? dialog.form.saving : false
            onClicked: if (dialog.form) dialog.form.save()
        }
    }

    Connections {
        target: dialog.form
        function onSaved() { Dialogs.close(true) }
    }
}
