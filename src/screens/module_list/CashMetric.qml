import QtQuick
import QtQuick.Layouts
import Quillmar

// One figure of the cash summary: a small pale label over the amount.
ColumnLayout {
    id: metric

    property string label
    property string amount
    property bool highlighted: false

    spacing: Theme.spacing2XS

    AppText {
        Layout.fillWidth: true
        text: metric.label
        color: Theme.onDeepSoft
        textStyle: Theme.footnote
        elide: Text.ElideRight
    }

    AppText {
        objectName: "cashMetricAmount"
        Layout.fillWidth: true
        text: metric.amount
        color: metric.highlighted ? Theme.palette.accent : "white"
        font.pixelSize: metric.highlighted ? 19 : 17
        font.weight: Font.ExtraBold
        wrapMode: Text.Wrap
        maximumLineCount: 2
        elide: Text.ElideRight
    }
}
