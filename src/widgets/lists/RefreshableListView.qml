import QtQuick
import QtQuick.Controls
import Quillmar

// A list that reloads when pulled down past its top, even when its content is shorter than the
// view. `onRefresh` returns what the reload is (a QmlTask or a Promise); the indicator stays until
// it ends, however it ends, and a pull during a reload starts nothing.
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
    // A header that grows (the form that replaces a spinner once loaded) moves the list's origin
    // up while its position stays: a list that was at its top would open scrolled, its first
    // field under the app bar. At the top it stays at the top.
    property bool m_atTop: true
    // The position the list last told. Sent elsewhere by code, over rows of different heights, it
    // measures the rows it reaches, and moves its origin, before it tells its new position: an
    // origin that moves under a position not yet told is no header growing above the top.
    property real m_toldY: 0

    onContentYChanged: {
        m_toldY = contentY
        m_atTop = contentY <= originY + 1
    }
    onOriginYChanged: {
        if (m_atTop && !moving && !dragging && contentY === m_toldY)
            contentY = originY
    }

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
        // A handler that throws, or a reload that fails, must not leave the indicator spinning
        // and every later pull ignored.
        var pending = null
        try {
            pending = typeof handler === "function" ? handler() : null
            if (pending && typeof pending.then === "function") {
                if (typeof pending.catch === "function")
                    pending.then(done, done)
                else
                    pending.then(done)
                return
            }
        } catch (error) {
            console.warn(refreshLog, error)
        }
        done()
    }

    // Silent unless a developer turns it on (QT_LOGGING_RULES="quillmar.lists.warning=true").
    LoggingCategory {
        id: refreshLog
        name: "quillmar.lists"
        defaultLogLevel: LoggingCategory.Critical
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
