import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A first load that failed: an error icon, the message centred and a button that loads again.
Item {
    id: errorState

    property string message
    signal retry()

    objectName: "teacherPresenceErrorState"

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        spacing: Theme.spacingXL

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 44
            color: Theme.scheme.error
        }

        AppText {
            objectName: "teacherPresenceErrorMessage"
            Layout.fillWidth: true
            text: errorState.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Theme.titleText
            textStyle: Theme.lead
        }

        Button {
            objectName: "teacherPresenceRetryButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Réessayer"
            highlighted: true
            Material.accent: Theme.palette.primary
            onClicked: errorState.retry()
        }
    }
}
