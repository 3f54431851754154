import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Quillmar

// The application's root: one session, the home that the session calls for as the first page of
// the window's navigation stack, and the role theme over everything.
ThemedRoot {
    id: root
    objectName: "quillmarApp"

    readonly property alias appState: rootState
    readonly property SessionController session: rootState.session

    QuillmarAppState {
        id: rootState
        // Whatever lay on top of the dashboard showed the session that ended: the sign-in
        // replaces it at once, over the welcome screen the first page has become.
        onSignInRequired: notice => {
            Navigation.popToFirst()
            Navigation.pushScreen("LoginScreen", { "session": root.session, "notice": notice })
        }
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
                id: homeLoader
                objectName: "homeLoader"
                anchors.fill: parent

                readonly property int home: rootState.home

                // The signed-in screens are named by their files, not declared here: a declaration
                // would make the first frame wait for every type the dashboard uses.
                function show() {
                    if (home === QuillmarAppState.Startup)
                        sourceComponent = startup
                    else if (home === QuillmarAppState.Welcome)
                        sourceComponent = welcome
                    else
                        setSource("../screens/dashboard/DashboardScreen.qml", { "session": root.session })
                }

                onHomeChanged: show()
                Component.onCompleted: show()
            }
        }
    }

    Component {
        id: startup
        StartupScreen {
            session: root.session
        }
    }

    Component {
        id: welcome
        WelcomeScreen {
            session: root.session
        }
    }

    SnackBarHost {
        anchors.fill: parent
    }

    DialogHost {
        anchors.fill: parent
    }

    FocusRing {
        content: root
    }
}
