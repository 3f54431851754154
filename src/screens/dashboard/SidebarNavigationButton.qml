import QtQuick
import QtQuick.Controls
import Quillmar

AbstractButton {
    id: button

    property string label
    property string iconName
    property bool selected: false

    implicitHeight: 46
    Accessible.name: label

    background: Rectangle {
        radius: 14
        color: button.selected ? Qt.rgba(Theme.scheme.primary.r, Theme.scheme.primary.g, Theme.scheme.primary.b, 0.28)
                               : "transparent"

        Behavior on color {
            ColorAnimation { duration: 200 }
        }
    }

    contentItem: Row {
        leftPadding: Theme.spacingL
        spacing: Theme.spacingL

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: button.iconName
            iconStyle: button.selected ? "filled" : "outlined"
            size: 22
            color: button.selected ? "white" : Theme.sidebarIcon
        }

        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: button.label
            color: button.selected ? "white" : Theme.sidebarText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: button.selected ? Font.ExtraBold : Font.DemiBold
            // Read out as the name of the button it draws.
            Accessible.ignored: true
        }
    }
}
