import QtQuick
import QtQuick.Layouts
import Quillmar

// One passenger of a trip: the pupil, the stops and the presence, a coloured dot, and while the
// row is enabled the check-in buttons its presence allows. A disabled row shows no buttons.
ColumnLayout {
    id: row
    objectName: "transportPassengerRow"

    // A TransportPassengerRow of a trip's passengers.
    required property string name
    required property string details
    required property string status
    required property RowListModel buttons

    signal action(string action)

    readonly property color dotColor: status === "boarded" ? "#2196F3"
                                      : status === "alighted" ? Theme.positiveMark
                                      : status === "absent" ? Theme.scheme.error : Theme.mutedText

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
                text: row.name
                elide: Text.ElideRight
                color: Theme.titleText
                textStyle: Theme.lead
                font.weight: Font.Bold
            }

            AppText {
                objectName: "passengerDetails"
                Layout.fillWidth: true
                text: row.details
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
            model: row.enabled ? row.buttons : null

            TransportButton {
                required property string label
                required property string actionKey
                required property bool tonal
                required property string buttonIcon

                objectName: "passengerButton_" + actionKey
                kind: tonal ? "tonal" : "text"
                text: label
                iconName: buttonIcon
                onClicked: row.action(actionKey)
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
