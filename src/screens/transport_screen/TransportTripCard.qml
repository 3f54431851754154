import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One trip as an expandable card: the line and direction, when, the bus, the driver and the
// status; opened, the operator's start or finish button and the passengers.
Rectangle {
    id: card
    objectName: "transportTripCard"

    // A TransportTripRow of the state's `trips`; `expanded` follows the header's clicks from there.
    required property string title
    required property string schedule
    required property string details
    required property string icon
    required property string action
    required property bool operable
    required property bool expanded
    required property RowListModel passengers
    property bool canOperate: false
    property bool busy: false

    signal statusChange(string status)
    signal passengerAction(int passenger, string action)

    implicitHeight: column.implicitHeight
    radius: 16
    color: "white"
    clip: true

    ColumnLayout {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        spacing: 0

        ItemDelegate {
            objectName: "tripHeader"
            Accessible.name: card.title
            Accessible.description: card.schedule !== "" && card.details !== "" ? card.schedule + ", " + card.details
                                                                                  : card.schedule + card.details
            Layout.fillWidth: true
            leftPadding: Theme.spacing2XL
            rightPadding: Theme.spacing2XL
            topPadding: Theme.spacingL
            bottomPadding: Theme.spacingL
            onClicked: card.expanded = !card.expanded

            contentItem: RowLayout {
                spacing: Theme.spacing2XL

                Rectangle {
                    Layout.alignment: Qt.AlignVCenter
                    implicitWidth: 40
                    implicitHeight: 40
                    radius: 20
                    color: Theme.scheme.primaryContainer

                    MaterialIcon {
                        objectName: "tripIcon"
                        anchors.centerIn: parent
                        name: card.icon === "check" ? "check" : card.icon === "bus" ? "directions_bus" : "schedule"
                        size: 22
                        color: Theme.scheme.onPrimaryContainer
                    }
                }

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: Theme.spacing3XS

                    AppText {
                        objectName: "tripTitle"
                        Layout.fillWidth: true
                        text: card.title
                        elide: Text.ElideRight
                        color: Theme.titleText
                        textStyle: Theme.cardTitle
                        font.weight: Font.DemiBold
                        // Read out as the name or description of the row it draws.
                        Accessible.ignored: true
                    }

                    Label {
                        objectName: "tripSchedule"
                        Layout.fillWidth: true
                        text: card.schedule
                        elide: Text.ElideRight
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        // Read out as the name or description of the row it draws.
                        Accessible.ignored: true
                    }

                    Label {
                        objectName: "tripDetails"
                        Layout.fillWidth: true
                        text: card.details
                        elide: Text.ElideRight
                        color: Theme.mutedText
                        font.family: Theme.fontFamily
                        font.pixelSize: 13
                        // Read out as the name or description of the row it draws.
                        Accessible.ignored: true
                    }
                }

                MaterialIcon {
                    name: card.expanded ? "expand_less" : "expand_more"
                    color: Theme.mutedText
                }
            }
        }

        ColumnLayout {
            objectName: "tripContent"
            Layout.fillWidth: true
            Layout.leftMargin: Theme.spacing2XL
            Layout.rightMargin: Theme.spacing2XL
            Layout.bottomMargin: Theme.spacingL
            visible: card.expanded
            spacing: Theme.spacingS

            TransportButton {
                objectName: "tripStartButton"
                Layout.alignment: Qt.AlignRight
                visible: card.action === "start"
                kind: "filled"
                text: "Démarrer"
                iconName: "play_arrow"
                enabled: !card.busy
                onClicked: card.statusChange("in_progress")
            }

            TransportButton {
                objectName: "tripFinishButton"
                Layout.alignment: Qt.AlignRight
                visible: card.action === "finish"
                kind: "filled"
                text: "Terminer"
                iconName: "stop"
                enabled: !card.busy
                onClicked: card.statusChange("completed")
            }

            Repeater {
                model: card.expanded ? card.passengers : null

                TransportPassengerRow {
                    required property int index

                    Layout.fillWidth: true
                    enabled: card.operable && !card.busy
                    onAction: action => card.passengerAction(index, action)
                }
            }

            AppText {
                objectName: "tripNoPassenger"
                Layout.fillWidth: true
                visible: card.passengers.count === 0
                text: "Aucun passager visible."
                color: Theme.mutedText
            }
        }
    }
}
