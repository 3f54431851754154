import QtQuick
import Quillmar

// One pupil: a header with the name and the count of subjects and notes, then the subjects.
Column {
    id: studentBlock

    // A NotesReport.StudentRow.
    required property string name
    required property string summary
    required property RowListModel subjects

    spacing: Theme.spacingL

    Rectangle {
        objectName: "studentNotesHeader"
        width: studentBlock.width
        height: 72
        radius: 20
        color: Theme.palette.deep

        Rectangle {
            id: avatar

            anchors.left: parent.left
            anchors.leftMargin: Theme.spacing2XL
            anchors.verticalCenter: parent.verticalCenter
            width: 42
            height: 42
            radius: 21
            color: Theme.palette.accent

            MaterialIcon {
                anchors.centerIn: parent
                name: "school"
                size: 22
                color: "white"
            }
        }

        Column {
            anchors.left: avatar.right
            anchors.leftMargin: Theme.spacingXL
            anchors.right: parent.right
            anchors.rightMargin: Theme.spacing2XL
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3

            AppText {
                objectName: "studentNotesName"
                width: parent.width
                text: studentBlock.name
                color: "white"
                elide: Text.ElideRight
                textStyle: Theme.subtitle
            }

            AppText {
                objectName: "studentNotesSummary"
                width: parent.width
                text: studentBlock.summary
                color: Theme.palette.light
                elide: Text.ElideRight
                textStyle: Theme.caption
            }
        }
    }

    NotesBySubject {
        width: studentBlock.width
        subjects: studentBlock.subjects
    }
}
