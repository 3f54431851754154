import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A school-fee payment requested from an MTN mobile-money account: the form, the recent requests
// with their states, the watch of a waiting request and the receipts of confirmed ones.
Page {
    id: screen
    objectName: "mobileMoneyPaymentScreen"
    Accessible.name: "Écran de paiement MTN MoMo"

    required property SessionController session
    property var initialStudentId: null
    property var initialFeeId: null
    property var initialAmount: null

    MobileMoneyPaymentScreenState {
        id: payments
        objectName: "mobileMoneyPaymentState"
        session: screen.session
        initialStudentId: screen.initialStudentId
        initialFeeId: screen.initialFeeId
        initialAmount: screen.initialAmount
    }

    background: Rectangle {
        color: Theme.pageBackground
    }

    header: ToolBar {
        Material.background: Theme.pageBackground
        Material.elevation: 0
        implicitHeight: 64

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Theme.spacing2XS
            anchors.rightMargin: Theme.spacing2XL
            spacing: Theme.spacing2XS

            ScreenBackButton {
                objectName: "mobileMoneyBack"
            }

            AppText {
                objectName: "mobileMoneyTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Paiement MTN MoMo"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    AdaptivePageBody {
        anchors.fill: parent

        RefreshableListView {
            id: list
            objectName: "mobileMoneyList"

            readonly property real innerWidth: width - 32

            onRefresh: function () { return payments.load() }
            spacing: Theme.spacingM
            bottomMargin: 28
            model: payments.transactions

            header: Column {
                x: 16
                width: list.innerWidth
                topPadding: Theme.spacingL
                bottomPadding: Theme.spacingM
                spacing: Theme.spacingXL

                MobileMoneySafetyNotice {
                    width: parent.width
                    offline: payments.offline
                }

                Rectangle {
                    objectName: "mobileMoneyErrorCard"
                    width: parent.width
                    visible: payments.error !== ""
                    implicitHeight: errorText.implicitHeight + 30
                    radius: 16
                    color: Theme.scheme.errorContainer

                    AppText {
                        id: errorText
                        objectName: "mobileMoneyError"
                        x: 15
                        y: 15
                        width: parent.width - 30
                        text: payments.error
                        wrapMode: Text.Wrap
                        color: Theme.scheme.onErrorContainer
                    }
                }

                Item {
                    width: parent.width
                    visible: payments.showsSpinner
                    implicitHeight: 40 + 96

                    CircularProgress {
                        objectName: "mobileMoneySpinner"
                        anchors.centerIn: parent
                        width: 40
                        height: 40
                        visible: payments.showsSpinner
                        color: Theme.palette.primary
                    }
                }

                MobileMoneyPaymentForm {
                    width: parent.width
                    visible: !payments.showsSpinner
                    paymentState: payments
                }

                RowLayout {
                    width: parent.width

                    AppText {
                        Layout.fillWidth: true
                        text: "Demandes récentes"
                        color: Theme.titleText
                        textStyle: Theme.sectionTitle
                    }

                    ToolButton {
                        objectName: "mobileMoneyRefresh"
                        ToolTip.visible: hovered
                        ToolTip.text: "Actualiser"
                        Accessible.name: "Actualiser"
                        contentItem: MaterialIcon {
                            name: "refresh"
                            color: Theme.palette.primary
                        }
                        onClicked: payments.load()
                    }
                }
            }

            delegate: MobileMoneyTransactionCard {
                x: 16
                width: list.innerWidth
                openingReceipt: payments.openingReceipt
                onCheckRequested: reference => payments.checkNow(reference)
                onReceiptRequested: reference => payments.openReceipt(reference)
            }

            footer: Item {
                width: list.width
                implicitHeight: emptyCard.visible ? emptyCard.height + 10 : 0

                Rectangle {
                    id: emptyCard
                    x: 16
                    y: 10
                    width: list.innerWidth
                    height: 64
                    radius: 16
                    color: "white"
                    visible: payments.transactions.count === 0

                    AppText {
                        objectName: "mobileMoneyEmpty"
                        anchors.centerIn: parent
                        visible: emptyCard.visible
                        text: "Aucune demande MTN enregistrée."
                        color: Theme.mutedText
                        textStyle: Theme.lead
                    }
                }
            }
        }
    }
}
