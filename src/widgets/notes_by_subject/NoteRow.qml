import QtQuick
import Quillmar

// One evaluation: its kind and date, and the score in a pill at the right end.
Item {
    id: row

    required property string type
    // Empty when the evaluation has no date: the line is left out.
    required property string date
    required property string score

    implicitHeight: Math.max(texts.implicitHeight, scorePill.height) + 16

    Column {
        id: texts

        anchors.left: parent.left
        anchors.leftMargin: Theme.spacing2XS
        anchors.right: scorePill.left
        anchors.rightMargin: Theme.spacingL
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing3XS

        AppText {
            objectName: "noteType"
            width: parent.width
            text: row.type
            color: Theme.titleText
            elide: Text.ElideRight
        }

        AppText {
            objectName: "noteDate"
            width: parent.width
            visible: row.date !== ""
            text: row.date
            color: Theme.mutedText
            textStyle: Theme.footnote
        }
    }

    Rectangle {
        id: scorePill

        anchors.right: parent.right
        anchors.rightMargin: Theme.spacing2XS
        anchors.verticalCenter: parent.verticalCenter
        width: Math.max(54, scoreText.implicitWidth + 20)
        height: 30
        radius: 15
        color: Theme.palette.primary

        AppText {
            id: scoreText

            objectName: "noteScore"
            anchors.centerIn: parent
            text: row.score
            color: "white"
            font.weight: Font.Bold
        }
    }
}
