import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One trip as an expandable card: the line and direction, when, the bus, the driver and the
// status; opened, the operator's start or finish button and the passengers.
Rectangle {
    id: card
    objectName: "transportTripCard"

    // One row of the state's `trips`.
    property var trip: ({})
    property bool canOperate: false
    property bool busy: false
    property bool expanded: trip.expanded === true

    signal statusChange(string status)
    signal passengerAction(int passenger, string action)

    readonly property var passengers: trip.passengers || []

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
            Accessible.name: card.trip.title || ""
            Accessible.description: [card.trip.schedule, card.trip.details].filter(Boolean).join(", ")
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
                        name: card.trip.icon === "check" ? "check" : card.trip.icon === "bus" ? "directions_bus" : "schedule"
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
                        text: card.trip.title || ""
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
                        text: card.trip.schedule || ""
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
                        text: card.trip.details || ""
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
                visible: card.trip.action === "start"
                kind: "filled"
                text: "Démarrer"
                iconName: "play_arrow"
                enabled: !card.busy
                onClicked: card.statusChange("in_progress")
            }

            TransportButton {
                objectName: "tripFinishButton"
                Layout.alignment: Qt.AlignRight
                visible: card.trip.action === "finish"
                kind: "filled"
                text: "Terminer"
                iconName: "stop"
                enabled: !card.busy
                onClicked: card.statusChange("completed")
            }

            Repeater {
                model: card.expanded ? card.passengers : []

                TransportPassengerRow {
                    required property int index
                    required property var modelData

                    Layout.fillWidth: true
                    passenger: modelData
                    enabled: card.trip.operable === true && !card.busy
                    onAction: action => card.passengerAction(index, action)
                }
            }

            AppText {
                objectName: "tripNoPassenger"
                Layout.fillWidth: true
                visible: card.passengers.length === 0
                text: "Aucun passager visible."
                color: Theme.mutedText
            }
        }
    }
}
