import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A new line: its name, its code and its stops, in the order they are ticked (each ticked row
// shows its place). Opened through Dialogs: "Enregistrer" closes with {name, code}; the stops
// stay in the draft.
ColumnLayout {
    id: dialog
    objectName: "transportRouteDialog"

    property TransportDialogDraft draft: null
    // [{id, label}] of the configuration's stops, in its order.
    property var stops: []

    spacing: Theme.spacing2XL
    // Read by the dialog host: as wide as the window lets it be.
    readonly property bool fullWidth: true

    TransportDialogTitle { text: "Nouvelle ligne" }

    LabeledTextField {
        id: name
        objectName: "routeName"
        Layout.fillWidth: true
        label: "Nom *"
    }

    LabeledTextField {
        id: code
        objectName: "routeCode"
        Layout.fillWidth: true
        label: "Code *"
    }

    AppText {
        Layout.fillWidth: true
        text: "Sélectionnez les arrêts dans leur ordre :"
        wrapMode: Text.Wrap
        color: Theme.titleText
    }

    Repeater {
        model: dialog.stops

        RowLayout {
            required property var modelData
            readonly property int place: dialog.draft ? (dialog.draft.tickedStops, dialog.draft.placeOf(modelData.id)) : 0

            objectName: "routeStopRow"
            Layout.fillWidth: true
            spacing: Theme.spacingS

            CheckBox {
                objectName: "routeStopTick"
                Accessible.name: parent.modelData.label
                checked: parent.place > 0
                onClicked: {
                    if (dialog.draft)
                        dialog.draft.toggleStop(parent.modelData.id)
                }
            }

            AppText {
                objectName: "routeStopLabel"
                Layout.fillWidth: true
                text: parent.modelData.label
                elide: Text.ElideRight
                color: Theme.titleText
            }

            Rectangle {
                visible: parent.place > 0
                implicitWidth: 26
                implicitHeight: 26
                radius: 13
                color: Theme.scheme.primaryContainer

                AppText {
                    objectName: "routeStopPlace"
                    anchors.centerIn: parent
                    text: String(parent.parent.place) // qmllint disable type
                    color: Theme.scheme.onPrimaryContainer
                    textStyle: Theme.footnote
                    font.weight: Font.Bold
                }
            }
        }
    }

    TransportDialogActions {
        onSave: Dialogs.close({ name: name.text, code: code.text })
    }
}
