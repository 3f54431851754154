import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One orientation record: the pupil and the year, then only the lines that have something to say.
Rectangle {
    id: card
    objectName: "orientationCard"

    // An OrientationCardRow of the state's `cards`; `lines` are texts.
    required property string title
    required property var lines
    property bool canEdit: false
    signal edit()

    implicitWidth: 360
    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: "white"

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: parent.width - 32
        spacing: Theme.spacingXS

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingS

            AppText {
                objectName: "orientationCardTitle"
                Layout.fillWidth: true
                text: card.title
                wrapMode: Text.Wrap
                color: Theme.titleText
                textStyle: Theme.cardTitle
            }

            ToolButton {
                objectName: "orientationEditButton"
                Accessible.name: "Modifier"
                visible: card.canEdit
                contentItem: MaterialIcon { name: "edit"; iconStyle: "outlined"; color: Theme.palette.primary }
                onClicked: card.edit()
            }
        }

        Repeater {
            model: card.lines

            AppText {
                required property string modelData

                objectName: "orientationCardLine"
                Layout.fillWidth: true
                text: modelData
                wrapMode: Text.Wrap
                color: Theme.titleText
            }
        }
    }
}
