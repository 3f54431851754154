import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The cash book's totals over the summary's period, above the movements.
Rectangle {
    id: card
    objectName: "cashSummaryCard"

    // The server's summary map.
    property var summary: null
    readonly property var texts: CashSummaryFormat.texts(summary)

    implicitHeight: column.implicitHeight + 40
    radius: 20
    color: Theme.palette.primary

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 20
        spacing: 14

        RowLayout {
            spacing: 10

            MaterialIcon {
                name: "account_balance_wallet"
                size: 24
                color: "white"
            }

            Label {
                Layout.fillWidth: true
                text: "Synthèse de caisse"
                color: "white"
                font.family: Theme.fontFamily
                font.pixelSize: 18
                font.weight: Font.Bold
            }
        }

        Label {
            objectName: "cashSummaryPeriod"
            Layout.fillWidth: true
            visible: card.texts.hasPeriod
            text: card.texts.period
            color: "#DCE4FF"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 12

            CashMetric {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Recettes"
                amount: card.texts.income
            }

            CashMetric {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Dépenses"
                amount: card.texts.expenses
            }

            CashMetric {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                label: "Solde"
                amount: card.texts.balance
                highlighted: true
            }
        }
    }
}
