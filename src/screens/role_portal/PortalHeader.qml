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
        spacing: Theme.spacing2XL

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
            spacing: Theme.spacing2XS

            AppText {
                objectName: "portalTitle"
                width: parent.width
                text: header.title
                color: Theme.titleText
                textStyle: Theme.headline
                font.weight: Font.ExtraBold
                wrapMode: Text.WordWrap
            }

            AppText {
                objectName: "portalHeaderText"
                width: parent.width
                text: header.text
                color: Theme.mutedText
                wrapMode: Text.WordWrap
            }
        }
    }
}
