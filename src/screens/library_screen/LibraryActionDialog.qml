import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The dialog of one library action, with the choices of the overview held when it opened.
// "Enregistrer" closes it with true once the server took the change; a refused save keeps
// everything typed and chosen and says why.
ColumnLayout {
    id: dialog
    objectName: "libraryActionDialog"

    required property SessionController session
    property string action
    property string title
    property var choices: []  // [{id, label}] of works, available copies or open loans
    property var students: [] // [{id, label}] of the pupils offered for a loan
    property var chosenId: null
    property var studentId: null

    readonly property var conditions: [
        { value: "good", label: "Bon état" },
        { value: "worn", label: "Usé" },
        { value: "damaged", label: "Endommagé" }
    ]

    function indexOfId(list, id) {
        for (var i = 0; i < list.length; ++i) {
            if (list[i].id === id)
                return i
        }
        return -1
    }

    // Read by the dialog host: closed while it saves, the dialog's answer still reaches the screen.
    readonly property bool busy: dialogState.saving
    readonly property string error: dialogState.error
    spacing: Theme.spacingXL

    LibraryActionDialogState {
        id: dialogState
        objectName: "libraryActionDialogState"
        session: dialog.session
        action: dialog.action
        chosenId: dialog.chosenId
        studentId: dialog.studentId
        onSaved: Dialogs.close(true)
    }

    DialogHeading {
        objectName: "libraryDialogTitle"
        text: dialog.title
    }

    ComboBox {
        objectName: "libraryChoiceField"
        Layout.fillWidth: true
        visible: dialog.action !== "book"
        model: dialog.choices
        textRole: "label"
        currentIndex: dialog.indexOfId(dialog.choices, dialog.chosenId)
        onActivated: index => dialogState.chosenId = dialog.choices[index].id
    }

    AssistedLookupField {
        objectName: "libraryStudentField"
        Layout.fillWidth: true
        visible: dialog.action === "loan"
        label: "Élève"
        hint: "Saisissez un nom pour rechercher"
        options: dialog.students
        optionLabel: function (option) { return option.label }
        selected: {
            var index = dialog.indexOfId(dialog.students, dialog.studentId)
            return index >= 0 ? dialog.students[index] : null
        }
        onOptionSelected: option => dialogState.selectStudent(option)
    }

    ComboBox {
        objectName: "libraryConditionField"
        Layout.fillWidth: true
        visible: dialog.action === "return"
        model: dialog.conditions
        textRole: "label"
        currentIndex: 0
        onActivated: index => dialogState.condition = dialog.conditions[index].value
    }

    LabeledTextField {
        id: first
        objectName: "libraryFirstField"
        Layout.fillWidth: true
        visible: dialog.action !== "return"
        label: dialog.action === "book" ? "Titre"
               : dialog.action === "copy" ? "Code inventaire" : "Retour prévu (AAAA-MM-JJ)"
    }

    LabeledTextField {
        id: second
        objectName: "librarySecondField"
        Layout.fillWidth: true
        visible: dialog.action === "book" || dialog.action === "return"
        label: dialog.action === "book" ? "Auteur" : "Pénalité"
        inputMethodHints: dialog.action === "return" ? Qt.ImhDigitsOnly : Qt.ImhNone
    }

    LabeledTextField {
        id: third
        objectName: "libraryThirdField"
        Layout.fillWidth: true
        visible: dialog.action === "book" || dialog.action === "return"
        label: dialog.action === "book" ? "Catégorie" : "Appréciation"
    }

    AppText {
        objectName: "libraryDialogError"
        Layout.fillWidth: true
        visible: dialogState.error !== ""
        text: dialogState.error
        wrapMode: Text.Wrap
        color: Theme.scheme.error
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "libraryDialogCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close()
        }

        Button {
            id: saveButton
            objectName: "libraryDialogSave"
            text: "Enregistrer"
            highlighted: true
            // One save at a time: a second press while the first is out would record it twice.
            enabled: !dialogState.saving
            Accessible.name: text
            onClicked: dialogState.save(first.text, second.text, third.text)

            contentItem: Item { // qmllint disable deferred-property-id
                implicitWidth: saveLabel.implicitWidth
                implicitHeight: saveLabel.implicitHeight

                Label {
                    id: saveLabel
                    anchors.centerIn: parent
                    visible: !dialogState.saving
                    text: saveButton.text
                    font: saveButton.font
                    color: saveButton.Material.primaryHighlightedTextColor
                    // Read out as the name of the button it draws.
                    Accessible.ignored: true
                }

                CircularProgress {
                    objectName: "libraryDialogSaveBusy"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    strokeWidth: 2
                    visible: dialogState.saving
                    color: saveButton.Material.hintTextColor
                }
            }
        }
    }
}
