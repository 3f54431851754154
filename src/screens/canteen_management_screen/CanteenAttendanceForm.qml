import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A meal check-in: the pupil, the menu, the day and whether the pupil ate.
CanteenFormDialog {
    id: dialog
    objectName: "canteenAttendanceForm"

    title: "Pointer un repas"

    CanteenStudentField {
        form: dialog.form
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingXS

        AppText {
            text: "Menu"
            textStyle: Theme.label
            color: Theme.titleText
        }

        ComboBox {
            objectName: "canteenAttendanceMenu"
            Layout.fillWidth: true
            model: dialog.form ? dialog.form.menuLabels : []
            currentIndex: dialog.form ? dialog.form.menuIndex : -1
            onActivated: index => { if (dialog.form) dialog.form.menuIndex = index }
        }
    }

    CanteenDateField {
        objectName: "canteenAttendanceDate"
        Layout.fillWidth: true
        label: "Date du repas"
        text: dialog.form ? dialog.form.date : ""
        onPickRequested: dialog.form.pickDate("date")
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingXS

        AppText {
            text: "Statut"
            textStyle: Theme.label
            color: Theme.titleText
        }

        ChoiceChips {
            objectName: "canteenAttendanceStatus"
            Layout.fillWidth: true
            model: ["Présent", "Absent"]
            currentIndex: dialog.form && dialog.form.status === "absent" ? 1 : 0
            onActivated: index => { if (dialog.form) dialog.form.status = index === 1 ? "absent" : "present" }
        }
    }
}
