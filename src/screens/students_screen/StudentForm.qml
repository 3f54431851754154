import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The new-pupil sheet. Opened through Dialogs as a bottom sheet with the session and the classes
// loaded at that moment; closes with true once the pupil is created. Fields are checked only when
// "Créer l’élève" is pressed; a refused creation keeps everything typed.
Flickable {
    id: form
    objectName: "studentForm"

    required property SessionController session
    property var classes: [] // [{label, id}]
    // Shown at the top, and the name of the sheet that shows the form.
    readonly property string title: "Nouvel élève"

    implicitWidth: 560
    implicitHeight: column.implicitHeight
    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    StudentFormState {
        id: formState
        objectName: "studentFormState"
        session: form.session
        classes: form.classes
        onCreated: Dialogs.close(true)
    }

    function submit() {
        var textsValid = fields.validate()
        var classValid = formState.validateClass()
        if (textsValid && classValid)
            formState.submit(matricule.text, lastName.text, firstName.text)
    }

    ColumnLayout {
        id: column
        width: form.width
        spacing: Theme.spacingXL

        DialogHeading {
            objectName: "studentFormTitle"
            text: form.title
        }

        FormGroup {
            id: fields
            Layout.fillWidth: true
            implicitHeight: textFields.implicitHeight

            ColumnLayout {
                id: textFields
                width: parent.width
                spacing: Theme.spacingXL

                LabeledTextField {
                    id: matricule
                    objectName: "studentMatricule"
                    Layout.fillWidth: true
                    label: "Matricule"
                    validator: function (text) { return formState.requiredMessage(text) }
                }

                LabeledTextField {
                    id: lastName
                    objectName: "studentLastName"
                    Layout.fillWidth: true
                    label: "Nom"
                    validator: function (text) { return formState.requiredMessage(text) }
                }

                LabeledTextField {
                    id: firstName
                    objectName: "studentFirstName"
                    Layout.fillWidth: true
                    label: "Prénom"
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXS

            ModuleCreateChoice {
                objectName: "studentClassChoice"
                Layout.fillWidth: true
                label: "Classe"
                options: form.classes
                currentIndex: formState.classIndex
                onActivated: index => formState.classIndex = index
            }

            AppText {
                objectName: "studentClassError"
                Layout.fillWidth: true
                visible: formState.classError !== ""
                text: formState.classError
                textStyle: Theme.footnote
                color: Theme.scheme.error
            }
        }

        ModuleCreateChoice {
            objectName: "studentGenderChoice"
            Layout.fillWidth: true
            label: "Sexe"
            options: formState.genderOptions
            currentIndex: formState.genderIndex
            onActivated: index => formState.genderIndex = index
        }

        Label {
            objectName: "studentFormError"
            Layout.fillWidth: true
            visible: formState.error !== ""
            text: formState.error
            wrapMode: Text.Wrap
            color: Theme.scheme.error
        }

        Button {
            id: createButton
            objectName: "studentCreateButton"
            Layout.fillWidth: true
            text: "Créer l’élève"
            highlighted: true
            enabled: !formState.saving
            onClicked: form.submit()

            contentItem: Item { // qmllint disable deferred-property-id
                implicitWidth: createLabel.implicitWidth
                implicitHeight: createLabel.implicitHeight

                Label {
                    id: createLabel
                    anchors.centerIn: parent
                    visible: !formState.saving
                    text: createButton.text
                    font: createButton.font
                    color: createButton.Material.primaryHighlightedTextColor
                    // Read out as the name of the button it draws.
                    Accessible.ignored: true
                }

                CircularProgress {
                    objectName: "studentCreateSpinner"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    strokeWidth: 2
                    visible: formState.saving
                    color: createButton.Material.hintTextColor
                }
            }
        }
    }
}
