import QtQuick
import Quillmar

// One academic period of a subject: its label and number of notes, then the notes, divided.
Column {
    id: block

    required property string label
    required property int count
    // NotesReport.NoteRow, newest first.
    required property RowListModel notes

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
            text: block.label
            color: Theme.titleText
            elide: Text.ElideRight
            textStyle: Theme.label
        }

        Rectangle {
            id: pill

            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(28, countText.implicitWidth + 16)
            height: 24
            radius: 12
            color: Theme.palette.container

            AppText {
                id: countText

                objectName: "periodNotesCount"
                anchors.centerIn: parent
                text: String(block.count)
                color: Theme.palette.onContainer
                textStyle: Theme.footnote
                font.weight: Font.Bold
            }
        }
    }

    Repeater {
        model: block.notes

        delegate: Column {
            id: noteEntry

            // A NotesReport.NoteRow.
            required property int index
            required property string type
            required property string date
            required property string score

            width: block.width

            Rectangle {
                visible: noteEntry.index > 0
                x: 4
                width: parent.width - 8
                height: 1
                color: Theme.fieldBorder
            }

            NoteRow {
                width: parent.width
                type: noteEntry.type
                date: noteEntry.date
                score: noteEntry.score
            }
        }
    }
}
