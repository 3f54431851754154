import QtQuick
import QtQuick.Layouts
import Quillmar

// One registration of the history: its status icon, summary, date and type, and its status chip.
Item {
    id: item
    objectName: "registrationJournalRow"

    required property string title
    required property string subtitle
    required property string icon
    // "review", "pending" or "synced".
    required property string status
    required property string statusLabel
    readonly property color statusColor: status === "review" ? "#B26A00"
                                       : status === "pending" ? Theme.palette.primary : Theme.grantedMark

    implicitHeight: Math.max(56, layout.implicitHeight + 16)

    RowLayout {
        id: layout
        anchors.fill: parent
        anchors.leftMargin: Theme.spacing2XS
        anchors.rightMargin: Theme.spacing2XS
        spacing: Theme.spacingL

        MaterialIcon {
            name: item.icon
            color: item.statusColor
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "registrationRowTitle"
                Layout.fillWidth: true
                text: item.title
                color: Theme.titleText
                textStyle: Theme.lead
                elide: Text.ElideRight
            }

            AppText {
                objectName: "registrationRowSubtitle"
                Layout.fillWidth: true
                text: item.subtitle
                color: Theme.mutedText
                textStyle: Theme.caption
                elide: Text.ElideRight
            }
        }

        Rectangle {
            implicitWidth: chipLabel.implicitWidth + 20
            implicitHeight: 28
            radius: 14
            color: Qt.rgba(item.statusColor.r, item.statusColor.g, item.statusColor.b, 0.12)

            AppText {
                id: chipLabel
                objectName: "registrationRowChip"
                anchors.centerIn: parent
                text: item.statusLabel
                color: item.statusColor
                textStyle: Theme.footnote
                font.weight: Font.DemiBold
            }
        }
    }
}
