import QtQuick
import Quillmar

// The first three dashboard figures; as tall as its content.
Item {
    id: grid
    objectName: "metricsGrid"

    property var metrics: []
    property bool wide: false
    property int columns: 2

    readonly property real spacing: wide ? 16 : 12
    readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
    readonly property real cellHeight: cellWidth / (wide ? 2.15 : 1.32)
    readonly property int rows: Math.ceil(metrics.length / columns)

    implicitHeight: rows > 0 ? rows * cellHeight + (rows - 1) * spacing : 0

    Repeater {
        model: grid.metrics

        EntranceAnimation {
            required property var modelData
            required property int index
            delay: 65 * index
            x: (index % grid.columns) * (grid.cellWidth + grid.spacing)
            y: Math.floor(index / grid.columns) * (grid.cellHeight + grid.spacing)
            width: grid.cellWidth
            height: grid.cellHeight

            StatCard {
                objectName: "statCard_" + modelData.key
                label: modelData.label
                value: modelData.value
                iconName: modelData.icon
            }
        }
    }
}
