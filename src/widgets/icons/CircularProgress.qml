import QtQuick
import QtQuick.Shapes
import Quillmar

// An indeterminate circular progress indicator with a given stroke width.
Item {
    id: indicator

    property real strokeWidth: 4
    property color color: Theme.brandBlue
    property bool running: visible

    implicitWidth: 36
    implicitHeight: 36

    Shape {
        id: ring

        anchors.fill: parent
        layer.enabled: true
        layer.samples: 4

        ShapePath {
            strokeColor: indicator.color
            strokeWidth: indicator.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap

            PathAngleArc {
                centerX: ring.width / 2
                centerY: ring.height / 2
                radiusX: Math.max(0, (ring.width - indicator.strokeWidth) / 2)
                radiusY: Math.max(0, (ring.height - indicator.strokeWidth) / 2)
                startAngle: -90
                sweepAngle: 270
            }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1100
            loops: Animation.Infinite
            running: indicator.running
        }
    }
}
