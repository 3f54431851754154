import QtQuick
import QtQuick.Controls
import Quillmar

// One evaluation: its kind and date, and the score in a pill at the right end.
Item {
    id: row

    // {type, date, score}
    property var note: ({})
    readonly property string date: note.date !== undefined ? note.date : ""

    implicitHeight: Math.max(texts.implicitHeight, scorePill.height) + 16

    Column {
        id: texts

        anchors.left: parent.left
        anchors.leftMargin: 4
        anchors.right: scorePill.left
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2

        Label {
            objectName: "noteType"
            width: parent.width
            text: row.note.type !== undefined ? row.note.type : ""
            color: Theme.titleText
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: 14
        }

        Label {
            objectName: "noteDate"
            width: parent.width
            visible: row.date !== ""
            text: row.date
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: 12
        }
    }

    Rectangle {
        id: scorePill

        anchors.right: parent.right
        anchors.rightMargin: 4
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(54, score.implicitWidth + 20)
        height: 30
        radius: 15
        color: Theme.palette.primary

        Label {
            id: score

            objectName: "noteScore"
            anchors.centerIn: parent
            text: row.note.score !== undefined ? row.note.score : ""
            color: "white"
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }
    }
}
