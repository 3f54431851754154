import QtQuick
import Quillmar

// One figure of the network's summary above its grey label.
Column {
    required property string label
    required property int value

    width: 90
    spacing: Theme.spacing3XS

    AppText {
        objectName: "transportCountValue"
        width: parent.width
        text: String(parent.value)
        color: Theme.titleText
        font.pixelSize: 24
        font.weight: Font.Black
    }

    AppText {
        width: parent.width
        text: parent.label
        wrapMode: Text.Wrap
        color: Theme.mutedText
        textStyle: Theme.caption
    }
}
