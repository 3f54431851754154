import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// Puts a pupil on a line with a pickup and a drop-off stop among that line's own stops. Opened
// through Dialogs: "Enregistrer" closes with {student_id, route_id, pickup_stop_id,
// dropoff_stop_id}, null where nothing is chosen.
ColumnLayout {
    id: dialog
    objectName: "transportAssignmentDialog"

    property TransportDialogDraft draft: null
    property var students: []
    property var routes: []
    // [{id, stops: [{id, label}]}] of the lines.
    property var routeStops: []

    property var studentId: null
    property var routeId: null
    property var pickupId: null
    property var dropoffId: null

    readonly property var lineStops: {
        for (var i = 0; i < routeStops.length; ++i) {
            if (routeId !== null && routeStops[i].id === routeId)
                return routeStops[i].stops
        }
        return null
    }

    spacing: Theme.spacing2XL
    implicitWidth: 460

    TransportDialogTitle { text: "Affecter un élève" }

    AssistedLookupField {
        objectName: "assignmentStudent"
        Layout.fillWidth: true
        label: "Élève *"
        hint: "Saisissez un nom pour rechercher"
        options: dialog.students
        optionLabel: option => option.label
        onOptionSelected: option => dialog.studentId = option ? option.id : null
    }

    ModuleCreateChoice {
        objectName: "assignmentRoute"
        Layout.fillWidth: true
        label: "Ligne *"
        options: dialog.routes
        currentIndex: -1
        onActivated: index => {
            dialog.routeId = dialog.routes[index].id
            dialog.pickupId = null
            dialog.dropoffId = null
            pickup.currentIndex = -1
            dropoff.currentIndex = -1
        }
    }

    ModuleCreateChoice {
        id: pickup
        objectName: "assignmentPickup"
        Layout.fillWidth: true
        visible: dialog.lineStops !== null
        label: "Arrêt de montée *"
        options: dialog.lineStops || []
        currentIndex: -1
        onActivated: index => dialog.pickupId = dialog.lineStops[index].id
    }

    ModuleCreateChoice {
        id: dropoff
        objectName: "assignmentDropoff"
        Layout.fillWidth: true
        visible: dialog.lineStops !== null
        label: "Arrêt de descente *"
        options: dialog.lineStops || []
        currentIndex: -1
        onActivated: index => dialog.dropoffId = dialog.lineStops[index].id
    }

    TransportDialogActions {
        onSave: Dialogs.close({ student_id: dialog.studentId, route_id: dialog.routeId,
                                pickup_stop_id: dialog.pickupId, dropoff_stop_id: dialog.dropoffId })
    }
}
