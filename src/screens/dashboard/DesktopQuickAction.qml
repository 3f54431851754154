import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A wide window's quick-action card.
AbstractButton {
    id: card

    property string label
    property string iconName

    implicitWidth: 184
    implicitHeight: 70
    Accessible.name: label

    background: Rectangle {
        radius: 18
        color: "white"
        border.color: card.hovered ? Theme.fieldBorder : "transparent"
    }

    contentItem: RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacingXL
        spacing: Theme.spacingM

        Rectangle {
            implicitWidth: 42
            implicitHeight: 42
            radius: 13
            color: Qt.rgba(Theme.scheme.primary.r, Theme.scheme.primary.g, Theme.scheme.primary.b, 0.12)

            MaterialIcon {
                anchors.centerIn: parent
                name: card.iconName
                size: 22
                color: Theme.scheme.primary
            }
        }

        // The card's width is fixed: beside the icon and the chevron a label has under 80 pixels,
        // so a long one wraps onto a second line, and a single long word ("Autorisations") is set
        // a little smaller rather than cut.
        Text {
            objectName: "quickActionLabel"
            Layout.fillWidth: true
            Layout.fillHeight: true
            text: card.label
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            font.weight: Font.ExtraBold
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            fontSizeMode: Text.Fit
            minimumPixelSize: 10
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            // Read out as the card's own name.
            Accessible.ignored: true
        }

        MaterialIcon {
            name: "chevron_right"
            size: 18
            color: Theme.mutedText
        }
    }
}
