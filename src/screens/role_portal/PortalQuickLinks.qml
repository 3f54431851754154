import QtQuick
import QtQuick.Controls
import Quillmar

// "Accès rapides": one chip per link of the role, wrapping to the next line.
Column {
    id: links

    property RowListModel model: null
    signal open(string moduleKey)

    spacing: Theme.spacingM

    component LinkChip: Control {
        id: chip

        property string label
        property string iconName
        signal clicked()

        implicitHeight: 36
        implicitWidth: chipRow.implicitWidth + 24
        hoverEnabled: true
        Accessible.role: Accessible.Button
        Accessible.name: label

        background: Rectangle {
            radius: 10
            color: chipMouse.containsMouse ? Theme.hoverFill : "white"
            border.width: 1
            border.color: Theme.fieldBorder
        }

        contentItem: Item { // qmllint disable deferred-property-id
            Row {
                id: chipRow

                anchors.centerIn: parent
                spacing: Theme.spacingXS

                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: chip.iconName
                    size: 18
                    color: Theme.palette.primary
                }

                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.label
                    color: Theme.titleText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    // Read out as the chip's own name.
                    Accessible.ignored: true
                }
            }
        }

        MouseArea {
            id: chipMouse

            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: chip.clicked()
        }
    }

    AppText {
        text: "Accès rapides"
        color: Theme.titleText
        textStyle: Theme.subtitle
    }

    Flow {
        width: links.width
        spacing: Theme.spacingS

        Repeater {
            model: links.model

            LinkChip {
                required label
                required property string icon
                required property string moduleKey
                objectName: "portalQuickLink"
                iconName: icon
                onClicked: links.open(moduleKey)
            }
        }
    }
}
