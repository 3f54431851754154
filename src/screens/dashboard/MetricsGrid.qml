import QtQuick
import Quillmar

// The first three dashboard figures; as tall as its content. A card stays while its figure's
// value changes, so that the new value switches in its card (and the card does not enter again).
Item {
    id: grid
    objectName: "metricsGrid"

    property RowListModel metrics: null
    property bool wide: false
    property int columns: 2

    readonly property real spacing: wide ? 16 : 12
    readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
    readonly property real cellHeight: cellWidth / (wide ? 2.15 : 1.32)
    readonly property int rows: Math.ceil((metrics ? metrics.count : 0) / columns)

    implicitHeight: rows > 0 ? rows * cellHeight + (rows - 1) * spacing : 0

    Repeater {
        model: grid.metrics

        EntranceAnimation {
            id: cell
            required property string metricKey
            required property string label
            required property string value
            required property string icon
            required property int index
            delay: 65 * index
            x: (index % grid.columns) * (grid.cellWidth + grid.spacing)
            y: Math.floor(index / grid.columns) * (grid.cellHeight + grid.spacing)
            width: grid.cellWidth
            height: grid.cellHeight

            StatCard {
                objectName: "statCard_" + cell.metricKey
                label: cell.label
                value: cell.value
                iconName: cell.icon
            }
        }
    }
}
