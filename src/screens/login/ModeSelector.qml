import QtQuick
import QtQuick.Layouts
import Quillmar

// The two sign-in modes side by side in a grey track.
Rectangle {
    id: selector

    property int mode: LoginScreenState.AccessCode
    signal selected(int mode)

    radius: 18
    color: "#E9ECF4"
    implicitHeight: 54

    RowLayout {
        anchors.fill: parent
        anchors.margins: Theme.spacing2XS
        spacing: Theme.spacing2XS

        ModeButton {
            objectName: "modeAccessCode"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Code d acces"
            iconName: "key"
            selected: selector.mode === LoginScreenState.AccessCode
            onClicked: selector.selected(LoginScreenState.AccessCode)
        }

        ModeButton {
            objectName: "modeCredentials"
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            label: "Administration"
            iconName: "admin_panel_settings"
            selected: selector.mode === LoginScreenState.Credentials
            onClicked: selector.selected(LoginScreenState.Credentials)
        }
    }
}
