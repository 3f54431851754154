import QtQuick
import QtQuick.Controls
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
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 16

        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 2
            name: "event"
            color: Theme.palette.primary
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "meetingTitle"
                Layout.fillWidth: true
                text: card.meeting.title || ""
                wrapMode: Text.Wrap
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
            }

            Label {
                objectName: "meetingSchedule"
                Layout.fillWidth: true
                text: card.meeting.schedule || ""
                elide: Text.ElideRight
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }

            Label {
                objectName: "meetingStudent"
                Layout.fillWidth: true
                text: card.meeting.student || ""
                elide: Text.ElideRight
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }

            Label {
                objectName: "meetingTeacher"
                Layout.fillWidth: true
                text: card.meeting.teacher || ""
                elide: Text.ElideRight
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }

        Label {
            objectName: "meetingStatus"
            Layout.maximumWidth: card.width / 3
            text: card.meeting.status || ""
            elide: Text.ElideRight
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }
}
