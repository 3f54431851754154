import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The heading row of the wide record table: the top of the flat card that the rows continue.
Item {
    id: header
    objectName: "moduleTableHeader"

    readonly property int minimumWidth: 760
    readonly property int selectionColumn: 40
    readonly property int titleColumn: 210
    readonly property int detailsColumn: 330
    readonly property int columnGap: 28
    readonly property int sideMargin: 20

    implicitWidth: minimumWidth
    implicitHeight: 56
    clip: true

    // Rounded at the top only: the lower corners fall outside the clip.
    Rectangle {
        width: parent.width
        height: parent.height + radius
        radius: 16
        color: "white"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: Qt.rgba(Theme.palette.primary.r, Theme.palette.primary.g, Theme.palette.primary.b, 0.06)
        }
    }

    RowLayout {
        x: header.sideMargin
        width: Math.max(header.width, header.minimumWidth) - 2 * header.sideMargin
        height: parent.height
        spacing: header.columnGap

        // The table's selection column. Rows are never selected, so choosing them all would
        // select nothing: its box stays empty and does not answer.
        CheckBox {
            objectName: "moduleTableSelectAll"
            Layout.preferredWidth: header.selectionColumn
            padding: 0
            checkable: false
            checked: false
            enabled: false
            Accessible.name: "Tout sélectionner"
        }

        AppText {
            Layout.preferredWidth: header.titleColumn
            text: "Élément"
            color: Theme.titleText
            font.weight: Font.Bold
        }

        AppText {
            Layout.preferredWidth: header.detailsColumn
            text: "Détails"
            color: Theme.titleText
            font.weight: Font.Bold
        }

        AppText {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: "Valeur / statut"
            color: Theme.titleText
            font.weight: Font.Bold
        }
    }
}
