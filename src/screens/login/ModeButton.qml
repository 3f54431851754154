import QtQuick
import QtQuick.Controls
import Quillmar

AbstractButton {
    id: button

    property string label
    property string iconName
    property bool selected: false

    implicitHeight: 46
    checkable: false
    Accessible.role: Accessible.Button
    Accessible.name: label
    Accessible.checkable: true
    Accessible.checked: selected

    background: Rectangle {
        radius: 14
        color: button.selected ? Theme.brandNavy : "transparent"

        Behavior on color {
            ColorAnimation { duration: 220; easing.type: Easing.OutCubic }
        }
    }

    contentItem: Item {
        Row {
            anchors.centerIn: parent
            spacing: Theme.spacingS

            MaterialIcon {
                name: button.iconName
                size: 18
                color: button.selected ? Theme.brandGold : Theme.mutedText
                anchors.verticalCenter: parent.verticalCenter
            }

            Text {
                text: button.label
                color: button.selected ? "white" : Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                font.weight: button.selected ? Font.ExtraBold : Font.DemiBold
                anchors.verticalCenter: parent.verticalCenter
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
    }
}
