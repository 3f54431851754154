import QtQuick
import QtQuick.Controls
import Quillmar

// A frame around the control that has the keyboard focus, however the control draws itself, so a
// keyboard user always sees where the next key goes. Shown for focus that the keyboard moved (the
// controls' visual focus); a text field shows its own focused border and caret instead. Drawn
// above the window's content, or inside the dialog or menu that holds the control.
Item {
    id: ring

    // The window's content, where the frame lies outside dialogs.
    required property Item content

    readonly property Item target: Window.activeFocusItem
    readonly property bool shown: target !== null && ring.marks(target)

    function marks(item: Item): bool {
        if (item instanceof TextInput || item instanceof TextEdit)
            return false
        const control = item as Control
        return control ? control.visualFocus : item.activeFocusOnTab
    }

    // The popup frame the item lies in, else the window's content.
    function layerOf(item: Item): Item {
        for (let outer = item; outer; outer = outer.parent) {
            if (outer.parent === Overlay.overlay)
                return outer
        }
        return ring.content
    }

    function place() {
        if (ring.target === null || !ring.marks(ring.target))
            return
        frame.parent = ring.layerOf(ring.target)
        const corner = ring.target.mapToItem(frame.parent, 0, 0)
        frame.x = corner.x - frame.border.width - 1
        frame.y = corner.y - frame.border.width - 1
        frame.width = ring.target.width + 2 * (frame.border.width + 1)
        frame.height = ring.target.height + 2 * (frame.border.width + 1)
    }

    Component.onCompleted: frame.parent = ring.content
    onTargetChanged: place()
    onShownChanged: place()

    // Whatever moves the control (a scroll, a slide, a layout) draws a new frame first.
    Connections {
        target: ring.Window.window
        enabled: ring.shown
        function onAfterAnimating() { ring.place() }
    }

    Rectangle {
        id: frame
        objectName: "focusRing"

        z: 1000000
        visible: ring.shown
        radius: 10
        color: "transparent"
        border.width: 3
        border.color: Theme.palette.primary

        // A white edge inside keeps the frame apart from a control of the same colour.
        Rectangle {
            anchors.fill: parent
            anchors.margins: parent.border.width
            radius: parent.radius - parent.border.width
            color: "transparent"
            border.width: 1
            border.color: "white"
        }
    }
}
