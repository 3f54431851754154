import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// One admission request: the pupil, three lines of contact, class and follow-ups, and the menu
// of the actions, the same three whatever the request's status. While an action on the request
// is on its way, the menu waits for its answer behind a spinner.
Rectangle {
    id: admission
    objectName: "admissionCard"

    // An AdmissionCardRow of the state's `cards`.
    required property string title
    required property string subtitle
    property RowListModel actions   // AdmissionActionRow
    property bool busy: false
    signal actionChosen(string action)

    implicitHeight: row.implicitHeight + 24
    radius: 16
    color: "white"

    RowLayout {
        id: row

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.spacing2XL
        anchors.rightMargin: Theme.spacing2XS
        spacing: Theme.spacingL

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing2XS

            AppText {
                objectName: "admissionTitle"
                Layout.fillWidth: true
                text: admission.title
                color: Theme.titleText
                textStyle: Theme.cardTitle
                elide: Text.ElideRight
            }

            AppText {
                objectName: "admissionSubtitle"
                Layout.fillWidth: true
                text: admission.subtitle
                color: Theme.mutedText
                textStyle: Theme.caption
                lineHeight: 1.2
                wrapMode: Text.Wrap
            }
        }

        ToolButton {
            objectName: "admissionMenuButton"
            Accessible.name: "Actions de la demande"
            Layout.alignment: Qt.AlignVCenter
            enabled: !admission.busy
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24

                MaterialIcon {
                    anchors.centerIn: parent
                    visible: !admission.busy
                    name: "more_vert"
                    color: Theme.titleText
                }

                CircularProgress {
                    objectName: "admissionSpinner"
                    anchors.centerIn: parent
                    visible: admission.busy
                    width: 20
                    height: 20
                    strokeWidth: 2
                    color: Theme.palette.primary
                }
            }
            onClicked: menu.open()

            Menu {
                id: menu
                objectName: "admissionMenu"
                y: parent.height

                Repeater {
                    model: admission.actions

                    MenuItem {
                        required property string label
                        required property string actionKey

                        objectName: "admissionAction_" + actionKey
                        text: label
                        enabled: !admission.busy
                        onTriggered: admission.actionChosen(actionKey)
                    }
                }
            }
        }
    }
}
