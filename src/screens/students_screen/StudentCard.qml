import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One pupil on a narrow window: initials, name, matricule and class, and for writers the
// registration button at the end.
Rectangle {
    id: card
    objectName: "studentCard"

    property string fullName
    property string initials
    property string details
    property bool canWrite: false
    signal register()

    readonly property color primary: Theme.palette.primary

    implicitWidth: 360
    implicitHeight: Math.max(72, row.implicitHeight + 24)
    radius: 16
    color: "white"

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.leftMargin: Theme.spacing2XL
        anchors.rightMargin: Theme.spacingS
        spacing: Theme.spacing2XL

        Rectangle {
            implicitWidth: 44
            implicitHeight: 44
            radius: 22
            color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.12)

            AppText {
                objectName: "studentCardInitials"
                anchors.centerIn: parent
                text: card.initials
                color: card.primary
                textStyle: Theme.lead
                font.weight: Font.Bold
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "studentCardName"
                Layout.fillWidth: true
                text: card.fullName
                color: Theme.titleText
                textStyle: Theme.lead
                font.weight: Font.Bold
                elide: Text.ElideRight
            }

            AppText {
                objectName: "studentCardDetails"
                Layout.fillWidth: true
                text: card.details
                color: Theme.mutedText
                textStyle: Theme.caption
                elide: Text.ElideRight
            }
        }

        ToolButton {
            objectName: "studentRegisterButton"
            visible: card.canWrite
            ToolTip.visible: hovered
            ToolTip.text: "Inscrire"
            // One such button per pupil: each says whom it registers.
            Accessible.name: ToolTip.text + " " + card.fullName
            contentItem: MaterialIcon { name: "how_to_reg"; iconStyle: "outlined"; color: card.primary }
            onClicked: card.register()
        }
    }
}
