import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A labelled text field two lines high; longer texts scroll inside it.
ColumnLayout {
    id: field

    property string label
    property alias text: area.text
    property alias input: area

    spacing: Theme.spacingXS

    AppText {
        text: field.label
        textStyle: Theme.label
        color: Theme.titleText
    }

    Flickable {
        id: view

        Layout.fillWidth: true
        Layout.preferredHeight: 2 * Math.ceil(fontMetrics.lineSpacing) + area.topPadding + area.bottomPadding
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        FontMetrics {
            id: fontMetrics
            font: area.font
        }

        TextArea.flickable: TextArea {
            id: area

            objectName: "fieldInput"
            // The label above is a separate item: the field carries it as its name.
            Accessible.name: field.label
            wrapMode: TextEdit.Wrap
            inputMethodHints: Qt.ImhMultiLine
            leftPadding: Theme.spacing2XL
            rightPadding: Theme.spacing2XL
            topPadding: Theme.spacingXL
            bottomPadding: Theme.spacingXL
            color: Theme.titleText

            background: Rectangle {
                radius: Theme.fieldRadius
                color: Theme.fieldFill
                border.width: area.activeFocus ? Theme.fieldFocusedBorderWidth : Theme.fieldBorderWidth
                border.color: area.activeFocus ? Theme.palette.primary : Theme.fieldBorder
            }
        }

        ScrollBar.vertical: ScrollBar {}
    }
}
