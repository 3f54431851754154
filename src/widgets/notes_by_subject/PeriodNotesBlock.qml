import QtQuick
import Quillmar

// One academic period of a subject: its label and number of notes, then the notes, divided.
Column {
    id: block

    // {label, count, notes}
    property var period: ({})
    readonly property var notes: period.notes !== undefined ? period.notes : []

    spacing: Theme.spacing2XS

    Item {
        width: block.width
        height: 32

        MaterialIcon {
            id: calendar

            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing2XS
            anchors.verticalCenter: parent.verticalCenter
            name: "calendar_month"
            iconStyle: "outlined"
            size: 18
            color: Theme.palette.primary
        }

        AppText {
            objectName: "periodNotesLabel"
            anchors.left: calendar.right
            anchors.leftMargin: Theme.spacingS
            anchors.right: pill.left
            anchors.rightMargin: Theme.spacingS
            anchors.verticalCenter: parent.verticalCenter
            text: block.period.label !== undefined ? block.period.label : ""
            color: Theme.titleText
            elide: Text.ElideRight
            textStyle: Theme.label
        }

        Rectangle {
            id: pill

            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(28, count.implicitWidth + 16)
            height: 24
            radius: 12
            color: Theme.palette.container

            AppText {
                id: count

                objectName: "periodNotesCount"
                anchors.centerIn: parent
                text: block.period.count !== undefined ? String(block.period.count) : ""
                color: Theme.palette.onContainer
                textStyle: Theme.footnote
                font.weight: Font.Bold
            }
        }
    }

    Repeater {
        model: block.notes

        delegate: Column {
            required property var modelData
            required property int index

            width: block.width

            Rectangle {
                visible: index > 0
                x: 4
                width: parent.width - 8
                height: 1
                color: Theme.fieldBorder
            }

            NoteRow {
                width: parent.width
                note: modelData
            }
        }
    }
}
