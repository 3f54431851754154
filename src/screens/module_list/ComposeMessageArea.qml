import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The labelled multi-line "Message" field of the compose dialogs: three lines high, growing
// with its text up to six, then scrolling.
ColumnLayout {
    id: area

    property string label: "Message"
    property alias text: input.text
    property alias input: input

    spacing: Theme.spacingXS

    AppText {
        text: area.label
        textStyle: Theme.label
        color: Theme.titleText
    }

    ScrollView {
        id: scroller
        // Only ever scrolled up and down: a reader is offered the one bar that moves, named
        // for what it scrolls.
        ScrollBar.vertical.Accessible.name: "Défilement du champ « " + area.label + " »"
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        Layout.fillWidth: true
        readonly property real lineHeight: input.font.pixelSize * 1.35
        readonly property real chrome: input.topPadding + input.bottomPadding
        Layout.preferredHeight: Math.min(Math.max(input.contentHeight, 3 * lineHeight), 6 * lineHeight) + chrome
        clip: true

        TextArea {
            id: input
            objectName: "composeMessageInput"
            Accessible.name: area.label
            wrapMode: TextEdit.Wrap
            font.family: Theme.fontFamily
            font.pixelSize: 15
            background: Rectangle {
                radius: Theme.fieldRadius
                color: Theme.fieldFill
                border.color: input.activeFocus ? Theme.palette.primary : Theme.fieldBorder
                border.width: input.activeFocus ? Theme.fieldFocusedBorderWidth : Theme.fieldBorderWidth
            }
        }
    }
}
