import QtQuick
import QtQuick.Controls
import Quillmar

// The home while the stored session is being restored: a progress indicator, and once a replay of
// changes kept offline has run for more than a moment, how far it has got.
Item {
    id: startup
    objectName: "startupScreen"

    property SessionController session
    readonly property string progress: session ? session.syncProgressText : ""
    property bool progressDue: false

    onProgressChanged: {
        if (progress === "") {
            progressDue = false
            progressDelay.stop()
        } else if (!progressDue && !progressDelay.running) {
            progressDelay.start()
        }
    }

    Timer {
        id: progressDelay
        interval: 400
        onTriggered: startup.progressDue = true
    }

    BusyIndicator {
        id: spinner
        objectName: "startupProgress"
        anchors.centerIn: parent
        running: true
        Accessible.name: progressText.visible ? progressText.text : "Chargement"
    }

    ScreenText {
        id: progressText
        objectName: "startupProgressText"
        anchors.top: spinner.bottom
        anchors.topMargin: 16
        anchors.horizontalCenter: parent.horizontalCenter
        visible: startup.progressDue && startup.progress !== ""
        text: startup.progress
        color: Theme.mutedText
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }
}
