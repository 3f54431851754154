import QtQuick
import QtQuick.Controls
import Quillmar

AbstractButton {
    id: button

    property string iconName
    property string label
    property bool highlighted: false

    implicitHeight: Math.max(46, labelText.implicitHeight + 20)
    Accessible.name: label

    background: Rectangle {
        radius: 14
        color: button.highlighted ? "#33F5B942" : "#0DFFFFFF"
        opacity: button.enabled ? 1 : 0.6
    }

    contentItem: Row { // qmllint disable deferred-property-id
        leftPadding: Theme.spacingL
        spacing: Theme.spacingL

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: button.iconName
            size: 20
            color: Theme.sidebarIcon
        }

        Text {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
            width: button.width - 60
            text: button.label
            color: Theme.sidebarText
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            // Read out as the name of the button it draws.
            Accessible.ignored: true
        }
    }
}
