import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A failed load: the message and a button that loads again.
Rectangle {
    id: card
    objectName: "moduleErrorCard"

    property string message
    signal retry()

    implicitHeight: column.implicitHeight + 40
    radius: 18
    color: "white"
    border.color: Theme.fieldBorder

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: Theme.spacing3XL
        spacing: Theme.spacingL

        MaterialIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "error_outline"
            size: 36
            color: Theme.errorText
        }

        AppText {
            objectName: "moduleErrorMessage"
            Layout.fillWidth: true
            text: card.message
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: Theme.titleText
            textStyle: Theme.lead
        }

        Button {
            objectName: "moduleRetryButton"
            Layout.alignment: Qt.AlignHCenter
            text: "Réessayer"
            flat: false
            Material.elevation: 0
            Material.background: Theme.palette.container
            Material.foreground: Theme.palette.onContainer
            onClicked: card.retry()
        }
    }
}
