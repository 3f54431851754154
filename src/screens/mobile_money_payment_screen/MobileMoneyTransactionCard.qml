import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// One payment request: a status circle, the amount, the pupil and fee, the status with the
// receipt number, and the check or receipt button when the request has one.
Rectangle {
    id: card
    objectName: "mobileMoneyTransactionCard"

    // A mobilemoney::Card of the state's `transactions`.
    required property string reference
    required property string kind
    required property string title
    required property string studentAndFee
    required property string status
    required property string action
    // Reference of the request whose receipt is being opened.
    property string openingReceipt
    signal checkRequested(string reference)
    signal receiptRequested(string reference)

    readonly property color statusColor: kind === "successful" ? Theme.positiveMark
                                         : kind === "failed" ? Theme.scheme.error
                                         : Theme.scheme.primary
    readonly property bool opening: openingReceipt !== "" && openingReceipt === reference

    implicitWidth: 360
    implicitHeight: Math.max(76, row.implicitHeight + 24)
    radius: 16
    color: "white"

    RowLayout {
        id: row
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        anchors.leftMargin: Theme.spacing2XL
        anchors.rightMargin: Theme.spacingS
        spacing: Theme.spacing2XL

        Rectangle {
            objectName: "transactionStatusCircle"
            Layout.alignment: Qt.AlignVCenter
            width: 40
            height: 40
            radius: 20
            color: Qt.rgba(card.statusColor.r, card.statusColor.g, card.statusColor.b, 0.12)

            MaterialIcon {
                objectName: "transactionStatusIcon"
                anchors.centerIn: parent
                name: card.kind === "successful" ? "check"
                      : card.kind === "failed" ? "close" : "hourglass_empty"
                color: card.statusColor
                size: 22
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacing3XS

            AppText {
                objectName: "transactionTitle"
                Layout.fillWidth: true
                text: card.title
                elide: Text.ElideRight
                color: Theme.titleText
                textStyle: Theme.cardTitle
            }

            AppText {
                objectName: "transactionStudentAndFee"
                Layout.fillWidth: true
                text: card.studentAndFee
                elide: Text.ElideRight
                color: Theme.mutedText
            }

            AppText {
                objectName: "transactionStatus"
                Layout.fillWidth: true
                text: card.status
                elide: Text.ElideRight
                color: Theme.mutedText
            }
        }

        ToolButton {
            objectName: "transactionCheck"
            visible: card.action === "check"
            ToolTip.visible: hovered
            ToolTip.text: "Vérifier chez MTN"
            Accessible.name: "Vérifier chez MTN"
            contentItem: MaterialIcon {
                name: "sync"
                color: Theme.palette.primary
            }
            onClicked: card.checkRequested(card.reference)
        }

        ToolButton {
            objectName: "transactionReceipt"
            visible: card.action === "receipt"
            enabled: !card.opening
            ToolTip.visible: hovered
            ToolTip.text: "Ouvrir le reçu PDF"
            Accessible.name: "Ouvrir le reçu PDF"
            contentItem: Item {
                implicitWidth: 24
                implicitHeight: 24

                MaterialIcon {
                    anchors.centerIn: parent
                    visible: !card.opening
                    name: "picture_as_pdf"
                    color: Theme.palette.primary
                }

                CircularProgress {
                    objectName: "transactionReceiptSpinner"
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: card.opening
                    color: Theme.palette.primary
                }
            }
            onClicked: card.receiptRequested(card.reference)
        }
    }
}
