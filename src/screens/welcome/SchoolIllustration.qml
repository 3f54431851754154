import QtQuick
import Quillmar

// Decorative card of the welcome screen.
DiagonalGradientPanel {
    id: illustration
    objectName: "schoolIllustration"
    radius: 28
    startColor: "#E8EDFF"
    endColor: "#FFF7E8"

    Rectangle {
        anchors.centerIn: parent
        width: 172
        height: 150
        radius: 24
        color: "white"

        Column {
            anchors.centerIn: parent
            spacing: 10

            MaterialIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "school"
                size: 64
                color: "#3157D5"
            }

            ScreenText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "ÉCOLE"
                color: "#18213A"
                font.family: Theme.fontFamily
                font.weight: Font.Black
                font.letterSpacing: 3
            }
        }
    }
}
