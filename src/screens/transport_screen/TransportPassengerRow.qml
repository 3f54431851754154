import QtQuick
import QtQuick.Layouts
import Quillmar

// One passenger of a trip: the pupil, the stops and the presence, a coloured dot, and while the
// row is enabled the check-in buttons its presence allows. A disabled row shows no buttons.
ColumnLayout {
    id: row
    objectName: "transportPassengerRow"

    // One passenger of a row of the state's `trips`.
    property var passenger: ({})

    signal action(string action)

    readonly property color dotColor: passenger.status === "boarded" ? "#2196F3"
                                      : passenger.status === "alighted" ? Theme.positiveMark
                                      : passenger.status === "absent" ? Theme.scheme.error : Theme.mutedText

    spacing: Theme.spacingS

    RowLayout {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing2XS
        spacing: Theme.spacingL

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "passengerName"
                Layout.fillWidth: true
                text: row.passenger.name || ""
                elide: Text.ElideRight
                color: Theme.titleText
                textStyle: Theme.lead
                font.weight: Font.Bold
            }

            AppText {
                objectName: "passengerDetails"
                Layout.fillWidth: true
                text: row.passenger.details || ""
                wrapMode: Text.Wrap
                color: Theme.mutedText
                textStyle: Theme.caption
            }
        }

        Rectangle {
            objectName: "passengerDot"
            implicitWidth: 12
            implicitHeight: 12
            radius: 6
            color: row.dotColor
        }
    }

    Flow {
        Layout.fillWidth: true
        visible: row.enabled
        spacing: 7

        Repeater {
            model: row.enabled ? (row.passenger.buttons || []) : []

            TransportButton {
                required property var modelData

                objectName: "passengerButton_" + modelData.action
                kind: modelData.tonal ? "tonal" : "text"
                text: modelData.label
                iconName: modelData.icon
                onClicked: row.action(modelData.action)
            }
        }
    }

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: Theme.spacing2XS
        implicitHeight: 1
        color: Theme.scheme.outlineVariant
    }
}
