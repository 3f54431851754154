import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// The transport page's buttons with a leading icon, in four weights: "filled" in the primary
// colour, "tonal" on its container colour, "outlined", or a bare "text" button. The style's own
// button draws none of them with an icon, so each is drawn here.
Button {
    id: button

    property string iconName
    property string kind: "filled"

    // The label is drawn by the content item; the reader asks the button itself.
    Accessible.name: button.text

    readonly property color ink: kind === "filled" ? Theme.scheme.onPrimary
                                 : kind === "tonal" ? Theme.scheme.onSecondaryContainer : Theme.scheme.primary

    implicitHeight: 40
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    leftPadding: kind === "text" ? 12 : 16
    rightPadding: kind === "text" ? 12 : 20
    Material.elevation: 0
    font.family: Theme.fontFamily
    font.pixelSize: 14
    font.weight: Font.DemiBold
    // The style writes button labels in capitals; these stand as they are written.
    font.capitalization: Font.MixedCase

    background: Rectangle {
        radius: height / 2
        color: button.kind === "filled" ? Theme.scheme.primary
               : button.kind === "tonal" ? Theme.scheme.secondaryContainer : "transparent"
        border.width: button.kind === "outlined" ? 1 : 0
        border.color: Theme.scheme.outline
        opacity: button.enabled ? 1 : 0.38

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: button.ink
            opacity: button.down ? 0.14 : button.hovered ? 0.07 : 0
        }
    }

    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: 24
        opacity: button.enabled ? 1 : 0.5

        Row {
            anchors.centerIn: parent
            spacing: Theme.spacingS

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                size: 18
                color: button.ink
            }

            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.ink
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
    }
}
