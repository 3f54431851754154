import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One module of the grid: its icon at the top, its title and subtitle at the bottom.
AbstractButton {
    id: tile
    objectName: "moduleTile"

    property string moduleKey
    property string title
    property string subtitle
    property string iconName
    property string iconStyle: "filled"

    readonly property color primary: Theme.palette.primary

    hoverEnabled: true
    padding: Theme.spacing2XL
    Accessible.name: title

    background: Rectangle {
        radius: 20
        color: "white"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: tile.primary
            opacity: tile.pressed ? 0.10 : (tile.hovered ? 0.04 : 0)
        }
    }

    contentItem: ColumnLayout {
        spacing: Theme.spacing2XS

        MaterialIcon {
            name: tile.iconName
            iconStyle: tile.iconStyle
            size: 30
            color: tile.primary
        }

        Item {
            Layout.fillHeight: true
        }

        Text {
            objectName: "tileTitle"
            Layout.fillWidth: true
            text: tile.title
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.ExtraBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            // Read out as the tile's own name.
            Accessible.ignored: true
        }

        ScreenText {
            Layout.fillWidth: true
            text: tile.subtitle
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: 12
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
    }
}
