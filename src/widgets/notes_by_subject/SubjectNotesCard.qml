import QtQuick
import Quillmar

// One subject: a header with the count of notes and periods, then each period, divided.
Rectangle {
    id: subjectCard

    // A NotesReport.SubjectRow.
    required property string name
    required property string summary
    required property RowListModel periods

    implicitHeight: content.implicitHeight + 24
    radius: 20
    color: "white"
    border.width: 1
    border.color: Theme.fieldBorder

    Column {
        id: content

        x: 12
        y: 12
        width: subjectCard.width - 24
        spacing: Theme.spacingS

        Rectangle {
            objectName: "subjectNotesHeader"
            width: content.width
            height: 60
            radius: 14
            color: Theme.palette.soft

            Rectangle {
                id: tile

                anchors.left: parent.left
                anchors.leftMargin: Theme.spacingL
                anchors.verticalCenter: parent.verticalCenter
                width: 36
                height: 36
                radius: 10
                color: Theme.palette.primary

                MaterialIcon {
                    anchors.centerIn: parent
                    name: "menu_book"
                    size: 20
                    color: "white"
                }
            }

            Column {
                anchors.left: tile.right
                anchors.leftMargin: Theme.spacingL
                anchors.right: parent.right
                anchors.rightMargin: Theme.spacingL
                anchors.verticalCenter: parent.verticalCenter
                spacing: Theme.spacing3XS

                AppText {
                    objectName: "subjectNotesName"
                    width: parent.width
                    text: subjectCard.name
                    color: Theme.palette.deep
                    elide: Text.ElideRight
                    textStyle: Theme.lead
                    font.weight: Font.Bold
                }

                AppText {
                    objectName: "subjectNotesSummary"
                    width: parent.width
                    text: subjectCard.summary
                    color: Theme.mutedText
                    elide: Text.ElideRight
                    textStyle: Theme.footnote
                }
            }
        }

        Repeater {
            model: subjectCard.periods

            delegate: Column {
                id: periodEntry

                // A NotesReport.PeriodRow.
                required property int index
                required property string label
                required property int count
                required property RowListModel notes

                width: content.width
                spacing: Theme.spacingS

                Rectangle {
                    visible: periodEntry.index > 0
                    width: parent.width
                    height: 1
                    color: Theme.fieldBorder
                }

                PeriodNotesBlock {
                    width: parent.width
                    label: periodEntry.label
                    count: periodEntry.count
                    notes: periodEntry.notes
                }
            }
        }
    }
}
