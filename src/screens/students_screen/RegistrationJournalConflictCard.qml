import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// One registration conflict: the server's and the local version, and the two decisions.
Rectangle {
    id: card
    objectName: "registrationConflictCard"

    required property string operationId
    required property string message
    required property string serverLine
    required property string localLine
    // A decision on this conflict is on its way: neither button takes another.
    required property bool deciding

    signal decided(string operationId, bool mergeLocal)

    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: Theme.noticeFill
    border.color: "#F3D9A4"

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: Theme.spacingXS

        AppText {
            Layout.fillWidth: true
            text: "Conflit d’inscription"
            color: Theme.titleText
            textStyle: Theme.lead
            font.weight: Font.Bold
        }

        AppText {
            objectName: "registrationConflictMessage"
            Layout.fillWidth: true
            text: card.message
            color: Theme.titleText
            wrapMode: Text.WordWrap
        }

        AppText {
            objectName: "registrationConflictServer"
            Layout.fillWidth: true
            text: card.serverLine
            color: Theme.mutedText
            wrapMode: Text.WordWrap
        }

        AppText {
            objectName: "registrationConflictLocal"
            Layout.fillWidth: true
            text: card.localLine
            color: Theme.mutedText
            wrapMode: Text.WordWrap
        }

        Flow {
            Layout.fillWidth: true
            Layout.topMargin: Theme.spacing2XS
            spacing: Theme.spacingS

            Button {
                id: keepServer
                objectName: "registrationKeepServer"
                enabled: !card.deciding
                text: "Conserver le serveur"
                flat: true
                Material.foreground: Theme.palette.primary
                background: Rectangle {
                    implicitHeight: 40
                    radius: 20
                    color: "transparent"
                    border.color: keepServer.enabled ? Theme.palette.primary : Theme.mutedText
                }
                onClicked: card.decided(card.operationId, false)
            }

            Button {
                objectName: "registrationMergeLocal"
                enabled: !card.deciding
                text: "Fusionner le local"
                highlighted: true
                Material.accent: Theme.palette.primary
                onClicked: card.decided(card.operationId, true)
            }
        }
    }
}
