import QtQuick
import Quillmar

// The first three dashboard figures; as tall as its content. The cards are kept while the
// figures change, so that a new value switches in its card (and the card does not enter again):
// a card is made only for a figure that was not shown, and dropped with its figure.
Item {
    id: grid
    objectName: "metricsGrid"

    property var metrics: []
    property bool wide: false
    property int columns: 2

    readonly property real spacing: wide ? 16 : 12
    readonly property real cellWidth: (width - (columns - 1) * spacing) / columns
    readonly property real cellHeight: cellWidth / (wide ? 2.15 : 1.32)
    readonly property int rows: Math.ceil(cards.count / columns)

    implicitHeight: rows > 0 ? rows * cellHeight + (rows - 1) * spacing : 0

    onMetricsChanged: sync()
    Component.onCompleted: sync()

    // Brings the model to the figures in their order, row by row: a figure already shown keeps
    // its row (moved up when figures before it went away), a new one gets a row of its own.
    function sync() {
        var wanted = grid.metrics || []
        for (var i = cards.count - 1; i >= 0; --i) {
            if (!wanted.some(function (metric) { return metric.key === cards.get(i).key }))
                cards.remove(i)
        }
        for (var at = 0; at < wanted.length; ++at) {
            var metric = wanted[at]
            var found = -1
            for (var j = at; j < cards.count; ++j) {
                if (cards.get(j).key === metric.key) {
                    found = j
                    break
                }
            }
            var row = { "key": metric.key, "label": metric.label, "value": metric.value, "icon": metric.icon }
            if (found < 0) {
                cards.insert(at, row)
                continue
            }
            if (found !== at)
                cards.move(found, at, 1)
            var kept = cards.get(at)
            if (kept.label !== row.label)
                cards.setProperty(at, "label", row.label)
            if (kept.value !== row.value)
                cards.setProperty(at, "value", row.value)
            if (kept.icon !== row.icon)
                cards.setProperty(at, "icon", row.icon)
        }
    }

    ListModel {
        id: cards
    }

    Repeater {
        model: cards

        EntranceAnimation {
            id: cell
            required property string key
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
                objectName: "statCard_" + cell.key
                label: cell.label
                value: cell.value
                iconName: cell.icon
            }
        }
    }
}
