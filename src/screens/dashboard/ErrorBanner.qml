import QtQuick
import Quillmar

Rectangle {
    id: banner
    objectName: "errorBanner"

    property string message

    radius: 14
    color: "#FFE9E7"
    implicitHeight: row.implicitHeight + 24

    Row {
        id: row
        x: 14
        y: 12
        width: banner.width - 28
        spacing: 10

        MaterialIcon {
            name: "error"
            size: 20
            color: "#B42318"
        }

        ScreenText {
            objectName: "errorBannerText"
            width: row.width - 30
            text: banner.message
            color: "#B42318"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }
    }
}
