import QtQuick
import QtQuick.Layouts
import Quillmar

// One meeting as a three-line entry: the event icon, the subject over when and how long, the
// pupil and the teacher, and the server's status at the end.
Rectangle {
    id: card
    objectName: "parentTeacherMeetingCard"

    // One row of the state's `meetings`.
    property var meeting: ({})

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
                text: card.meeting.title || ""
                wrapMode: Text.Wrap
                color: Theme.titleText
                textStyle: Theme.cardTitle
            }

            AppText {
                objectName: "meetingSchedule"
                Layout.fillWidth: true
                text: card.meeting.schedule || ""
                elide: Text.ElideRight
                color: Theme.mutedText
                textStyle: Theme.caption
            }

            AppText {
                objectName: "meetingStudent"
                Layout.fillWidth: true
                text: card.meeting.student || ""
                elide: Text.ElideRight
                color: Theme.mutedText
                textStyle: Theme.caption
            }

            AppText {
                objectName: "meetingTeacher"
                Layout.fillWidth: true
                text: card.meeting.teacher || ""
                elide: Text.ElideRight
                color: Theme.mutedText
                textStyle: Theme.caption
            }
        }

        AppText {
            objectName: "meetingStatus"
            Layout.maximumWidth: card.width / 3
            text: card.meeting.status || ""
            elide: Text.ElideRight
            color: Theme.titleText
            textStyle: Theme.caption
            font.weight: Font.DemiBold
        }
    }
}
