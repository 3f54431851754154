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

    spacing: 6

    Label {
        text: field.label
        font.pixelSize: 14
        font.weight: Font.DemiBold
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
            wrapMode: TextEdit.Wrap
            inputMethodHints: Qt.ImhMultiLine
            leftPadding: 16
            rightPadding: 16
            topPadding: 14
            bottomPadding: 14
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
