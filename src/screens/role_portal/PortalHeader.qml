import QtQuick
import QtQuick.Layouts
import Quillmar

// The portal's title card in the role colours: a white-to-soft gradient under a primary top line.
Rectangle {
    id: header

    property string title
    property string text
    property string iconName

    implicitHeight: row.implicitHeight + 44
    radius: 24
    clip: true
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0; color: "white" }
        GradientStop { position: 1; color: Theme.palette.soft }
    }

    Rectangle {
        width: parent.width
        height: 4
        color: Theme.palette.primary
    }

    RowLayout {
        id: row

        x: 22
        y: 24
        width: parent.width - 44
        spacing: 16

        Rectangle {
            Layout.alignment: Qt.AlignTop
            implicitWidth: 52
            implicitHeight: 52
            radius: 26
            color: Theme.palette.container

            MaterialIcon {
                anchors.centerIn: parent
                name: header.iconName
                size: 28
                color: Theme.palette.onContainer
            }
        }

        Column {
            Layout.fillWidth: true
            spacing: 4

            ScreenText {
                objectName: "portalTitle"
                width: parent.width
                text: header.title
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 22
                font.weight: Font.ExtraBold
                wrapMode: Text.WordWrap
            }

            ScreenText {
                objectName: "portalHeaderText"
                width: parent.width
                text: header.text
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.WordWrap
            }
        }
    }
}
