import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One record of the wide table, under DesktopModuleTableHeader; the last row closes the card.
// A row answers a tap and is never shown selected: its box in the selection column stays empty,
// and pressing it is the row's tap.
AbstractButton {
    id: tableRow
    objectName: "moduleTableRow"

    property string title
    property string tableDetails
    property string value
    property bool hasValue: false
    property bool last: false

    signal tapped()

    readonly property int minimumWidth: 760
    readonly property int selectionColumn: 40
    readonly property int titleColumn: 210
    readonly property int detailsColumn: 330
    readonly property int columnGap: 28
    readonly property int sideMargin: 20
    readonly property color primary: Theme.palette.primary

    implicitWidth: minimumWidth
    implicitHeight: Math.max(52, cells.implicitHeight + 20)
    hoverEnabled: true
    Accessible.name: title

    onClicked: tableRow.tapped()

    background: Item {
        clip: true

        // Rounded at the bottom only on the last row: otherwise the corners fall outside the clip.
        Rectangle {
            y: tableRow.last ? 0 : -radius
            width: parent.width
            height: parent.height + (tableRow.last ? radius : 2 * radius)
            radius: 16
            color: "white"

            Rectangle {
                anchors.fill: parent
                radius: parent.radius
                color: tableRow.primary
                opacity: tableRow.pressed ? 0.08 : (tableRow.hovered ? 0.03 : 0)
            }
        }

        Rectangle {
            width: parent.width
            height: 1
            color: Theme.fieldBorder
        }
    }

    contentItem: Item { // qmllint disable deferred-property-id
        RowLayout {
            id: cells
            x: tableRow.sideMargin
            width: Math.max(tableRow.width, tableRow.minimumWidth) - 2 * tableRow.sideMargin
            anchors.verticalCenter: parent.verticalCenter
            spacing: tableRow.columnGap

            CheckBox {
                objectName: "tableRowSelection"
                Layout.preferredWidth: tableRow.selectionColumn
                padding: 0
                // A check box to a reader too, which it is only while it can be checked; a press
                // taps the row and leaves the box empty, as no row is ever shown selected.
                checked: false
                nextCheckState: function () { return Qt.Unchecked }
                Accessible.name: tableRow.title
                onClicked: tableRow.tapped()
            }

            Text {
                objectName: "tableTitle"
                Layout.preferredWidth: tableRow.titleColumn
                Layout.maximumWidth: tableRow.titleColumn
                text: tableRow.title
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                // Read out as the row's own name.
                Accessible.ignored: true
            }

            ScreenText {
                objectName: "tableDetails"
                Layout.preferredWidth: tableRow.detailsColumn
                Layout.maximumWidth: tableRow.detailsColumn
                text: tableRow.tableDetails
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }

            ScreenText {
                objectName: "tableValue"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: tableRow.hasValue ? tableRow.value : "—"
                color: tableRow.primary
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: Font.ExtraBold
                wrapMode: Text.Wrap
            }
        }
    }
}
