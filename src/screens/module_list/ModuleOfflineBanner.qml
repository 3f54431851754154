import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// Says that the records on screen come from the local copy because the server was unreachable.
Rectangle {
    id: banner
    objectName: "moduleOfflineBanner"

    property string text

    implicitHeight: row.implicitHeight + 24
    radius: 14
    color: "#FFF4D6"

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        MaterialIcon {
            name: "cloud_off"
            size: 20
            color: "#8A5A00"
        }

        Label {
            Layout.fillWidth: true
            text: banner.text
            wrapMode: Text.WordWrap
            color: "#8A5A00"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.DemiBold
        }
    }
}
