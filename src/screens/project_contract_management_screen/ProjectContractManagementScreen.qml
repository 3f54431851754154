import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// The project contracts of client establishments, in the server's order, each with its status;
// each card's menu opens the document or, for a contract not yet signed, makes a new signature
// link. Pulled down, the list reloads.
Page {
    id: screen
    objectName: "projectContractsScreen"

    required property SessionController session

    ProjectContractManagementScreenState {
        id: contractsState
        objectName: "projectContractsState"
        session: screen.session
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
                objectName: "projectContractsBack"
            }

            AppText {
                objectName: "projectContractsTitle"
                Layout.fillWidth: true
                Layout.leftMargin: Navigation.canPop ? 0 : 12
                text: "Contrats et signatures"
                color: Theme.titleText
                textStyle: Theme.title
                elide: Text.ElideRight
            }
        }
    }

    RefreshableListView {
        id: list
        objectName: "projectContractsList"
        anchors.fill: parent
        onRefresh: function () { return contractsState.load() }
        spacing: Theme.spacingM
        model: contractsState.contracts

        header: Column {
            x: 16
            width: list.width - 32
            bottomPadding: Theme.spacingL
            spacing: Theme.spacingM

            ProgressBar {
                objectName: "projectContractsProgress"
                width: parent.width
                visible: contractsState.loading
                indeterminate: true
            }

            AppText {
                objectName: "projectContractsError"
                width: parent.width
                topPadding: Theme.spacingS
                visible: contractsState.error !== ""
                text: contractsState.error
                wrapMode: Text.Wrap
                color: Theme.scheme.error
            }
        }

        delegate: ProjectContractCard {
            required property int index
            required property var contractId

            x: 16
            width: list.width - 32
            signing: contractsState.signing.indexOf(contractId) >= 0
            onOpenPdfRequested: contractsState.openPdf(index)
            onSignatureRequested: contractsState.requestSignature(index)
        }

        footer: Item {
            width: list.width
            implicitHeight: emptyText.visible ? emptyText.implicitHeight + 64 : 24

            AppText {
                id: emptyText
                objectName: "projectContractsEmpty"
                anchors.centerIn: parent
                visible: contractsState.showsEmpty
                text: "Aucun contrat disponible."
                color: Theme.mutedText
                textStyle: Theme.lead
            }
        }
    }
}
