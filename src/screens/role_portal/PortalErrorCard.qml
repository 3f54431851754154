import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A failed load: the message and a retry button on a pale red box.
Rectangle {
    id: card

    property string message
    signal retry()

    objectName: "portalErrorCard"
    implicitHeight: row.implicitHeight + 32
    radius: 18
    color: Theme.errorFill

    RowLayout {
        id: row

        x: 16
        y: 16
        width: parent.width - 32
        spacing: Theme.spacingL

        MaterialIcon {
            name: "error_outline"
            color: Theme.errorText
        }

        AppText {
            objectName: "portalErrorMessage"
            Layout.fillWidth: true
            text: card.message
            color: Theme.titleText
            wrapMode: Text.WordWrap
        }

        Button {
            objectName: "portalRetryButton"
            text: "Réessayer"
            flat: true
            onClicked: card.retry()
        }
    }
}
