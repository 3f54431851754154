import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One work or loan: its icon, a title and the lines under it.
Rectangle {
    id: card

    property string iconName
    property string title
    property var lines: []

    implicitHeight: row.implicitHeight + 28
    radius: 16
    color: "white"

    RowLayout {
        id: row
        x: 16
        y: 14
        width: parent.width - 32
        spacing: 16

        MaterialIcon {
            objectName: "libraryCardIcon"
            Layout.alignment: Qt.AlignTop
            name: card.iconName
            iconStyle: "outlined"
            color: Theme.palette.primary
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2

            Label {
                objectName: "libraryCardTitle"
                Layout.fillWidth: true
                text: card.title
                wrapMode: Text.Wrap
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }

            Repeater {
                model: card.lines

                Label {
                    required property var modelData
                    required property int index

                    objectName: "libraryCardLine" + index
                    Layout.fillWidth: true
                    text: modelData
                    wrapMode: Text.Wrap
                    color: Theme.mutedText
                    font.family: Theme.fontFamily
                    font.pixelSize: 14
                }
            }
        }
    }
}
