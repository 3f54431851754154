import QtQuick
import QtQuick.Controls
import Quillmar

// One figure of the network's summary above its grey label.
Column {
    property string label
    property int value

    width: 90
    spacing: 2

    Label {
        objectName: "transportCountValue"
        width: parent.width
        text: String(parent.value)
        color: Theme.titleText
        font.family: Theme.fontFamily
        font.pixelSize: 24
        font.weight: Font.Black
    }

    Label {
        width: parent.width
        text: parent.label
        wrapMode: Text.Wrap
        color: "#69738D"
        font.family: Theme.fontFamily
        font.pixelSize: 13
    }
}
