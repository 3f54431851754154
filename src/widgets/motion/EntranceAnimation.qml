import QtQuick
import Quillmar

// Shows its child fading in and sliding into place once, after `delay`: the child starts
// transparent and displaced by `offset` (a fraction of its own size). With animations turned off
// on the platform it is in place at once, and so it is when `alreadyPlayed` says that the
// entrance has run before for what the child shows (a list's card made again for a kept record).
// Later changes of the parameters restart nothing.
// The child fills this item, whose implicit size is the child's.
Item {
    id: entrance

    default property Item child
    property int delay: 0
    property int duration: 520
    property point offset: Qt.point(0, 0.055)
    property bool alreadyPlayed: false
    // Set once, when the entrance has been scheduled (or completed at once).
    readonly property bool started: m_started
    readonly property bool running: controller.running
    // 0: hidden and displaced, 1: visible in place (already eased).
    readonly property real progress: m_progress

    // Told once, when the entrance has been scheduled or shown at once.
    signal begun()

    property bool m_started: false
    property real m_progress: 0

    implicitWidth: child ? child.implicitWidth : 0
    implicitHeight: child ? child.implicitHeight : 0

    onChildChanged: {
        if (child) {
            child.parent = holder
            child.anchors.fill = holder
        }
    }

    Item {
        id: holder

        width: entrance.width
        height: entrance.height
        opacity: entrance.m_progress
        transform: Translate {
            x: entrance.offset.x * holder.width * (1 - entrance.m_progress)
            y: entrance.offset.y * holder.height * (1 - entrance.m_progress)
        }
    }

    NumberAnimation {
        id: controller

        target: entrance
        property: "m_progress"
        from: 0
        to: 1
        easing.type: Easing.OutCubic
    }

    Timer {
        id: delayTimer

        repeat: false
        // Only a view still in a window starts: a removed entrance stays hidden.
        onTriggered: {
            if (entrance.parent && entrance.Window.window)
                controller.start()
        }
    }

    Component.onCompleted: {
        m_started = true
        if (AppMotion.disabled || alreadyPlayed) {
            m_progress = 1
        } else {
            controller.duration = duration
            delayTimer.interval = Math.max(delay, 0)
            delayTimer.start()
        }
        begun()
    }
}
