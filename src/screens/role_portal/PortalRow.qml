import QtQuick
import QtQuick.Layouts
import Quillmar

// One dense row of a section: an optional dot, the bold title, two lines of subtitle at most and
// an optional figure at the right.
Item {
    id: row

    property string title
    property string subtitle
    property string trailing
    property bool hasTrailing: false
    property color dotColor: "transparent"
    property bool hasDot: false

    objectName: "portalRow"
    implicitHeight: layout.implicitHeight + 16

    RowLayout {
        id: layout

        x: 14
        y: 8
        width: parent.width - 28
        spacing: Theme.spacingL

        Rectangle {
            visible: row.hasDot
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 10
            implicitHeight: 10
            radius: 5
            color: row.dotColor
        }

        Column {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "portalRowTitle"
                width: parent.width
                text: row.title
                color: Theme.titleText
                font.weight: Font.Bold
                elide: Text.ElideRight
            }

            AppText {
                objectName: "portalRowSubtitle"
                width: parent.width
                text: row.subtitle
                color: Theme.mutedText
                textStyle: Theme.caption
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }

        AppText {
            visible: row.hasTrailing
            Layout.alignment: Qt.AlignVCenter
            text: row.trailing
            color: Theme.palette.primary
            textStyle: Theme.lead
            font.weight: Font.ExtraBold
        }
    }
}
