import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One figure of the cash summary: a small pale label over the amount.
ColumnLayout {
    id: metric

    property string label
    property string amount
    property bool highlighted: false

    spacing: 4

    Label {
        Layout.fillWidth: true
        text: metric.label
        color: "#DCE4FF"
        font.family: Theme.fontFamily
        font.pixelSize: 12
        elide: Text.ElideRight
    }

    Label {
        objectName: "cashMetricAmount"
        Layout.fillWidth: true
        text: metric.amount
        color: metric.highlighted ? Theme.palette.accent : "white"
        font.family: Theme.fontFamily
        font.pixelSize: metric.highlighted ? 19 : 17
        font.weight: Font.ExtraBold
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
