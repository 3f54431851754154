import QtQuick
import QtQuick.Controls
import Quillmar

// A list that reloads when pulled down past its top, even when its content is shorter than the
// view. `onRefresh` returns what the reload is (a QmlTask or a Promise); the indicator stays until
// it ends, and a pull during a reload starts nothing.
ListView {
    id: list

    property var onRefresh: null
    readonly property bool refreshing: m_refreshing
    property real pullThreshold: 64

    property bool m_refreshing: false
    // Shared with the pending callbacks so that a reload ending after the list is gone does nothing.
    property var m_alive: ({ value: true })

    flickableDirection: Flickable.VerticalFlick
    boundsBehavior: Flickable.DragOverBounds
    clip: true

    readonly property real m_pull: Math.max(0, originY - contentY)

    onDraggingChanged: {
        if (!dragging && m_pull >= pullThreshold)
            refresh()
    }

    Component.onDestruction: m_alive.value = false

    function refresh() {
        if (m_refreshing)
            return
        var alive = m_alive
        var handler = onRefresh
        m_refreshing = true
        var done = function () {
            if (alive.value)
                list.m_refreshing = false
        }
        var pending = typeof handler === "function" ? handler() : null
        if (pending && typeof pending.then === "function") {
            if (typeof pending.catch === "function")
                pending.then(done, done)
            else
                pending.then(done)
        } else {
            done()
        }
    }

    CircularProgress {
        objectName: "refreshIndicator"
        parent: list
        z: 10
        anchors.horizontalCenter: parent.horizontalCenter
        y: list.m_refreshing ? 16 : Math.min(list.m_pull, list.pullThreshold) - height
        width: 36
        height: 36
        strokeWidth: 2.5
        color: Theme.palette.primary
        visible: list.m_refreshing || list.m_pull > 0
        opacity: list.m_refreshing ? 1 : Math.min(1, list.m_pull / list.pullThreshold)
    }
}
