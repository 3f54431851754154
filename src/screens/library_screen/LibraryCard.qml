import QtQuick
import QtQuick.Layouts
import Quillmar

// One work or loan: its icon, a title and the lines under it.
Rectangle {
    id: card

    property string iconName
    required property string title
    property var lines: []

    implicitHeight: row.implicitHeight + 28
    radius: 16
    color: "white"

    RowLayout {
        id: row
        x: 16
        y: 14
        width: parent.width - 32
        spacing: Theme.spacing2XL

        MaterialIcon {
            objectName: "libraryCardIcon"
            Layout.alignment: Qt.AlignTop
            name: card.iconName
            iconStyle: "outlined"
            color: Theme.palette.primary
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "libraryCardTitle"
                Layout.fillWidth: true
                text: card.title
                wrapMode: Text.Wrap
                color: Theme.titleText
                textStyle: Theme.cardTitle
                font.weight: Font.DemiBold
            }

            Repeater {
                model: card.lines

                AppText {
                    required property var modelData
                    required property int index

                    objectName: "libraryCardLine" + index
                    Layout.fillWidth: true
                    text: modelData
                    wrapMode: Text.Wrap
                    color: Theme.mutedText
                }
            }
        }
    }
}
