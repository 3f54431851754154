import QtQuick
import Quillmar

Rectangle {
    id: box

    property string text
    property string iconName
    property color iconColor: Theme.brandBlue
    // Set where the box carries its text as its own accessible name (an alert): the text inside
    // is then not read a second time.
    property bool namedByText: false

    radius: 16
    implicitHeight: row.implicitHeight + 24

    Row {
        id: row
        x: 14
        y: 12
        width: box.width - 28
        spacing: Theme.spacingM

        MaterialIcon {
            name: box.iconName
            size: 20
            color: box.iconColor
        }

        AppText {
            width: row.width - 30
            text: box.text
            color: Theme.titleText
            wrapMode: Text.WordWrap
            Accessible.ignored: box.namedByText
        }
    }
}
