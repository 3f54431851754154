import QtQuick
import Quillmar

// Three counters side by side; each tile enters 65 ms after the previous one.
Grid {
    id: grid

    property RowListModel counters: null
    // Width to height of a tile, from the width the grid is given.
    property real tileAspect: 1.45

    readonly property real tileWidth: Math.max(0, (width - 2 * spacing) / 3)

    columns: 3
    spacing: Theme.spacingM

    Repeater {
        model: grid.counters

        EntranceAnimation {
            id: tile

            required property int index
            required property string icon
            required property string value
            required property string label
            width: grid.tileWidth
            height: grid.tileWidth / grid.tileAspect
            delay: 65 * index

            Rectangle {
                objectName: "portalCounter"
                radius: 20
                color: "white"

                Column {
                    anchors.fill: parent
                    anchors.margins: Theme.spacingXL
                    spacing: Theme.spacingXS

                    MaterialIcon {
                        name: tile.icon
                        color: Theme.palette.primary
                    }

                    AnimatedValue {
                        objectName: "portalCounterValue"
                        value: tile.value
                        color: Theme.titleText
                        font.family: Theme.fontFamily
                        font.pixelSize: 20
                        font.weight: Font.Black
                    }

                    AppText {
                        objectName: "portalCounterLabel"
                        width: parent.width
                        text: tile.label
                        color: Theme.mutedText
                        textStyle: Theme.footnote
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
        }
    }
}
