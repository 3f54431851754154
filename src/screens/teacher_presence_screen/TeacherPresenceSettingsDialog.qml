import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The automatic closing of sessions at the end of their timetable slot. The switch changes only
// this dialog's value: "Enregistrer" closes with it, "Annuler" with nothing.
ColumnLayout {
    id: dialog
    objectName: "teacherPresenceSettingsDialog"

    property bool autoClose: false

    spacing: Theme.spacingXL

    DialogHeading {
        text: "Clôture automatique"
        font.weight: Font.Normal
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingL

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                Layout.fillWidth: true
                text: "Suivre l’emploi du temps"
                wrapMode: Text.Wrap
                textStyle: Theme.cardTitle
                font.weight: Font.Normal
                color: Theme.titleText
            }

            AppText {
                Layout.fillWidth: true
                text: "Clôture chaque séance à son heure de fin si aucun retour n’est pointé."
                wrapMode: Text.Wrap
                textStyle: Theme.caption
                color: Theme.mutedText
            }

            TapHandler {
                onTapped: dialog.autoClose = !dialog.autoClose
            }
        }

        Switch {
            objectName: "teacherPresenceAutoCloseSwitch"
            Accessible.name: "Suivre l’emploi du temps"
            Accessible.description: "Clôture chaque séance à son heure de fin si aucun retour n’est pointé."
            checked: dialog.autoClose
            Material.accent: Theme.palette.primary
            onToggled: dialog.autoClose = checked
        }
    }

    AppText {
        Layout.fillWidth: true
        text: "Exemple : un cours de 7 h à 10 h est clôturé à 10 h ; la séance de 10 h à 12 h reste indépendante."
        wrapMode: Text.Wrap
        textStyle: Theme.footnote
        color: Theme.mutedText
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacingXS
        spacing: Theme.spacingS

        Item { Layout.fillWidth: true }

        Button {
            objectName: "teacherPresenceSettingsCancel"
            text: "Annuler"
            flat: true
            onClicked: Dialogs.close()
        }

        Button {
            objectName: "teacherPresenceSettingsSave"
            text: "Enregistrer"
            highlighted: true
            Material.accent: Theme.palette.primary
            onClicked: Dialogs.close(dialog.autoClose)
        }
    }
}
