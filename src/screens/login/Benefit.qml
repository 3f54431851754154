import QtQuick
import Quillmar

Row {
    id: benefit

    property string text

    spacing: Theme.spacingM

    MaterialIcon {
        name: "check_circle"
        size: 20
        color: Theme.brandGold
    }

    AppText {
        width: benefit.width - 30
        text: benefit.text
        color: "white"
        textStyle: Theme.lead
        wrapMode: Text.WordWrap
    }
}
