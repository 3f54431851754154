import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A payment declaration: pupil and reference, the note, and "Valider" for staff while it waits;
// its status as the server wrote it otherwise.
Item {
    id: item
    objectName: "canteenRequestRow"

    // A canteen_billing::RequestRow of the state's `requests`.
    required property string title
    required property string subtitle
    required property string status
    required property bool validatable
    // Its validation is on its way: "Valider" waits, disabled, under a progress ring.
    property bool busy: false
    signal validateRequested()

    implicitHeight: Math.max(content.implicitHeight + 16, 56)

    RowLayout {
        id: content
        x: 16
        width: parent.width - 32
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingL

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "requestTitle"
                Layout.fillWidth: true
                text: item.title
                color: Theme.titleText
                textStyle: Theme.lead
                font.weight: Font.DemiBold
                elide: Text.ElideRight
            }

            AppText {
                objectName: "requestSubtitle"
                Layout.fillWidth: true
                text: item.subtitle
                color: Theme.mutedText
                textStyle: Theme.caption
                wrapMode: Text.Wrap
            }
        }

        Button {
            id: validate
            objectName: "requestValidate"
            visible: item.validatable
            enabled: !item.busy
            text: "Valider"
            highlighted: true
            onClicked: item.validateRequested()
            contentItem: Item { // qmllint disable deferred-property-id
                implicitWidth: validateLabel.implicitWidth
                implicitHeight: validateLabel.implicitHeight

                Label {
                    id: validateLabel
                    anchors.centerIn: parent
                    visible: !item.busy
                    text: validate.text
                    font: validate.font
                    color: validate.Material.primaryHighlightedTextColor
                    // Read out as the name of the button it draws.
                    Accessible.ignored: true
                }

                CircularProgress {
                    objectName: "requestValidateBusy"
                    anchors.centerIn: parent
                    width: 18
                    height: 18
                    visible: item.busy
                    strokeWidth: 2
                    color: Theme.palette.primary
                }
            }
        }

        AppText {
            objectName: "requestStatus"
            visible: !item.validatable
            text: item.status
            color: Theme.mutedText
        }
    }
}
