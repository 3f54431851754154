import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The monthly canteen invoices with what remains to be paid, then the payment declarations; open
// invoices are paid by mobile money or declared through their menu. Staff generate the month's
// invoices and validate declarations.
Page {
    id: screen
    objectName: "canteenBillingScreen"

    required property SessionController session

    CanteenBillingScreenState {
        id: billingState
        objectName: "billingState"
        session: screen.session
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    header: ToolBar {
        objectName: "billingAppBar"
        Material.background: Theme.pageBackground
        Material.elevation: 0
        implicitHeight: 64

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing2XS
            anchors.rightMargin: Theme.spacing2XL
            spacing: Theme.spacing2XS

            ScreenBackButton {
                objectName: "billingBack"
            }

            AppText {
                objectName: "billingTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Factures Cantine"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    AdaptivePageBody {
        anchors.fill: parent
        maxWidth: 1320

        RefreshableListView {
            id: list
            objectName: "billingList"

            readonly property int sidePadding: Breakpoints.reached(Window.width, 900) ? 0 : 16

            onRefresh: function () { return billingState.load() }
            spacing: Theme.spacingM
            model: billingState.invoices

            header: ColumnLayout {
                x: list.sidePadding
                width: list.width - 2 * list.sidePadding
                spacing: Theme.spacingM

                ProgressBar {
                    objectName: "billingProgress"
                    Layout.fillWidth: true
                    visible: billingState.loading
                    indeterminate: true
                }

                AppText {
                    objectName: "billingError"
                    Layout.fillWidth: true
                    visible: billingState.error !== ""
                    text: billingState.error
                    color: Theme.titleText
                    wrapMode: Text.Wrap
                }

                AppText {
                    objectName: "billingEmpty"
                    Layout.fillWidth: true
                    visible: !billingState.loading && billingState.invoices.count === 0
                    text: "Aucune facture Cantine."
                    color: Theme.mutedText
                    textStyle: Theme.lead
                    wrapMode: Text.Wrap
                }

                Item { implicitHeight: 2 }
            }

            delegate: CanteenInvoiceCard {
                required property int index
                required property string actionKey

                x: list.sidePadding
                width: list.width - 2 * list.sidePadding
                busy: billingState.pendingActions.indexOf(actionKey) >= 0
                onPayRequested: billingState.pay(index)
                onValidationRequested: billingState.requestValidation(index)
            }

            footer: ColumnLayout {
                x: list.sidePadding
                width: list.width - 2 * list.sidePadding
                spacing: Theme.spacingXS

                AppText {
                    objectName: "billingRequestsHeading"
                    Layout.fillWidth: true
                    Layout.topMargin: Theme.spacing2XL
                    visible: billingState.staff && billingState.requests.count > 0
                    text: "Demandes à valider"
                    color: Theme.titleText
                    textStyle: Theme.cardTitle
                }

                // The rows sit in a positioner, not straight in the layout: a layout that loses a
                // row made by a repeater while a list moves its footer can still reach for the
                // destroyed row and crash.
                Column {
                    Layout.fillWidth: true
                    visible: requestRows.count > 0
                    spacing: Theme.spacingXS

                    Repeater {
                        id: requestRows

                        model: billingState.requests

                        CanteenRequestRow {
                            required property int index
                            required property string actionKey

                            width: parent ? parent.width : 0
                            busy: billingState.pendingActions.indexOf(actionKey) >= 0
                            onValidateRequested: billingState.validate(index)
                        }
                    }
                }

                // Room below the last row for the floating button.
                Item { implicitHeight: billingState.staff ? 96 : 24 }
            }
        }
    }

    // Disabled, its icon turned into a progress ring, until the month's invoices are generated
    // and shown: a second press would ask for them again.
    RoundButton {
        id: generate
        objectName: "billingGenerate"
        visible: billingState.staff
        enabled: !billingState.generating
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: Theme.spacing3XL
        highlighted: true
        radius: 16
        implicitHeight: 56
        leftPadding: Theme.spacing3XL
        rightPadding: Theme.spacing3XL
        text: "Générer le mois"
        contentItem: Row {
            spacing: Theme.spacingM
            Item {
                anchors.verticalCenter: parent.verticalCenter
                width: 22
                height: 22
                MaterialIcon {
                    anchors.centerIn: parent
                    visible: !billingState.generating
                    name: "receipt_long"
                    size: 22
                    color: "white"
                }
                CircularProgress {
                    objectName: "billingGenerateBusy"
                    anchors.fill: parent
                    visible: billingState.generating
                    strokeWidth: 2.5
                    color: "white"
                }
            }
            AppText {
                anchors.verticalCenter: parent.verticalCenter
                text: generate.text
                color: "white"
                font.weight: Font.DemiBold
                textStyle: Theme.lead
                // Read out as the name of the button it draws.
                Accessible.ignored: true
            }
        }
        onClicked: billingState.generateMonth()
    }
}
