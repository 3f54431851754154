import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// A decision button of an authorization card with its icon before the label: filled in the
// primary colour, or outlined. The style's own button draws neither, so both are drawn here.
// While its decision is on its way, a spinner stands in for the icon.
Button {
    id: button

    property string iconName
    property bool filled: true
    property bool busy: false

    // The label is drawn by the content item; the reader asks the button itself.
    Accessible.name: button.text

    readonly property color labelColor: filled ? "white" : Theme.scheme.primary

    implicitHeight: 44
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    leftPadding: Theme.spacing2XL
    rightPadding: Theme.spacing3XL
    Material.elevation: 0
    font.family: Theme.fontFamily
    font.pixelSize: 14
    font.weight: Font.DemiBold
    // The style writes button labels in capitals; these stand as they are written.
    font.capitalization: Font.MixedCase

    background: Rectangle {
        radius: height / 2
        color: button.filled ? Theme.scheme.primary : "transparent"
        border.width: button.filled ? 0 : 1
        border.color: Theme.scheme.outline
        opacity: button.enabled ? 1 : 0.38

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.filled ? "white" : Theme.scheme.primary
            opacity: button.down ? 0.16 : button.hovered ? 0.08 : 0
        }
    }

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: content.implicitWidth
        implicitHeight: 24

        Row {
            id: content
            anchors.centerIn: parent
            spacing: Theme.spacingS

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: !button.busy
                name: button.iconName
                size: 18
                color: button.labelColor
            }

            CircularProgress {
                objectName: "decisionSpinner"
                anchors.verticalCenter: parent.verticalCenter
                visible: button.busy
                width: 18
                height: 18
                strokeWidth: 2
                color: button.labelColor
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.labelColor
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
    }
}
