import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// Plans a trip: line, bus, driver, direction and moment (kept by the draft, changed through the
// date and time pickers). Opened through Dialogs: "Enregistrer" closes with {route_id,
// vehicle_id, driver_id, direction}, null where nothing is chosen.
ColumnLayout {
    id: dialog
    objectName: "transportTripDialog"

    property TransportDialogDraft draft: null
    property var routes: []
    property var vehicles: []
    property var drivers: []

    readonly property var directions: [
        { label: "Ramassage vers l’école", value: "pickup" },
        { label: "Retour depuis l’école", value: "dropoff" }
    ]

    function chosenId(list, index) {
        return index >= 0 && index < list.length ? list[index].id : null
    }

    spacing: Theme.spacing2XL

    TransportDialogTitle { text: "Planifier un trajet" }

    ModuleCreateChoice {
        id: route
        objectName: "tripRoute"
        Layout.fillWidth: true
        label: "Ligne *"
        options: dialog.routes
        currentIndex: -1
    }

    ModuleCreateChoice {
        id: vehicle
        objectName: "tripVehicle"
        Layout.fillWidth: true
        label: "Bus *"
        options: dialog.vehicles
        currentIndex: -1
    }

    ModuleCreateChoice {
        id: driver
        objectName: "tripDriver"
        Layout.fillWidth: true
        label: "Chauffeur *"
        options: dialog.drivers
        currentIndex: -1
    }

    ModuleCreateChoice {
        id: direction
        objectName: "tripDirection"
        Layout.fillWidth: true
        label: "Sens"
        options: dialog.directions
        currentIndex: 0
    }

    ItemDelegate {
        objectName: "tripScheduleRow"
        Accessible.name: "Date et heure"
        Accessible.description: dialog.draft ? dialog.draft.scheduleText : ""
        Layout.fillWidth: true
        leftPadding: 0
        rightPadding: 0
        onClicked: {
            if (dialog.draft)
                dialog.draft.pickSchedule()
        }

        contentItem: RowLayout {
            spacing: Theme.spacing2XL

            MaterialIcon {
                name: "event"
                color: Theme.palette.primary
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: Theme.spacing3XS

                Label {
                    Layout.fillWidth: true
                    text: "Date et heure"
                    color: Theme.titleText
                    font.pixelSize: 15
                    // Read out as the name or description of the row it draws.
                    Accessible.ignored: true
                }

                Label {
                    objectName: "tripScheduleText"
                    Layout.fillWidth: true
                    text: dialog.draft ? dialog.draft.scheduleText : ""
                    color: Theme.mutedText
                    font.pixelSize: 14
                    // Read out as the name or description of the row it draws.
                    Accessible.ignored: true
                }
            }
        }
    }

    TransportDialogActions {
        onSave: Dialogs.close({ route_id: dialog.chosenId(dialog.routes, route.currentIndex),
                                vehicle_id: dialog.chosenId(dialog.vehicles, vehicle.currentIndex),
                                driver_id: dialog.chosenId(dialog.drivers, driver.currentIndex),
                                direction: dialog.directions[Math.max(0, direction.currentIndex)].value })
    }
}
