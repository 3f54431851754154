import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One pupil's place on a line: the pupil, the line, and where the pupil gets on and off.
Rectangle {
    id: card
    objectName: "transportAssignmentCard"

    // One row of the state's `assignments`.
    property var assignment: ({})

    implicitHeight: row.implicitHeight + 24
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
            name: "route"
            color: Theme.scheme.primary
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "assignmentTitle"
                Layout.fillWidth: true
                text: card.assignment.title || ""
                elide: Text.ElideRight
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }

            Label {
                objectName: "assignmentRoute"
                Layout.fillWidth: true
                text: card.assignment.routeLine || ""
                elide: Text.ElideRight
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }

            Label {
                objectName: "assignmentStops"
                Layout.fillWidth: true
                text: card.assignment.stopsLine || ""
                elide: Text.ElideRight
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
            }
        }
    }
}
