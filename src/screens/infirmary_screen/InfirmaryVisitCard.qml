import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One visit: who and why, then when, the care given and the incident when there was one.
Rectangle {
    id: card
    objectName: "infirmaryVisitCard"

    property string title
    property string subtitle
    // Care or incident add a third line to the row.
    property bool threeLines: false

    implicitWidth: 360
    implicitHeight: Math.max(card.threeLines ? 96 : 72, row.implicitHeight + 24)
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
            name: "medical_services"
            color: Theme.palette.primary
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Label {
                objectName: "infirmaryVisitTitle"
                Layout.fillWidth: true
                text: card.title
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
                wrapMode: Text.Wrap
            }

            Label {
                objectName: "infirmaryVisitSubtitle"
                Layout.fillWidth: true
                text: card.subtitle
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
            }
        }
    }
}
