import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// The signed-out home: presents the product and leads to the login screen.
Page {
    id: screen
    objectName: "welcomeScreen"
    // A screen of the window's page stack, named.
    Accessible.name: "Bienvenue"

    required property SessionController session

    background: Rectangle {
        color: Theme.pageBackground
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.height + 48
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: column
            y: 24
            width: Math.min(520, scroller.width - 48)
            x: (scroller.width - width) / 2
            spacing: 24

            BrandMark {
                onDark: false
            }

            SchoolIllustration {
                width: parent.width
                height: 260
            }

            ScreenText {
                objectName: "welcomeHeadline"
                width: parent.width
                text: "Votre école,\nsimplement pilotée."
                font: Theme.displaySmall.font
                color: Theme.displaySmall.color
                wrapMode: Text.WordWrap
            }

            ScreenText {
                objectName: "welcomeSubtitle"
                width: parent.width
                text: "Élèves, enseignants, présences et finances réunis dans une seule application."
                color: "#69738D"
                font.family: Theme.fontFamily
                font.pixelSize: 16
                lineHeight: 1.5
                wrapMode: Text.WordWrap
            }

            ElevatedButton {
                id: startButton
                objectName: "startButton"
                width: parent.width
                text: "Commencer"
                iconName: "arrow_forward"
                onClicked: Navigation.pushScreen("LoginScreen", { "session": screen.session })
            }
        }
    }
}
