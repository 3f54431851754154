import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One record on a narrow window: the module's badge, the title and up to three detail lines, and
// at the right the record's figure or, without one, a dot while it is unread.
AbstractButton {
    id: card
    objectName: "moduleRecordCard"

    property string iconName
    property string iconStyle: "filled"
    property string title
    property string details
    property string value
    property bool hasValue: false
    property bool unread: false

    signal tapped()

    readonly property color primary: Theme.palette.primary

    implicitWidth: 360
    implicitHeight: Math.max(72, row.implicitHeight + topPadding + bottomPadding)
    leftPadding: Theme.spacing2XL
    rightPadding: Theme.spacing2XL
    topPadding: Theme.spacingL
    bottomPadding: Theme.spacingL
    hoverEnabled: true
    Accessible.name: title

    onClicked: card.tapped()

    background: Rectangle {
        radius: 16
        color: "white"

        Rectangle {
            anchors.fill: parent
            radius: parent.radius
            color: card.primary
            opacity: card.pressed ? 0.10 : (card.hovered ? 0.04 : 0)
        }
    }

    contentItem: RowLayout { // qmllint disable deferred-property-id
        id: row
        spacing: Theme.spacing2XL

        Rectangle {
            Layout.alignment: Qt.AlignVCenter
            implicitWidth: 40
            implicitHeight: 40
            radius: 20
            color: Qt.rgba(card.primary.r, card.primary.g, card.primary.b, 0.12)

            MaterialIcon {
                anchors.centerIn: parent
                name: card.iconName
                iconStyle: card.iconStyle
                size: 22
                color: card.primary
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: Theme.spacing2XS

            Text {
                objectName: "recordTitle"
                Layout.fillWidth: true
                text: card.title
                color: Theme.titleText
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
                wrapMode: Text.Wrap
                // Read out as the card's own name.
                Accessible.ignored: true
            }

            ScreenText {
                objectName: "recordDetails"
                Layout.fillWidth: true
                text: card.details
                color: Theme.mutedText
                font.family: Theme.fontFamily
                font.pixelSize: 14
                wrapMode: Text.Wrap
                maximumLineCount: 3
                elide: Text.ElideRight
            }
        }

        ScreenText {
            objectName: "recordValue"
            Layout.alignment: Qt.AlignVCenter
            visible: card.hasValue
            text: card.value
            color: card.primary
            horizontalAlignment: Text.AlignRight
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.ExtraBold
        }

        Rectangle {
            objectName: "unreadDot"
            Layout.alignment: Qt.AlignVCenter
            visible: !card.hasValue && card.unread
            implicitWidth: 10
            implicitHeight: 10
            radius: 5
            color: Theme.brandGold
        }
    }
}
