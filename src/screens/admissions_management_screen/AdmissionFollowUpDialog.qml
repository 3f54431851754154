import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Plans a follow-up of one admission request. Opened through Dialogs: "Planifier" closes with
// true and "Annuler" with false; the values stay in the draft, which the screen reads.
ColumnLayout {
    id: dialog
    objectName: "admissionFollowUpDialog"

    property AdmissionFollowUpDraft draft: null

    spacing: Theme.spacing2XL

    DialogHeading {
        text: "Planifier un suivi"
        font.weight: Font.Normal
    }

    ModuleCreateChoice {
        objectName: "followUpTypeChoice"
        Layout.fillWidth: true
        label: "Type de suivi"
        options: dialog.draft ? dialog.draft.types : []
        currentIndex: dialog.draft ? dialog.draft.typeIndex : 0
        onActivated: index => {
            if (dialog.draft)
                dialog.draft.typeIndex = index
        }
    }

    ItemDelegate {
        objectName: "followUpScheduleRow"
        Accessible.name: "Date et heure"
        Accessible.description: dialog.draft ? dialog.draft.scheduleText : ""
        Layout.fillWidth: true
        leftPadding: 0
        rightPadding: 0
        onClicked: {
            if (dialog.draft)
                dialog.draft.pickSchedule()
        }

        contentItem: RowLayout {
            spacing: Theme.spacing2XL

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing3XS

                Label {
                    Layout.fillWidth: true
                    text: "Date et heure"
                    color: Theme.titleText
                    font.pixelSize: 15
                    // Read out as the name or description of the row it draws.
                    Accessible.ignored: true
                }

                Label {
                    objectName: "followUpScheduleText"
                    Layout.fillWidth: true
                    text: dialog.draft ? dialog.draft.scheduleText : ""
                    color: Theme.mutedText
                    font.pixelSize: 14
                    // Read out as the name or description of the row it draws.
                    Accessible.ignored: true
                }
            }

            MaterialIcon {
                name: "calendar_month"
                color: Theme.palette.primary
            }
        }
    }

    ModuleCreateTextArea {
        objectName: "followUpNote"
        Layout.fillWidth: true
        label: "Note (facultative)"
        onTextChanged: {
            if (dialog.draft)
                dialog.draft.note = text
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingS

        Item { Layout.fillWidth: true }

        Button {
            objectName: "followUpCancelButton"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close(false)
        }

        Button {
            objectName: "followUpPlanButton"
            text: "Planifier"
            highlighted: true
            onClicked: Dialogs.close(true)
        }
    }
}
