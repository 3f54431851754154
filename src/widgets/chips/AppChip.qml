import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// A filter or choice chip: a pill with a label, an optional leading icon, and a check mark when
// selected. A button that reads out as one that is on or off, pressed with the pointer, Space or
// Enter.
AbstractButton {
    id: chip

    property bool selected: false
    property string iconName

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checkable: true
    Accessible.checked: selected

    HoverHandler {
        cursorShape: Qt.PointingHandCursor
    }

    background: Rectangle {
        radius: 8
        color: chip.selected ? Theme.palette.container : (chip.hovered ? Theme.hoverFill : "white")
        border.width: chip.selected ? 0 : 1
        border.color: Theme.fieldBorder
    }

    contentItem: Item { // qmllint disable deferred-property-id
        Row {
            id: row

            anchors.centerIn: parent
            spacing: Theme.spacingXS

            MaterialIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: chip.selected || chip.iconName !== ""
                name: chip.selected ? "check" : chip.iconName
                size: 18
                color: chip.selected ? Theme.palette.onContainer : Theme.mutedText
            }

            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: chip.text
                font.weight: Font.Medium
                color: chip.selected ? Theme.palette.onContainer : Theme.titleText
                // Read out as the name of the chip it draws.
                Accessible.ignored: true
            }
        }
    }
}
