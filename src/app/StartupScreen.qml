import QtQuick
import QtQuick.Controls

// The home while the stored session is being restored: nothing but a progress indicator.
Item {
    objectName: "startupScreen"

    BusyIndicator {
        objectName: "startupProgress"
        anchors.centerIn: parent
        running: true
    }
}
