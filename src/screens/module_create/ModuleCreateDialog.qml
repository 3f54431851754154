import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Enters a discipline record, a payment or a cash movement and posts it. Opened through Dialogs:
// closes with true when the record was kept offline, false when the server took it, and with no
// result on "Annuler".
ColumnLayout {
    id: dialog
    objectName: "moduleCreateDialog"

    required property SessionController session
    property string moduleKey
    // The name of the dialog frame that shows this form.
    readonly property string title: createState.title

    spacing: Theme.spacing2XL

    ModuleCreateDialogState {
        id: createState
        objectName: "moduleCreateDialogState"
        session: dialog.session
        moduleKey: dialog.moduleKey
        onSaved: queued => Dialogs.close(queued)
    }

    // The texts of the form's text fields by slot ({first, second, ...}).
    function formTexts() {
        var texts = {}
        var fields = formLoader.item ? formLoader.item.fields() : [] // qmllint disable type
        for (var i = 0; i < fields.length; ++i) {
            if (fields[i].slot)
                texts[fields[i].slot] = fields[i].text
        }
        return texts
    }

    function submit() {
        if (!createState.canSave || !formLoader.item || !formLoader.item.validate()) // qmllint disable type
            return
        createState.save(formTexts())
    }

    DialogHeading {
        objectName: "moduleCreateTitle"
        text: createState.title
        font.weight: Font.Normal
    }

    CircularProgress {
        objectName: "moduleCreateSpinner"
        Layout.alignment: Qt.AlignHCenter
        Layout.margins: Theme.spacing4XL
        visible: createState.loading
        color: Theme.palette.primary
    }

    Label {
        objectName: "moduleCreateError"
        Layout.fillWidth: true
        visible: !createState.loading && createState.error !== ""
        text: createState.error
        wrapMode: Text.Wrap
        color: Theme.scheme.error
    }

    Flickable {
        id: formArea

        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredHeight: contentHeight
        visible: createState.showsForm
        clip: true
        contentWidth: width
        contentHeight: formLoader.implicitHeight
        boundsBehavior: Flickable.StopAtBounds

        Loader {
            id: formLoader

            width: formArea.width
            active: createState.showsForm
            sourceComponent: formComponent
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingS

        Item { Layout.fillWidth: true }

        Button {
            objectName: "createCancelButton"
            text: "Annuler"
            flat: true
            enabled: !createState.saving
            onClicked: Dialogs.close()
        }

        Button {
            id: saveButton

            objectName: "createSaveButton"
            text: "Enregistrer"
            highlighted: true
            enabled: createState.canSave
            onClicked: dialog.submit()

            contentItem: Item { // qmllint disable deferred-property-id
                implicitWidth: saveLabel.implicitWidth
                implicitHeight: saveLabel.implicitHeight

                Label {
                    id: saveLabel
                    anchors.centerIn: parent
                    visible: !createState.saving
                    text: saveButton.text
                    font: saveButton.font
                    color: saveButton.enabled ? saveButton.Material.primaryHighlightedTextColor
                                              : saveButton.Material.hintTextColor
                    // Read out as the name of the button it draws.
                    Accessible.ignored: true
                }

                CircularProgress {
                    objectName: "createSaveSpinner"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    strokeWidth: 2
                    visible: createState.saving
                    color: saveButton.Material.hintTextColor
                }
            }
        }
    }

    Component {
        id: formComponent

        FormGroup {
            ColumnLayout {
                width: parent.width
                spacing: Theme.spacingXL

                Repeater {
                    model: createState.fields

                    delegate: Loader {
                        id: row

                        required property string kind
                        required property string slot
                        required property string label
                        required property string hint
                        required property bool mandatory
                        required property bool multiline
                        required property bool numeric
                        required property var options

                        Layout.fillWidth: true
                        sourceComponent: kind === "student" ? studentField
                                       : kind === "fee" ? feeField
                                       : kind === "choice" ? choiceField
                                       : multiline ? areaField : textField

                        Component {
                            id: studentField

                            AssistedLookupField {
                                objectName: "createStudentField"
                                label: row.label
                                hint: row.hint
                                options: createState.students
                                optionLabel: function (option) { return option.label }
                                selected: createState.selectedStudent
                                onOptionSelected: option => createState.selectStudent(option)
                            }
                        }

                        Component {
                            id: feeField

                            ModuleCreateChoice {
                                objectName: "createFeeChoice"
                                label: row.label
                                options: createState.fees
                                currentIndex: createState.feeIndex
                                onActivated: index => createState.selectFee(index)
                            }
                        }

                        Component {
                            id: choiceField

                            ModuleCreateChoice {
                                objectName: "createChoice_" + row.slot
                                label: row.label
                                options: row.options
                                currentIndex: row.slot === "cashMode" ? createState.cashModeIndex
                                                                                : createState.choiceIndex
                                onActivated: index => createState.selectOption(row.slot, index)
                            }
                        }

                        Component {
                            id: textField

                            LabeledTextField {
                                readonly property string slot: row.slot
                                objectName: "createField_" + slot
                                label: row.label
                                inputMethodHints: row.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
                                validator: function (text) { return row.mandatory ? createState.requiredError(text) : "" }
                            }
                        }

                        Component {
                            id: areaField

                            ModuleCreateTextArea {
                                readonly property string slot: row.slot
                                objectName: "createField_" + slot
                                label: row.label
                                validator: function (text) { return row.mandatory ? createState.requiredError(text) : "" }
                            }
                        }
                    }
                }
            }
        }
    }
}
