import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// The theme's elevated button: the primary colour with a white label (and an optional trailing
// icon), flat, the full width it is given by 56, corners of 16. The Material style of this Qt
// draws its own grey, nearly square button, so the background is drawn here.
Button {
    id: button

    property string iconName: ""

    implicitHeight: Theme.buttonHeight
    // The style's button draws its background inside margins of its box; this one fills it.
    topInset: 0
    bottomInset: 0
    leftInset: 0
    rightInset: 0
    Material.elevation: 0
    font.family: Theme.fontFamily
    font.pixelSize: 16
    font.weight: Font.Bold
    // The style writes button labels in capitals; the system's texts stand as they are written.
    font.capitalization: Font.MixedCase
    // Named from the text it shows, whatever draws it: the label below is the content item's own
    // and not the style's, so nothing else would hand it to a screen reader.
    Accessible.role: Accessible.Button
    Accessible.name: button.text

    background: Rectangle {
        radius: Theme.buttonRadius
        color: Theme.scheme.primary
        opacity: button.enabled ? 1 : 0.38
        // The press ripple of the style is replaced by a light veil.
        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: "white"
            opacity: button.down ? 0.16 : button.hovered ? 0.08 : 0
        }
    }

    contentItem: Item { // qmllint disable deferred-property-id
        implicitWidth: label.implicitWidth
        implicitHeight: 24

        Row {
            anchors.centerIn: parent
            spacing: Theme.spacingS

            Text {
                id: label
                objectName: "elevatedButtonLabel"
                text: button.text
                font: button.font
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }

            MaterialIcon {
                visible: button.iconName !== ""
                name: button.iconName
                size: 20
                color: "white"
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }
}
