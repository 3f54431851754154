import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// One check-in: a green tick once closed, an amber play sign while open with its check-out.
Rectangle {
    id: card

    required property string title
    required property string entryText
    required property string statusText
    required property bool open
    property bool busy: false
    signal checkOut()

    readonly property color mark: open ? Theme.pendingMark : Theme.successMark

    objectName: "teacherPresenceAttendanceCard"
    implicitHeight: Math.max(row.implicitHeight, 72) + 24
    radius: 18
    color: "white"
    border.color: Theme.fieldBorder

    RowLayout {
        id: row
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingXL

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Qt.rgba(card.mark.r, card.mark.g, card.mark.b, 0.14)

            MaterialIcon {
                objectName: "teacherPresenceStatusMark"
                anchors.centerIn: parent
                name: card.open ? "play_arrow" : "check"
                size: 22
                color: card.mark
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "teacherPresenceAttendanceTitle"
                Layout.fillWidth: true
                text: card.title
                color: Theme.titleText
                textStyle: Theme.lead
                font.weight: Font.Bold
                elide: Text.ElideRight
            }

            AppText {
                objectName: "teacherPresenceEntryText"
                Layout.fillWidth: true
                text: card.entryText
                color: Theme.mutedText
                textStyle: Theme.caption
                elide: Text.ElideRight
            }

            AppText {
                objectName: "teacherPresenceStatusText"
                Layout.fillWidth: true
                text: card.statusText
                color: Theme.mutedText
                textStyle: Theme.caption
                elide: Text.ElideRight
            }
        }

        Button {
            objectName: "teacherPresenceCheckOutButton"
            visible: card.open
            text: "Clôturer"
            flat: true
            enabled: !card.busy
            Material.foreground: Theme.palette.primary
            onClicked: card.checkOut()
        }
    }
}
