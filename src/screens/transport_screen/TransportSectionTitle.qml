import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A section heading of the transport page: its icon in the primary colour, then the title.
RowLayout {
    property string iconName
    property string title

    spacing: Theme.spacingM

    MaterialIcon {
        name: parent.iconName
        size: 22
        color: Theme.scheme.primary
    }

    Label {
        objectName: "transportSectionTitle"
        Layout.fillWidth: true
        text: parent.title
        wrapMode: Text.Wrap
        color: Theme.titleText
        font: Theme.titleLarge.font
    }
}
