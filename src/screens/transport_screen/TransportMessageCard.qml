import QtQuick
import Quillmar

// A flat card holding one message; an error shows in the error colours.
Rectangle {
    id: card

    property string message
    property bool isError: false

    implicitHeight: messageText.implicitHeight + 36
    radius: 12
    color: isError ? Theme.scheme.errorContainer : "white"

    AppText {
        id: messageText
        objectName: "transportMessageText"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.margins: 18
        text: card.message
        wrapMode: Text.Wrap
        color: card.isError ? Theme.scheme.onErrorContainer : Theme.titleText
    }
}
