import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

Rectangle {
    id: banner
    objectName: "syncBanner"

    required property SessionController session
    property string text
    // A replay's progress is shown only once it has run for more than a moment, so that a short
    // one does not flash over the message.
    readonly property string progress: session.syncProgressText
    property bool progressDue: false

    signal synchronize()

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
        onTriggered: banner.progressDue = true
    }

    radius: 14
    color: Theme.warningFill
    implicitHeight: Math.max(56, label.implicitHeight + 24)

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: Theme.spacingXL
        anchors.rightMargin: Theme.spacingXS
        spacing: Theme.spacingM

        MaterialIcon {
            name: banner.session.offline ? "cloud_off" : "cloud_upload"
            size: 20
            color: Theme.warningText
        }

        AppText {
            id: label
            objectName: "syncBannerText"
            Layout.fillWidth: true
            text: banner.progressDue ? banner.progress : banner.text
            color: Theme.warningText
            wrapMode: Text.WordWrap
        }

        ToolButton {
            objectName: "syncBannerButton"
            enabled: !banner.session.syncing
            ToolTip.visible: hovered
            ToolTip.text: "Synchroniser"
            Accessible.name: "Synchroniser"
            onClicked: banner.synchronize()

            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24

                BusyIndicator {
                    objectName: "syncBannerBusy"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    visible: banner.session.syncing
                    running: visible
                }

                MaterialIcon {
                    anchors.centerIn: parent
                    visible: !banner.session.syncing
                    name: "sync"
                    color: Theme.warningText
                }
            }
        }
    }
}
