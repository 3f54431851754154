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
    color: "#FFE9E7"

    RowLayout {
        id: row

        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12

        MaterialIcon {
            name: "error_outline"
            color: "#B42318"
        }

        ScreenText {
            objectName: "portalErrorMessage"
            Layout.fillWidth: true
            text: card.message
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 14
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
