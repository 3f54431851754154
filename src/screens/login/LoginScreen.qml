import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// Sign-in by access code or by e-mail and password; closes back to the first page on success.
Page {
    id: screen
    objectName: "loginScreen"
    // A screen of the window's page stack, named.
    Accessible.name: "Connexion"

    required property SessionController session
    // Why the sign-in came back by itself (the server ended the session); empty when the user
    // opened it.
    property string notice
    readonly property bool twoPanel: Breakpoints.reached(width, 960)

    background: Rectangle {
        color: "#F3F5F9"
    }

    LoginScreenState {
        id: loginState
        objectName: "loginScreenState"
        session: screen.session
        onSignedIn: Navigation.popToFirst()
        onFailed: (message, durationMs) => SnackBars.show(message, durationMs)
    }

    LoginBackground {
        anchors.fill: parent
        twoPanel: screen.twoPanel
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0

        LoginStoryPanel {
            visible: screen.twoPanel
            Layout.fillHeight: true
            Layout.fillWidth: true
            Layout.preferredWidth: 11
        }

        Flickable {
            id: cardArea
            objectName: "loginCardArea"
            Layout.fillHeight: true
            Layout.fillWidth: true
            Layout.preferredWidth: 9
            clip: true
            contentWidth: width
            contentHeight: Math.max(height, card.implicitHeight + 2 * verticalMargin)
            boundsBehavior: Flickable.StopAtBounds

            readonly property real horizontalMargin: screen.twoPanel ? 48 : 20
            readonly property real verticalMargin: screen.twoPanel ? 36 : 24

            LoginCard {
                id: card
                session: screen.session
                loginState: loginState
                notice: screen.notice
                canGoBack: screen.StackView.index > 0
                width: Math.min(520, cardArea.width - 2 * cardArea.horizontalMargin)
                x: (cardArea.width - width) / 2
                y: Math.max(cardArea.verticalMargin, (cardArea.height - height) / 2)
                height: implicitHeight
                onBack: Navigation.pop()
            }
        }
    }
}
