import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Creates one activity. Opened by the activities screen with the form it made for this dialog;
// closes with true once the server has the activity, and stays open with everything entered when
// the save is refused.
ColumnLayout {
    id: dialog
    objectName: "extracurricularDialog"

    required property ExtracurricularActivityFormState form
    // The form ends with the dialog and may be gone while the closing popup still shows.
    readonly property bool saving: form ? form.saving : false

    // Read by the dialog host: closed while it saves, the dialog's answer still reaches the screen.
    readonly property bool busy: saving
    spacing: Theme.spacingXL

    DialogHeading {
        text: "Nouvelle activité"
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

            AppText {
                text: "Type"
                textStyle: Theme.label
                color: Theme.titleText
            }

            Flow {
                Layout.fillWidth: true
                spacing: Theme.spacingS

                Repeater {
                    model: dialog.form ? dialog.form.kinds : []

                    AppChip {
                        required property var modelData
                        objectName: "extracurricularKind_" + modelData.value
                        text: modelData.label
                        selected: dialog.form !== null && dialog.form.kind === modelData.value
                        onClicked: if (dialog.form) dialog.form.kind = modelData.value
                    }
                }
            }

            LabeledTextField {
                objectName: "extracurricularTitleField"
                Layout.fillWidth: true
                label: "Titre *"
                onTextChanged: if (dialog.form) dialog.form.title = text
            }

            ItemDelegate {
                objectName: "extracurricularStart"
                // A row of a list takes no focus of its own; this one is a field of the form, and
                // the keyboard reaches it between "Titre" and "Lieu".
                focusPolicy: Qt.StrongFocus
                Accessible.name: "Début"
                Accessible.description: dialog.form ? dialog.form.startLabel : ""
                Layout.fillWidth: true
                leftPadding: 0
                onClicked: if (dialog.form) dialog.form.pickDateTime()
                contentItem: RowLayout {
                    spacing: Theme.spacingL

                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: Theme.spacing3XS

                        Label {
                            text: "Début"
                            color: Theme.titleText
                            font.family: Theme.fontFamily
                            font.pixelSize: 15
                            // Read out as the name or description of the row it draws.
                            Accessible.ignored: true
                        }

                        Label {
                            objectName: "extracurricularStartLabel"
                            text: dialog.form ? dialog.form.startLabel : ""
                            color: Theme.mutedText
                            font.family: Theme.fontFamily
                            font.pixelSize: 14
                            // Read out as the name or description of the row it draws.
                            Accessible.ignored: true
                        }
                    }

                    MaterialIcon {
                        name: "calendar_month"
                        color: Theme.titleText
                    }
                }
            }

            LabeledTextField {
                objectName: "extracurricularLocationField"
                Layout.fillWidth: true
                label: "Lieu"
                onTextChanged: if (dialog.form) dialog.form.location = text
            }

            LabeledTextField {
                objectName: "extracurricularCapacityField"
                Layout.fillWidth: true
                label: "Capacité (facultative)"
                inputMethodHints: Qt.ImhDigitsOnly
                onTextChanged: if (dialog.form) dialog.form.capacity = text
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacingXS

                AppText {
                    text: "Description (facultative)"
                    textStyle: Theme.label
                    color: Theme.titleText
                }

                // Grows with the text up to two lines, then scrolls.
                ScrollView {
                    // Only ever scrolled up and down: a reader is offered the one bar that moves, named
                    // for what it scrolls.
                    ScrollBar.vertical.Accessible.name: "Défilement de la description"
                    ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
                    Layout.fillWidth: true
                    Layout.preferredHeight: Math.min(descriptionInput.implicitHeight,
                                                     2 * Math.ceil(metrics.lineSpacing) + descriptionInput.topPadding + descriptionInput.bottomPadding)

                    TextArea {
                        id: descriptionInput
                        objectName: "extracurricularDescriptionField"
                        Accessible.name: "Description (facultative)"
                        wrapMode: TextEdit.Wrap
                        leftPadding: Theme.spacing2XL
                        rightPadding: Theme.spacing2XL
                        topPadding: Theme.spacingXL
                        bottomPadding: Theme.spacingXL
                        color: Theme.titleText
                        font.family: Theme.fontFamily
                        onTextChanged: if (dialog.form) dialog.form.description = text

                        FontMetrics {
                            id: metrics
                            font: descriptionInput.font
                        }

                        background: Rectangle {
                            radius: Theme.fieldRadius
                            color: Theme.fieldFill
                            border.width: descriptionInput.activeFocus ? Theme.fieldFocusedBorderWidth : Theme.fieldBorderWidth
                            border.color: descriptionInput.activeFocus ? Theme.palette.primary : Theme.fieldBorder
                        }
                    }
                }
            }

            Switch {
                objectName: "extracurricularAuthorizationSwitch"
                Layout.fillWidth: true
                text: "Autorisation parentale requise"
                checked: false
                onCheckedChanged: if (dialog.form) dialog.form.parentAuthorization = checked
            }
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "extracurricularCancel"
            text: "Annuler"
            flat: true
            enabled: !dialog.saving
            onClicked: Dialogs.close()
        }

        Button {
            id: saveButton
            objectName: "extracurricularSave"
            text: "Créer"
            highlighted: true
            enabled: !dialog.saving
            Accessible.name: text
            onClicked: if (dialog.form) dialog.form.save()

            contentItem: Item { // qmllint disable deferred-property-id
                implicitWidth: saveLabel.implicitWidth
                implicitHeight: saveLabel.implicitHeight

                Label {
                    id: saveLabel
                    anchors.centerIn: parent
                    visible: !dialog.saving
                    text: saveButton.text
                    font: saveButton.font
                    color: saveButton.Material.primaryHighlightedTextColor
                    // Read out as the name of the button it draws.
                    Accessible.ignored: true
                }

                CircularProgress {
                    objectName: "extracurricularSaveBusy"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    strokeWidth: 2
                    visible: dialog.saving
                    color: saveButton.Material.hintTextColor
                }
            }
        }
    }

    Connections {
        target: dialog.form
        function onSaved() { Dialogs.close(true) }
    }
}
