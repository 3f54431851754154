import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// A filter or choice chip: a pill with a label, an optional leading icon, and a check mark when
// selected.
Control {
    id: chip

    property string text
    property bool selected: false
    property string icon
    signal clicked()

    implicitHeight: 32
    implicitWidth: row.implicitWidth + 24
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.checked: selected

    background: Rectangle {
        radius: 8
        color: chip.selected ? Theme.palette.container : (mouse.containsMouse ? Theme.hoverFill : "white")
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
                visible: chip.selected || chip.icon !== ""
                name: chip.selected ? "check" : chip.icon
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

    MouseArea {
        id: mouse

        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: chip.clicked()
    }

    Keys.onSpacePressed: chip.clicked()
}
