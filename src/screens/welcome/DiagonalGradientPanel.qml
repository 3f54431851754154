import QtQuick
import Qt5Compat.GraphicalEffects

// A rounded panel whose colour runs from its top-left to its bottom-right corner.
Item {
    id: panel

    property color startColor
    property color endColor
    property real radius: 0

    LinearGradient {
        anchors.fill: parent
        start: Qt.point(0, 0)
        end: Qt.point(panel.width, panel.height)
        source: Rectangle {
            width: panel.width
            height: panel.height
            radius: panel.radius
        }
        gradient: Gradient {
            GradientStop { position: 0; color: panel.startColor }
            GradientStop { position: 1; color: panel.endColor }
        }
    }
}
