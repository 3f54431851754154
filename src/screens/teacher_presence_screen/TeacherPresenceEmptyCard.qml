import QtQuick
import Quillmar

// A list of the board with nothing in it: a grey text in a card.
Rectangle {
    id: card

    property alias text: label.text

    implicitHeight: label.implicitHeight + 36
    radius: 16
    color: "white"
    border.color: Theme.fieldBorder

    AppText {
        id: label
        objectName: "teacherPresenceEmptyText"
        x: 18
        width: parent.width - 36
        anchors.verticalCenter: parent.verticalCenter
        color: Theme.mutedText
        wrapMode: Text.WordWrap
    }
}
