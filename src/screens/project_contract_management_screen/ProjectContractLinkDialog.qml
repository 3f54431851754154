import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Shows a new signature link to copy or open; both actions leave it open. It has no closing
// button: a click outside, Escape or the back key closes it.
ColumnLayout {
    id: dialog
    objectName: "projectContractLinkDialog"

    property string url
    required property ProjectContractManagementScreenState contracts

    spacing: Theme.spacing2XL

    DialogHeading {
        text: "Lien de signature créé"
    }

    TextEdit {
        objectName: "projectContractLinkText"
        Layout.fillWidth: true
        text: dialog.url
        readOnly: true
        selectByMouse: true
        wrapMode: TextEdit.WrapAnywhere
        color: Theme.titleText
        font.family: Theme.fontFamily
        font.pixelSize: 15
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "projectContractLinkCopy"
            text: "Copier"
            flat: true
            onClicked: if (dialog.contracts) dialog.contracts.copyLink(dialog.url)
        }

        Button {
            objectName: "projectContractLinkOpen"
            text: "Ouvrir"
            highlighted: true
            contentItem: Row {
                spacing: Theme.spacingS
                MaterialIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    name: "open_in_new"
                    size: 18
                    color: "white"
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: "Ouvrir"
                    color: "white"
                    font.family: Theme.fontFamily
                    font.weight: Font.DemiBold
                    // Read out as the name of the button it draws.
                    Accessible.ignored: true
                }
            }
            onClicked: if (dialog.contracts) dialog.contracts.openLink(dialog.url)
        }
    }
}
