import QtQuick
import QtQuick.Layouts
import Quillmar

// A menu, subscription or check-in: its icon, title, subtitle and trailing text. A check-in's
// icon is a green tick when the pupil ate and a red cross otherwise.
Item {
    id: item
    objectName: "canteenRecordRow"

    // A canteen::RecordRow of one tab.
    required property string icon
    required property string tone
    required property string title
    required property string subtitle
    required property string trailing
    property bool divided: false

    readonly property color tint: tone === "good" ? Theme.successMark : tone === "bad" ? Theme.scheme.error
                                                                                  : Theme.palette.primary

    implicitHeight: Math.max(content.implicitHeight + 20, 64)

    Rectangle {
        visible: item.divided
        width: parent.width
        height: 1
        color: Theme.fieldBorder
    }

    RowLayout {
        id: content
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacing2XL

        MaterialIcon {
            objectName: "canteenRowIcon"
            name: item.icon
            size: 24
            color: item.tint
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "canteenRowTitle"
                Layout.fillWidth: true
                text: item.title
                color: Theme.titleText
                textStyle: Theme.lead
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }

            AppText {
                objectName: "canteenRowSubtitle"
                Layout.fillWidth: true
                text: item.subtitle
                color: Theme.mutedText
                textStyle: Theme.caption
                wrapMode: Text.Wrap
            }
        }

        AppText {
            objectName: "canteenRowTrailing"
            text: item.trailing
            color: item.tone === "neutral" ? Theme.titleText : item.tint
            textStyle: Theme.label
        }
    }
}
