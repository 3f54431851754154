import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Records one visit. Opened by the infirmary screen with the form it made for this dialog; closes
// with true once the server has the visit. A press without pupil or reason sends nothing and says,
// by the field, what is missing.
ColumnLayout {
    id: dialog
    objectName: "infirmaryVisitDialog"

    required property InfirmaryFormState form
    // The form ends with the dialog and may be gone while the closing popup still shows.
    readonly property var students: form ? form.students : []

    // Read by the dialog host: closed while it saves, the dialog's answer still reaches the screen.
    readonly property bool busy: form ? form.saving : false
    spacing: Theme.spacing2XL

    DialogHeading {
        text: "Nouveau passage"
    }

    ScrollView {
        // Only ever scrolled up and down: a reader is offered the one bar that moves, named
        // for what it scrolls.
        ScrollBar.vertical.Accessible.name: "Défilement du formulaire"
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: fields.implicitHeight
        // What the fields need, which the dialog's width is made from; the scroll area itself
        // only ever scrolls up and down.
        implicitWidth: fields.implicitWidth + leftPadding + rightPadding
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: fields
            width: parent.width
            spacing: Theme.spacingXL

            AssistedLookupField {
                objectName: "infirmaryVisitStudent"
                Layout.fillWidth: true
                label: "Élève"
                hint: "Saisissez un nom pour rechercher"
                options: dialog.students
                optionLabel: function (student) { return student.label }
                selected: dialog.students.length > 0 ? dialog.students[0] : null
                onOptionSelected: function (student) {
                    if (!dialog.form)
                        return
                    var index = -1
                    for (var i = 0; student && i < dialog.students.length; ++i) {
                        if (dialog.students[i].id === student.id)
                            index = i
                    }
                    dialog.form.studentIndex = index
                }
            }

            AppText {
                objectName: "infirmaryVisitStudentError"
                Layout.fillWidth: true
                visible: text !== ""
                text: dialog.form ? dialog.form.studentError : ""
                wrapMode: Text.Wrap
                textStyle: Theme.footnote
                color: Theme.scheme.error
            }

            LabeledTextField {
                objectName: "infirmaryVisitReason"
                Layout.fillWidth: true
                label: "Motif"
                errorText: dialog.form ? dialog.form.reasonError : ""
                onTextChanged: if (dialog.form) dialog.form.reason = text
            }

            InfirmaryTextArea {
                objectName: "infirmaryVisitCare"
                Layout.fillWidth: true
                label: "Soins"
                maxLines: 2
                onTextChanged: if (dialog.form) dialog.form.care = text
            }

            InfirmaryTextArea {
                objectName: "infirmaryVisitIncident"
                Layout.fillWidth: true
                label: "Incident"
                maxLines: 2
                onTextChanged: if (dialog.form) dialog.form.incident = text
            }

            CheckBox {
                objectName: "infirmaryVisitParentNotified"
                text: "Parent informé"
                onCheckedChanged: if (dialog.form) dialog.form.parentNotified = checked
            }
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "infirmaryVisitCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close()
        }

        InfirmarySaveButton {
            objectName: "infirmaryVisitSave"
            busy: dialog.form ? dialog.form.saving : false
            onClicked: if (dialog.form) dialog.form.save()
        }
    }

    Connections {
        target: dialog.form
        function onSaved() { Dialogs.close(true) }
    }
}
