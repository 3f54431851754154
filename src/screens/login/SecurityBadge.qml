import QtQuick
import Quillmar

Rectangle {
    objectName: "securityBadge"
    radius: height / 2
    color: "#EAF7F1"
    implicitWidth: row.implicitWidth + 20
    implicitHeight: row.implicitHeight + 10

    Row {
        id: row
        anchors.centerIn: parent
        spacing: Theme.spacingXS

        MaterialIcon {
            name: "lock"
            size: 16
            color: Theme.safeText
        }

        AppText {
            text: "Sécurisé"
            color: Theme.safeText
            textStyle: Theme.caption
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
