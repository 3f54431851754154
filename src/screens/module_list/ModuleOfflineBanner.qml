import QtQuick
import QtQuick.Layouts
import Quillmar

// Says that the records on screen come from the local copy because the server was unreachable.
Rectangle {
    id: banner
    objectName: "moduleOfflineBanner"

    property string text

    implicitHeight: row.implicitHeight + 24
    radius: 14
    color: Theme.warningFill

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: Theme.spacingL
        spacing: Theme.spacingM

        MaterialIcon {
            name: "cloud_off"
            size: 20
            color: Theme.warningText
        }

        AppText {
            Layout.fillWidth: true
            text: banner.text
            wrapMode: Text.WordWrap
            color: Theme.warningText
            textStyle: Theme.label
        }
    }
}
