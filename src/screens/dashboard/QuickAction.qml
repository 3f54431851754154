import QtQuick
import QtQuick.Controls
import Quillmar

// A narrow window's quick-action tile.
AbstractButton {
    id: tile

    property string label
    property string iconName

    implicitWidth: 76
    implicitHeight: column.implicitHeight
    Accessible.name: label

    contentItem: Column { // qmllint disable deferred-property-id
        id: column
        spacing: Theme.spacingXS

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 54
            height: 54
            radius: 17
            color: Qt.rgba(Theme.scheme.primary.r, Theme.scheme.primary.g, Theme.scheme.primary.b, 0.12)

            MaterialIcon {
                anchors.centerIn: parent
                name: tile.iconName
                color: Theme.scheme.primary
            }
        }

        Text {
            width: 76
            horizontalAlignment: Text.AlignHCenter
            text: tile.label
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 12
            font.weight: Font.DemiBold
            elide: Text.ElideRight
            maximumLineCount: 1
            // Read out as the tile's own name.
            Accessible.ignored: true
        }
    }
}
