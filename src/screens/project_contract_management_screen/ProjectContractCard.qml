import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One contract: the client, the establishment and offer, the status chip, who signed, and the
// menu that opens the document or asks for a signature link while it is not signed.
Rectangle {
    id: card
    objectName: "projectContractCard"

    // A ProjectContractRow of the state's `contracts`.
    required property string title
    required property string line
    required property string statusLabel
    required property string statusColor
    required property string signedBy
    required property bool signed
    // Its signature link is being asked for: the entry waits for the answer.
    property bool signing: false
    signal openPdfRequested()
    signal signatureRequested()

    implicitWidth: 360
    implicitHeight: row.implicitHeight + 32
    radius: 16
    color: "white"

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: Theme.spacing2XL
        anchors.leftMargin: Theme.spacing2XL
        anchors.rightMargin: Theme.spacing2XS
        spacing: Theme.spacingL

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXS

            AppText {
                objectName: "projectContractTitle"
                Layout.fillWidth: true
                text: card.title
                color: Theme.titleText
                textStyle: Theme.cardTitle
                wrapMode: Text.Wrap
            }

            AppText {
                objectName: "projectContractLine"
                Layout.fillWidth: true
                text: card.line
                color: Theme.mutedText
                wrapMode: Text.Wrap
            }

            RowLayout {
                spacing: Theme.spacingM

                Rectangle {
                    objectName: "projectContractChip"
                    readonly property string label: card.statusLabel
                    readonly property color tint: card.statusColor || "#546E7A"
                    implicitWidth: chipText.implicitWidth + 24
                    implicitHeight: 28
                    radius: 8
                    color: "transparent"
                    border.width: 1
                    border.color: tint

                    AppText {
                        id: chipText
                        objectName: "projectContractChipText"
                        anchors.centerIn: parent
                        text: parent.label
                        color: parent.tint
                        textStyle: Theme.caption
                        font.weight: Font.DemiBold
                    }
                }

                CircularProgress {
                    objectName: "projectContractSigningBusy"
                    visible: card.signing
                    implicitWidth: 18
                    implicitHeight: 18
                    strokeWidth: 2
                    color: Theme.palette.primary
                }
            }

            AppText {
                objectName: "projectContractSignedBy"
                Layout.fillWidth: true
                visible: card.signedBy !== ""
                text: card.signedBy
                color: Theme.titleText
                wrapMode: Text.Wrap
            }
        }

        ToolButton {
            id: menuButton
            objectName: "projectContractMenuButton"
            Layout.alignment: Qt.AlignTop
            Accessible.name: "Actions du contrat"
            contentItem: MaterialIcon {
                name: "more_vert"
                color: Theme.titleText
            }
            onClicked: actions.open()

            Menu {
                id: actions
                objectName: "projectContractMenu"
                y: menuButton.height

                MenuItem {
                    objectName: "projectContractOpenPdf"
                    text: "Ouvrir le PDF"
                    onTriggered: card.openPdfRequested()
                }

                MenuItem {
                    objectName: "projectContractRequestSignature"
                    text: "Générer le lien de signature"
                    // A hidden entry would still take its room in the menu.
                    height: visible ? implicitHeight : 0
                    visible: !card.signed
                    enabled: !card.signing
                    onTriggered: card.signatureRequested()
                }
            }
        }
    }
}
