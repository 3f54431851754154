import QtQuick
import QtQuick.Layouts
import Quillmar

// One meeting as a three-line entry: the event icon, the subject over when and how long, the
// pupil and the teacher, and the server's status at the end.
Rectangle {
    id: card
    objectName: "parentTeacherMeetingCard"

    // A parent_teacher_meetings::Card of the state's `meetings`.
    required property string title
    required property string schedule
    required property string student
    required property string teacher
    required property string status

    implicitWidth: 360
    implicitHeight: Math.max(72, row.implicitHeight + 24)
    radius: 16
    color: "white"

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.spacing2XL
        anchors.rightMargin: Theme.spacing2XL
        spacing: Theme.spacing2XL

        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: Theme.spacing3XS
            name: "event"
            color: Theme.palette.primary
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "meetingTitle"
                Layout.fillWidth: true
                text: card.title
                wrapMode: Text.Wrap
                color: Theme.titleText
                textStyle: Theme.cardTitle
            }

            AppText {
                objectName: "meetingSchedule"
                Layout.fillWidth: true
                text: card.schedule
                elide: Text.ElideRight
                color: Theme.mutedText
                textStyle: Theme.caption
            }

            AppText {
                objectName: "meetingStudent"
                Layout.fillWidth: true
                text: card.student
                elide: Text.ElideRight
                color: Theme.mutedText
                textStyle: Theme.caption
            }

            AppText {
                objectName: "meetingTeacher"
                Layout.fillWidth: true
                text: card.teacher
                elide: Text.ElideRight
                color: Theme.mutedText
                textStyle: Theme.caption
            }
        }

        AppText {
            objectName: "meetingStatus"
            Layout.maximumWidth: card.width / 3
            text: card.status
            elide: Text.ElideRight
            color: Theme.titleText
            textStyle: Theme.caption
            font.weight: Font.DemiBold
        }
    }
}
