import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The three things "Ajouter" can create; the sheet closes with the chosen form's name.
ColumnLayout {
    id: sheet
    objectName: "canteenActionsSheet"

    spacing: 0

    Repeater {
        model: [
            { form: "menu", text: "Créer un menu", icon: "restaurant_menu" },
            { form: "subscription", text: "Créer un abonnement", icon: "card_membership" },
            { form: "attendance", text: "Pointer un repas", icon: "fact_check" }
        ]

        ItemDelegate {
            id: entry

            required property var modelData

            objectName: "canteenAction_" + modelData.form
            Layout.fillWidth: true
            text: modelData.text
            contentItem: Row {
                spacing: Theme.spacing2XL
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: entry.modelData.icon
                    size: 22
                    color: Theme.palette.primary
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: entry.modelData.text
                    color: Theme.titleText
                    font.family: Theme.fontFamily
                    font.pixelSize: 15
                    // Read out as the name of the entry it draws.
                    Accessible.ignored: true
                }
            }
            onClicked: Dialogs.close(entry.modelData.form)
        }
    }
}
