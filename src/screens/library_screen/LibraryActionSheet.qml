import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The four library actions; a row closes the sheet with its key.
ColumnLayout {
    id: sheet
    objectName: "libraryActionSheet"

    implicitWidth: 420
    spacing: 0

    Repeater {
        model: [
            { key: "book", label: "Ouvrage", icon: "menu_book" },
            { key: "copy", label: "Exemplaire", icon: "library_books" },
            { key: "loan", label: "Prêt", icon: "outbox" },
            { key: "return", label: "Retour", icon: "assignment_return" }
        ]

        ItemDelegate {
            id: row
            required property var modelData

            objectName: "libraryAction_" + modelData.key
            Accessible.name: modelData.label
            Layout.fillWidth: true
            implicitHeight: 56
            contentItem: RowLayout {
                spacing: Theme.spacing2XL
                MaterialIcon {
                    name: row.modelData.icon
                    iconStyle: "outlined"
                    color: Theme.palette.primary
                }
                Label {
                    Layout.fillWidth: true
                    text: row.modelData.label
                    color: Theme.titleText
                    font.family: Theme.fontFamily
                    font.pixelSize: 16
                    // Read out as the name of the entry it draws.
                    Accessible.ignored: true
                }
            }
            onClicked: Dialogs.close(modelData.key)
        }
    }
}
