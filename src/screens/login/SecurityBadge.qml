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
        spacing: 6

        MaterialIcon {
            name: "lock"
            size: 16
            color: "#16734F"
        }

        ScreenText {
            text: "Sécurisé"
            color: "#16734F"
            font.family: Theme.fontFamily
            font.pixelSize: 13
            font.weight: Font.DemiBold
            anchors.verticalCenter: parent.verticalCenter
        }
    }
}
