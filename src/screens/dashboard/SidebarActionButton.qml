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
        leftPadding: 12
        spacing: 12

        MaterialIcon {
            anchors.verticalCenter: parent.verticalCenter
            name: button.iconName
            size: 20
            color: "#B8C5D3"
        }

        Text {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
            width: button.width - 60
            text: button.label
            color: "#EDF3F8"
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
