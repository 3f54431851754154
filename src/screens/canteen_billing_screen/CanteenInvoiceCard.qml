import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// One monthly invoice: a green tick once settled ("Réglée"), else an orange receipt with the menu
// of the ways to pay that the canteen has switched on.
Rectangle {
    id: card
    objectName: "canteenInvoiceCard"

    // A canteen_billing::InvoiceRow of the state's `invoices`.
    required property bool settled
    required property string title
    required property string subtitle
    required property var entries
    // Its payment declaration is on its way: the menu waits, under a progress ring.
    property bool busy: false
    signal payRequested()
    signal validationRequested()

    readonly property color mark: settled ? Theme.successMark : Theme.pendingMark

    implicitHeight: Math.max(row.implicitHeight, 48) + 24
    radius: 18
    color: "white"
    border.color: Theme.fieldBorder

    RowLayout {
        id: row
        x: 16
        width: parent.width - 24
        anchors.verticalCenter: parent.verticalCenter
        spacing: Theme.spacingXL

        MaterialIcon {
            objectName: "invoiceIcon"
            name: card.settled ? "check_circle" : "receipt"
            size: 26
            color: card.mark
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "invoiceTitle"
                Layout.fillWidth: true
                text: card.title
                color: Theme.titleText
                textStyle: Theme.lead
                font.weight: Font.Bold
                elide: Text.ElideRight
            }

            AppText {
                objectName: "invoiceSubtitle"
                Layout.fillWidth: true
                text: card.subtitle
                color: Theme.mutedText
                textStyle: Theme.caption
                wrapMode: Text.Wrap
            }
        }

        AppText {
            objectName: "invoiceSettled"
            visible: card.settled
            text: "Réglée"
            color: card.mark
            textStyle: Theme.label
        }

        ToolButton {
            id: menuButton
            objectName: "invoiceMenuButton"
            visible: !card.settled
            // With both ways switched off the menu has nothing to offer.
            enabled: card.entries.length > 0 && !card.busy
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24

                MaterialIcon {
                    anchors.centerIn: parent
                    visible: !card.busy
                    name: "more_vert"
                    color: menuButton.enabled ? Theme.titleText : Theme.mutedText
                }

                CircularProgress {
                    objectName: "invoiceBusy"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: card.busy
                    strokeWidth: 2
                    color: Theme.palette.primary
                }
            }
            onClicked: menu.open()
            Accessible.name: "Actions de la facture"

            Menu {
                id: menu
                // Opens leftwards from the button at the card's end, wide enough for its entries.
                width: 280
                x: parent.width - width
                y: parent.height

                MenuItem {
                    objectName: "invoicePay"
                    text: "Payer par MTN MoMo"
                    visible: card.entries.indexOf("mtn") >= 0
                    height: visible ? implicitHeight : 0
                    onTriggered: card.payRequested()
                }

                MenuItem {
                    objectName: "invoiceRequestValidation"
                    text: "Demander une validation"
                    visible: card.entries.indexOf("validation") >= 0
                    height: visible ? implicitHeight : 0
                    onTriggered: card.validationRequested()
                }
            }
        }
    }
}
