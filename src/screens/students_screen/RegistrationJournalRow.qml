import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// One registration of the history: its status icon, summary, date and type, and its status chip.
Item {
    id: item
    objectName: "registrationJournalRow"

    // {title, subtitle, icon, status, statusLabel}
    property var row: ({})
    readonly property color statusColor: row.status === "review" ? "#B26A00"
                                       : row.status === "pending" ? Theme.palette.primary : "#2E7D32"

    implicitHeight: Math.max(56, layout.implicitHeight + 16)

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: 4
        anchors.rightMargin: 4
        spacing: 12

        MaterialIcon {
            name: item.row.icon ?? ""
            color: item.statusColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "registrationRowTitle"
                Layout.fillWidth: true
                text: item.row.title ?? ""
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 15
                elide: Text.ElideRight
            }

            Label {
                objectName: "registrationRowSubtitle"
                Layout.fillWidth: true
                text: item.row.subtitle ?? ""
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }

        Rectangle {
            implicitWidth: chipLabel.implicitWidth + 20
            implicitHeight: 28
            radius: 14
            color: Qt.rgba(item.statusColor.r, item.statusColor.g, item.statusColor.b, 0.12)

            Label {
                id: chipLabel
                objectName: "registrationRowChip"
                anchors.centerIn: parent
                text: item.row.statusLabel ?? ""
                color: item.statusColor
                font.family: Theme.fontFamily
                font.pixelSize: 12
                font.weight: Font.DemiBold
            }
        }
    }
}
