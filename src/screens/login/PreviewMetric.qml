import QtQuick
import Quillmar

Column {
    id: metric

    property string icon
    property string figure
    property string label

    spacing: Theme.spacing2XS

    MaterialIcon {
        name: metric.icon
        size: 22
        color: Theme.brandGold
    }

    AppText {
        text: metric.figure
        color: "white"
        textStyle: Theme.headline
        font.weight: Font.Black
    }

    AppText {
        text: metric.label
        color: Theme.onDarkText
        textStyle: Theme.footnote
    }
}
