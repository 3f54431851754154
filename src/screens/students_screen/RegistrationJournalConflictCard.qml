import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// One registration conflict: the server's and the local version, and the two decisions.
Rectangle {
    id: card
    objectName: "registrationConflictCard"

    // {operationId, message, serverLine, localLine, deciding}
    property var conflict: ({})

    signal decided(string operationId, bool mergeLocal)

    implicitHeight: column.implicitHeight + 32
    radius: 16
    color: "#FFF4DB"
    border.color: "#F3D9A4"

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: card.width - 32
        spacing: 6

        Label {
            Layout.fillWidth: true
            text: "Conflit d’inscription"
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.weight: Font.Bold
        }

        Label {
            objectName: "registrationConflictMessage"
            Layout.fillWidth: true
            text: card.conflict.message ?? ""
            color: Theme.titleText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }

        Label {
            objectName: "registrationConflictServer"
            Layout.fillWidth: true
            text: card.conflict.serverLine ?? ""
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }

        Label {
            objectName: "registrationConflictLocal"
            Layout.fillWidth: true
            text: card.conflict.localLine ?? ""
            color: Theme.mutedText
            font.family: Theme.fontFamily
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }

        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 8

            Button {
                id: keepServer
                objectName: "registrationKeepServer"
                enabled: card.conflict.deciding !== true
                text: "Conserver le serveur"
                flat: true
                Material.foreground: Theme.palette.primary
                background: Rectangle {
                    implicitHeight: 40
                    radius: 20
                    color: "transparent"
                    border.color: keepServer.enabled ? Theme.palette.primary : Theme.mutedText
                }
                onClicked: card.decided(card.conflict.operationId, false)
            }

            Button {
                objectName: "registrationMergeLocal"
                enabled: card.conflict.deciding !== true
                text: "Fusionner le local"
                highlighted: true
                Material.accent: Theme.palette.primary
                onClicked: card.decided(card.conflict.operationId, true)
            }
        }
    }
}
