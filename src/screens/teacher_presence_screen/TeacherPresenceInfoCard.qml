import QtQuick
import QtQuick.Layouts
import Quillmar

// The summary banner: how many sessions still wait for their check-out, and whether sessions
// close by themselves at the end of their timetable slot.
Rectangle {
    id: card

    property string openText
    property bool autoClose: false
    property string autoCloseText

    objectName: "teacherPresenceInfoCard"
    implicitHeight: column.implicitHeight + 40
    radius: 20
    color: Theme.palette.primary

    ColumnLayout {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: Theme.spacingS

        AppText {
            Layout.fillWidth: true
            text: "Présence des enseignants"
            color: "white"
            textStyle: Theme.title
            font.weight: Font.ExtraBold
            wrapMode: Text.WordWrap
        }

        AppText {
            objectName: "teacherPresenceOpenText"
            Layout.fillWidth: true
            text: card.openText
            color: "white"
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS

            MaterialIcon {
                objectName: "teacherPresenceAutoCloseIcon"
                name: "schedule"
                iconStyle: card.autoClose ? "filled" : "outlined"
                size: 20
                color: "white"
            }

            AppText {
                objectName: "teacherPresenceAutoCloseText"
                Layout.fillWidth: true
                text: card.autoCloseText
                color: "white"
                wrapMode: Text.WordWrap
            }
        }
    }
}
