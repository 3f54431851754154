import QtQuick
import Quillmar

// The body of a list or form page: full width in a window narrower than 900, otherwise centred
// on the page background, at most `maxWidth` wide, with margins 28/22/28/0.
Item {
    id: body

    default property Item child
    property real maxWidth: 1320
    readonly property bool wide: Breakpoints.reached(Window.width, 900)

    onChildChanged: {
        if (child)
            child.parent = box
    }

    Rectangle {
        anchors.fill: parent
        visible: body.wide
        color: Theme.pageBackground
    }

    Item {
        id: box

        objectName: "pageBodyBox"
        width: body.wide ? Math.min(body.width, body.maxWidth) : body.width
        height: body.height
        x: (body.width - width) / 2
    }

    // The child's geometry follows the layout, whatever it was given before.
    Binding { target: body.child; property: "x"; value: body.wide ? 28 : 0; when: body.child !== null }
    Binding { target: body.child; property: "y"; value: body.wide ? 22 : 0; when: body.child !== null }
    Binding { target: body.child; property: "width"; value: box.width - (body.wide ? 56 : 0); when: body.child !== null }
    Binding { target: body.child; property: "height"; value: box.height - (body.wide ? 22 : 0); when: body.child !== null }
}
