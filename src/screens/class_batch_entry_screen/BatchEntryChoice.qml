import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A labelled choice among texts that elides what does not fit; `activated(index)` when the user
// picks one, even the one already shown. Until something is chosen it shows its placeholder:
// the box picks its first entry by itself when the options arrive, which would show a choice
// nobody made.
ColumnLayout {
    id: choice

    property string label
    property var options: []
    property int currentIndex: -1
    property string placeholder: label
    readonly property bool chosen: currentIndex >= 0 && currentIndex < options.length
    property alias box: box
    signal activated(int index)

    spacing: Theme.spacingXS

    AppText {
        text: choice.label
        textStyle: Theme.label
        color: Theme.titleText
    }

    ComboBox {
        id: box

        objectName: "choiceBox"
        Layout.fillWidth: true
        model: choice.options
        currentIndex: choice.currentIndex
        displayText: choice.chosen ? choice.options[choice.currentIndex] : choice.placeholder
        onActivated: index => choice.activated(index)

        delegate: ItemDelegate {
            required property int index
            required property string modelData

            width: box.width
            text: modelData
            highlighted: box.highlightedIndex === index
            contentItem: Label {
                text: parent.text // qmllint disable type
                elide: Text.ElideRight
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
