import QtQuick
import QtQuick.Layouts
import Quillmar

// Tells the user beforehand that a debit request needs a connection, or that the status is
// checked with the operator itself.
Rectangle {
    id: notice
    objectName: "mobileMoneySafetyNotice"

    property bool offline: false

    implicitHeight: row.implicitHeight + 30
    radius: 16
    color: offline ? Theme.scheme.errorContainer : Theme.scheme.primaryContainer

    RowLayout {
        id: row
        x: 15
        y: 15
        width: parent.width - 30
        spacing: Theme.spacingL

        MaterialIcon {
            objectName: "mobileMoneySafetyIcon"
            Layout.alignment: Qt.AlignTop
            name: notice.offline ? "cloud_off" : "verified_user"
            color: notice.offline ? Theme.scheme.onErrorContainer : Theme.scheme.onPrimaryContainer
        }

        AppText {
            objectName: "mobileMoneySafetyText"
            Layout.fillWidth: true
            text: notice.offline
                  ? "Connexion requise : une demande de débit MTN n’est jamais mise en attente hors ligne."
                  : "Quillmar vérifie le statut directement auprès de MTN avant de créer le paiement et le reçu."
            wrapMode: Text.Wrap
            color: notice.offline ? Theme.scheme.onErrorContainer : Theme.scheme.onPrimaryContainer
        }
    }
}
