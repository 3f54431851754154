import QtQuick
import QtQuick.Layouts
import Quillmar

// One visit: who and why, then when, the care given and the incident when there was one.
Rectangle {
    id: card
    objectName: "infirmaryVisitCard"

    // An InfirmaryVisitRow of the state's `visits`.
    required property string title
    required property string subtitle
    // Care or incident add a third line to the row.
    required property bool threeLines

    implicitWidth: 360
    implicitHeight: Math.max(card.threeLines ? 96 : 72, row.implicitHeight + 24)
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
            name: "medical_services"
            color: Theme.palette.primary
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing2XS

            AppText {
                objectName: "infirmaryVisitTitle"
                Layout.fillWidth: true
                text: card.title
                color: Theme.titleText
                textStyle: Theme.cardTitle
                wrapMode: Text.Wrap
            }

            AppText {
                objectName: "infirmaryVisitSubtitle"
                Layout.fillWidth: true
                text: card.subtitle
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }
        }
    }
}
