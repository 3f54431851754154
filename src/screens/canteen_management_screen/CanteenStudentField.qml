import QtQuick
import QtQuick.Layouts
import Quillmar

// The pupil of a subscription or a check-in, picked by typed name among the form's pupils.
AssistedLookupField {
    id: field

    // The form ends with its dialog and may be gone while the closing popup still shows.
    required property CanteenFormState form

    objectName: "canteenStudentField"
    Layout.fillWidth: true
    label: "Élève"
    hint: "Saisissez un nom pour rechercher"
    options: form ? form.students : []
    optionLabel: function (option) { return option.label }
    selected: form ? form.selectedStudent : null
    onOptionSelected: option => { if (field.form) field.form.selectStudent(option) }
}
