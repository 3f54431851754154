import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A labelled text of a few lines: it grows with the text up to `maxLines`, then scrolls.
ColumnLayout {
    id: field

    property string label
    property int maxLines: 2
    property alias text: area.text
    property alias input: area

    spacing: Theme.spacingXS

    AppText {
        text: field.label
        textStyle: Theme.label
        color: Theme.titleText
    }

    ScrollView {
        // Only ever scrolled up and down: a reader is offered the one bar that moves, named
        // for what it scrolls.
        ScrollBar.vertical.Accessible.name: "Défilement du champ « " + field.label + " »"
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        Layout.fillWidth: true
        Layout.preferredHeight: Math.min(area.implicitHeight,
                                         field.maxLines * Math.ceil(metrics.lineSpacing) + area.topPadding + area.bottomPadding)

        TextArea {
            id: area
            objectName: "areaInput"
            // The label above is a separate item: the field carries it as its name.
            Accessible.name: field.label
            wrapMode: TextEdit.Wrap
            leftPadding: Theme.spacing2XL
            rightPadding: Theme.spacing2XL
            topPadding: Theme.spacingXL
            bottomPadding: Theme.spacingXL
            color: Theme.titleText
            font.family: Theme.fontFamily

            FontMetrics {
                id: metrics
                font: area.font
            }

            background: Rectangle {
                radius: Theme.fieldRadius
                color: Theme.fieldFill
                border.width: area.activeFocus ? Theme.fieldFocusedBorderWidth : Theme.fieldBorderWidth
                border.color: area.activeFocus ? Theme.palette.primary : Theme.fieldBorder
            }
        }
    }
}
