import QtQuick
import QtQuick.Layouts
import Quillmar

// One pupil's place on a line: the pupil, the line, and where the pupil gets on and off.
Rectangle {
    id: card
    objectName: "transportAssignmentCard"

    // A TransportAssignmentRow of the state's `assignments`.
    required property string title
    required property string routeLine
    required property string stopsLine

    implicitHeight: row.implicitHeight + 24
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
            name: "route"
            color: Theme.scheme.primary
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "assignmentTitle"
                Layout.fillWidth: true
                text: card.title
                elide: Text.ElideRight
                color: Theme.titleText
                textStyle: Theme.cardTitle
                font.weight: Font.DemiBold
            }

            AppText {
                objectName: "assignmentRoute"
                Layout.fillWidth: true
                text: card.routeLine
                elide: Text.ElideRight
                color: Theme.mutedText
                textStyle: Theme.caption
            }

            AppText {
                objectName: "assignmentStops"
                Layout.fillWidth: true
                text: card.stopsLine
                elide: Text.ElideRight
                color: Theme.mutedText
                textStyle: Theme.caption
            }
        }
    }
}
