import QtQuick
import Quillmar

Rectangle {
    id: banner
    objectName: "errorBanner"

    property string message

    radius: 14
    color: Theme.errorFill
    implicitHeight: row.implicitHeight + 24

    Row {
        id: row
        x: 14
        y: 12
        width: banner.width - 28
        spacing: Theme.spacingM

        MaterialIcon {
            name: "error"
            size: 20
            color: Theme.errorText
        }

        AppText {
            objectName: "errorBannerText"
            width: row.width - 30
            text: banner.message
            color: Theme.errorText
            wrapMode: Text.WordWrap
        }
    }
}
