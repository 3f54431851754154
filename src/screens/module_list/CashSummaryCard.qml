import QtQuick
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
        anchors.margins: Theme.spacing3XL
        spacing: Theme.spacingXL

        RowLayout {
            spacing: Theme.spacingM

            MaterialIcon {
                name: "account_balance_wallet"
                size: 24
                color: "white"
            }

            AppText {
                Layout.fillWidth: true
                text: "Synthèse de caisse"
                color: "white"
                textStyle: Theme.sectionTitle
            }
        }

        AppText {
            objectName: "cashSummaryPeriod"
            Layout.fillWidth: true
            visible: card.texts.hasPeriod
            text: card.texts.period
            color: Theme.onDeepSoft
            textStyle: Theme.caption
            wrapMode: Text.WordWrap
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingL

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
