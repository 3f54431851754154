import QtQuick
import QtQuick.Controls
import Quillmar

// Draws the window's snack bar at the bottom centre, above the pages and above any dialog or
// sheet, and lets clicks through everywhere else. A screen reader speaks every message: the bar is
// a notification named by its text.
Item {
    id: host

    // The message shown: the window's snack bar's, set as it changes (a binding could show the
    // bar before follow() learns whether it was already shown).
    property string text

    z: 1000

    // A message replacing one still on screen (or the same one raised again) is told anew; a bar
    // that comes into view is told by the toolkit itself.
    function follow(message: string) {
        const shown = bar.visible
        host.text = message
        if (shown && message !== "")
            ScreenReader.announce(bar)
    }

    SnackBars.onCurrentChanged: host.follow(SnackBars.current)
    Component.onCompleted: host.follow(SnackBars.current)

    // Dialogs and sheets live in the window's overlay, over the pages and under their modal
    // shade: a message raised while one is open (a refused save, "Lien copié.") has to sit in the
    // overlay too, above them, or it is dimmed and hidden behind the very dialog it speaks of.
    Item {
        id: layer
        objectName: "snackBarLayer"

        // Follows the host's window: none until the host is shown in one.
        parent: host.Overlay.overlay
        width: parent ? parent.width : 0
        height: parent ? parent.height : 0
        z: 1000

        Rectangle {
            id: bar
            objectName: "snackBar"

            anchors.horizontalCenter: parent.horizontalCenter
            anchors.bottom: parent.bottom
            anchors.bottomMargin: Theme.spacing2XL
            width: Math.min(layer.width - 32, Math.max(344, label.implicitWidth + 32))
            height: label.implicitHeight + 28
            radius: 4
            color: "#323232"
            visible: opacity > 0
            opacity: host.text !== "" ? 1 : 0
            Accessible.role: Accessible.Notification
            Accessible.name: host.text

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
                // Read out as the name of the notice it draws.
                Accessible.ignored: true
            }

            MouseArea {
                anchors.fill: parent
                onClicked: SnackBars.dismiss()
            }
        }
    }
}
