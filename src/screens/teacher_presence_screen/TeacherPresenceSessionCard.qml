import QtQuick
import QtQuick.Layouts
import Quillmar

// One session planned today, with its two ways of checking in.
Rectangle {
    id: card

    required property string title
    required property string details
    property bool busy: false
    signal manual()
    signal scan()

    objectName: "teacherPresenceSessionCard"
    implicitHeight: column.implicitHeight + 36
    radius: 18
    color: "white"
    border.color: Theme.fieldBorder

    ColumnLayout {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: Theme.spacingXS

        AppText {
            objectName: "teacherPresenceSessionTitle"
            Layout.fillWidth: true
            text: card.title
            color: Theme.titleText
            textStyle: Theme.lead
            font.weight: Font.Bold
            wrapMode: Text.WordWrap
        }

        AppText {
            objectName: "teacherPresenceSessionDetails"
            Layout.fillWidth: true
            text: card.details
            color: Theme.mutedText
            textStyle: Theme.caption
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacingXS
            spacing: Theme.spacingM

            TeacherPresenceButton {
                objectName: "teacherPresenceScanButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Scanner"
                iconName: "qr_code_scanner"
                enabled: !card.busy
                onClicked: card.scan()
            }

            TeacherPresenceButton {
                objectName: "teacherPresenceManualButton"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: "Manuel"
                iconName: "login"
                filled: true
                enabled: !card.busy
                onClicked: card.manual()
            }
        }
    }
}
