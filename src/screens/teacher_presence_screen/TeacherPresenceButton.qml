import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// A button with a leading icon: outlined in the primary colour, or filled with it.
Button {
    id: button

    property string iconName
    property bool filled: false
    readonly property color ink: filled ? Theme.onButton : Theme.palette.primary

    // The label is drawn by the content item; the reader asks the button itself.
    Accessible.name: button.text

    implicitHeight: 44
    opacity: enabled ? 1 : 0.45

    // No ids inside: the content item is built late, and an id would force it to be built at once.
    contentItem: Item {
        implicitWidth: children[0].implicitWidth
        implicitHeight: children[0].implicitHeight

        Row {
            anchors.centerIn: parent
            spacing: Theme.spacingS

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                iconStyle: "outlined"
                size: 18
                color: button.ink
            }

            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                color: button.ink
                textStyle: Theme.label
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
    }

    background: Rectangle {
        implicitHeight: 44
        radius: 22
        color: button.filled ? (button.down ? Theme.palette.deep : Theme.palette.primary)
                             : (button.down ? Qt.rgba(0, 0, 0, 0.06) : "transparent")
        border.width: button.filled ? 0 : 1
        border.color: Theme.fieldBorder
    }
}
