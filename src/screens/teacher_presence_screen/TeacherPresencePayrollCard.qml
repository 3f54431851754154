import QtQuick
import QtQuick.Layouts
import Quillmar

// A part-time teacher's pay: hours of closed sessions and the amount they give.
Rectangle {
    id: card

    property string text

    objectName: "teacherPresencePayrollCard"
    implicitHeight: row.implicitHeight + 36
    radius: 20
    color: "#E8F6EE"

    RowLayout {
        id: row
        x: 18
        y: 18
        width: parent.width - 36
        spacing: Theme.spacingXL

        MaterialIcon {
            Layout.alignment: Qt.AlignTop
            name: "payments"
            iconStyle: "outlined"
            size: 26
            color: "#1E7A46"
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing2XS

            AppText {
                Layout.fillWidth: true
                text: "Vacataires : salaire calculé sur les séances clôturées"
                color: Theme.titleText
                textStyle: Theme.lead
                font.weight: Font.Bold
                wrapMode: Text.WordWrap
            }

            AppText {
                objectName: "teacherPresencePayrollText"
                Layout.fillWidth: true
                text: card.text
                color: Theme.mutedText
                wrapMode: Text.WordWrap
            }
        }
    }
}
