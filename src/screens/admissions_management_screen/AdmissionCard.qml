import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// One admission request: the pupil, three lines of contact, class and follow-ups, and the menu
// of the actions, the same three whatever the request's status.
Rectangle {
    id: admission
    objectName: "admissionCard"

    property var card: ({})    // {index, title, subtitle}
    property var actions: []   // [{label, action}]
    signal actionChosen(string action)

    implicitHeight: row.implicitHeight + 24
    radius: 16
    color: "white"

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: 16
        anchors.rightMargin: 4
        spacing: 12

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4

            Label {
                objectName: "admissionTitle"
                Layout.fillWidth: true
                text: admission.card.title || ""
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
                elide: Text.ElideRight
            }

            Label {
                objectName: "admissionSubtitle"
                Layout.fillWidth: true
                text: admission.card.subtitle || ""
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 13
                lineHeight: 1.2
                wrapMode: Text.Wrap
            }
        }

        ToolButton {
            objectName: "admissionMenuButton"
            Layout.alignment: Qt.AlignVCenter
            contentItem: MaterialIcon {
                name: "more_vert"
                color: Theme.titleText
            }
            onClicked: menu.open()

            Menu {
                id: menu
                objectName: "admissionMenu"
                y: parent.height

                Repeater {
                    model: admission.actions

                    MenuItem {
                        required property var modelData

                        objectName: "admissionAction_" + modelData.action
                        text: modelData.label
                        onTriggered: admission.actionChosen(modelData.action)
                    }
                }
            }
        }
    }
}
