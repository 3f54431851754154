import QtQuick
import QtQuick.Layouts
import Quillmar

// A module without records: its icon, "Aucune donnée" and what the module holds.
ColumnLayout {
    id: empty
    objectName: "moduleEmptyState"

    property string iconName
    property string iconStyle: "filled"
    property string subtitle

    spacing: Theme.spacingM

    Item { Layout.preferredHeight: 32 }

    MaterialIcon {
        Layout.alignment: Qt.AlignHCenter
        name: empty.iconName
        iconStyle: empty.iconStyle
        size: 48
        color: Theme.palette.primary
    }

    AppText {
        Layout.alignment: Qt.AlignHCenter
        text: "Aucune donnée"
        color: Theme.titleText
        textStyle: Theme.sectionTitle
    }

    AppText {
        Layout.fillWidth: true
        text: empty.subtitle
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: Theme.mutedText
    }
}
