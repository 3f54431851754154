import QtQuick
import Quillmar

// Draws the window's snack bar at the bottom centre, above the pages, and lets clicks through
// everywhere else.
Item {
    id: host

    readonly property string text: SnackBars.current

    z: 1000

    Rectangle {
        id: bar
        objectName: "snackBar"

        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: Theme.spacing2XL
        width: Math.min(host.width - 32, Math.max(344, label.implicitWidth + 32))
        height: label.implicitHeight + 28
        radius: 4
        color: "#323232"
        visible: opacity > 0
        opacity: host.text !== "" ? 1 : 0

        Behavior on opacity {
            NumberAnimation { duration: 150 }
        }

        AppText {
            id: label
            objectName: "snackBarText"
            anchors.fill: parent
            anchors.margins: Theme.spacingXL
            anchors.leftMargin: Theme.spacing2XL
            anchors.rightMargin: Theme.spacing2XL
            verticalAlignment: Text.AlignVCenter
            wrapMode: Text.Wrap
            color: "white"
            text: host.text
        }

        MouseArea {
            anchors.fill: parent
            onClicked: SnackBars.dismiss()
        }
    }
}
