import QtQuick

// Two translucent circles behind the login page, cut by its corners.
Item {
    id: background

    property bool twoPanel: false

    clip: true

    Rectangle {
        width: 310
        height: 310
        radius: 155
        color: "#26F3B544"
        x: background.width - width / 2
        y: -height / 2
    }

    Rectangle {
        objectName: "loginBlueCircle"
        visible: !background.twoPanel
        width: 300
        height: 300
        radius: 150
        color: "#143157D5"
        x: -width / 2
        y: background.height - height / 2
    }
}
