import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// The application's root: one session, the home that the session calls for as the first page of
// the one navigation stack, and the role theme over everything.
ThemedRoot {
    id: root
    objectName: "quillmarApp"

    readonly property alias appState: rootState
    readonly property SessionController session: rootState.session

    QuillmarAppState {
        id: rootState
    }

    Binding {
        target: Theme
        property: "roles"
        value: rootState.roles
    }

    AppNavigator {
        id: navigator
        objectName: "rootNavigator"
        anchors.fill: parent
        initialItem: homePage
    }

    Component {
        id: homePage

        // The first route: its content follows the session, so signing in or out turns it
        // into the dashboard or the welcome screen under whatever pages lie above it.
        Item {
            objectName: "homePage"

            Loader {
                objectName: "homeLoader"
                anchors.fill: parent
                sourceComponent: rootState.home === QuillmarAppState.Dashboard ? dashboard
                               : rootState.home === QuillmarAppState.Welcome ? welcome : startup
            }
        }
    }

    Component {
        id: startup
        StartupScreen {}
    }

    Component {
        id: welcome
        WelcomeScreen {
            session: root.session
        }
    }

    Component {
        id: dashboard
        DashboardScreen {
            session: root.session
        }
    }

    SnackBarHost {
        anchors.fill: parent
    }

    DialogHost {
        anchors.fill: parent
    }
}
