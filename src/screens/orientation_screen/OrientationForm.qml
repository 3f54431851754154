import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The orientation record sheet, for a new record or one being edited. Opened through Dialogs as
// a bottom sheet with the pupils and years loaded at that moment; closes with true once saved.
// A refused save keeps everything typed.
Flickable {
    id: form
    objectName: "orientationForm"

    required property SessionController session
    property var students: [] // [{id, label}]
    property var academicYears: []
    property var record: null

    // Keeps the fields above an on-screen keyboard where the platform has one.
    readonly property real keyboardHeight: Qt.inputMethod.visible ? Qt.inputMethod.keyboardRectangle.height : 0 // qmllint disable type

    implicitWidth: 560
    implicitHeight: column.implicitHeight + keyboardHeight
    contentWidth: width
    contentHeight: column.implicitHeight + keyboardHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    OrientationFormState {
        id: formState
        objectName: "orientationFormState"
        session: form.session
        students: form.students
        academicYears: form.academicYears
        record: form.record
        onSaved: Dialogs.close(true)
    }

    ColumnLayout {
        id: column
        width: form.width
        spacing: Theme.spacingXL

        DialogHeading {
            objectName: "orientationFormTitle"
            text: "Dossier d’orientation"
        }

        AssistedLookupField {
            objectName: "orientationStudentField"
            Layout.fillWidth: true
            label: "Élève"
            hint: "Saisissez un nom pour rechercher"
            options: formState.students
            optionLabel: function (option) { return option.label }
            selected: formState.selectedStudent
            onOptionSelected: option => formState.selectStudent(option)
        }

        AssistedLookupField {
            objectName: "orientationYearField"
            Layout.fillWidth: true
            label: "Année scolaire"
            hint: "Sélectionnez une année scolaire"
            options: formState.academicYears
            selected: formState.selectedYear
            onOptionSelected: option => formState.selectYear(option)
        }

        OrientationTextArea {
            id: project
            objectName: "orientationProject"
            Layout.fillWidth: true
            label: "Projet de l’élève"
            text: formState.initialProject
        }

        OrientationTextArea {
            id: choices
            objectName: "orientationChoices"
            Layout.fillWidth: true
            label: "Vœux"
            text: formState.initialChoices
        }

        OrientationTextArea {
            id: recommendation
            objectName: "orientationRecommendation"
            Layout.fillWidth: true
            label: "Recommandation"
            text: formState.initialRecommendation
        }

        OrientationTextArea {
            id: decision
            objectName: "orientationDecision"
            Layout.fillWidth: true
            label: "Décision"
            text: formState.initialDecision
        }

        Button {
            objectName: "orientationSaveButton"
            Layout.fillWidth: true
            text: formState.saving ? "Enregistrement…" : "Enregistrer"
            highlighted: true
            enabled: !formState.saving
            onClicked: formState.save(project.text, choices.text, recommendation.text, decision.text)
        }
    }
}
