import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import QtQuick.Layouts
import Quillmar

// The white card holding the sign-in form.
Rectangle {
    id: card
    objectName: "loginCard"

    required property SessionController session
    required property LoginScreenState loginState
    property bool canGoBack: false

    signal back()

    radius: 28
    color: "white"
    border.color: "#E7EAF1"
    border.width: 1
    implicitHeight: content.implicitHeight + 56

    readonly property bool codeMode: loginState.mode === LoginScreenState.AccessCode

    function submit() {
        if (!form.validate())
            return
        submitButton.forceActiveFocus()
        loginState.submit(codeField.text, emailField.text, passwordField.text)
    }

    Connections {
        target: card.loginState
        function onFormResetRequested() {
            form.reset()
        }
    }

    ColumnLayout {
        id: content
        x: 28
        y: 28
        width: card.width - 56
        spacing: 18

        RowLayout {
            id: headerRow
            objectName: "loginHeaderRow"
            Layout.fillWidth: true
            spacing: 0

            BackButton {
                visible: card.canGoBack
                onClicked: card.back()
            }

            Item {
                visible: card.canGoBack
                implicitWidth: 8
            }

            BrandMark {
                onDark: false
            }

            Item {
                Layout.fillWidth: true
            }

            SecurityBadge {
                visible: headerRow.width >= 440
            }
        }

        Text {
            Layout.fillWidth: true
            text: "Bienvenue sur Quillmar"
            font.family: Theme.headlineMedium.font.family
            font.weight: Theme.headlineMedium.font.weight
            font.pixelSize: 28
            color: "#12213C"
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        Text {
            Layout.fillWidth: true
            text: "Connectez-vous à votre espace scolaire sécurisé."
            color: "#69738D"
            font.family: Theme.fontFamily
            font.pixelSize: 16
            wrapMode: Text.WordWrap
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        ModeSelector {
            Layout.fillWidth: true
            mode: card.loginState.mode
            onSelected: mode => card.loginState.selectMode(mode)
        }

        FormGroup {
            id: form
            Layout.fillWidth: true
            implicitHeight: card.codeMode ? codeGroup.implicitHeight : credentialGroup.implicitHeight

            ColumnLayout {
                id: codeGroup
                objectName: "access-code-fields"
                width: form.width
                spacing: 14
                visible: card.codeMode
                onVisibleChanged: if (visible) { switchIn.target = codeGroup; switchIn.restart(); codeField.forceActiveFocus() }

                InfoBox {
                    Layout.fillWidth: true
                    color: "#E8EDFF"
                    iconName: "badge"
                    text: "Enseignant, eleve ou parent : utilisez le code remis par votre etablissement."
                }

                LabeledTextField {
                    id: codeField
                    objectName: "accessCodeField"
                    Layout.fillWidth: true
                    label: "Code Quillmar"
                    hint: "P-ABC-234-XYZ"
                    leadingIcon: "key"
                    inputMethodHints: Qt.ImhUppercaseOnly | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
                    formatter: function (text) { return card.loginState.formatAccessCode(text) }
                    validator: function (text) { return card.loginState.validateAccessCode(text) }
                    onSubmitted: card.submit()
                    Component.onCompleted: forceActiveFocus()
                }
            }

            ColumnLayout {
                id: credentialGroup
                objectName: "credential-fields"
                width: form.width
                spacing: 14
                visible: !card.codeMode
                onVisibleChanged: if (visible) { switchIn.target = credentialGroup; switchIn.restart() }

                InfoBox {
                    Layout.fillWidth: true
                    color: "#FFF4DB"
                    iconName: "admin_panel_settings"
                    iconColor: "#9A6200"
                    text: "Reserve aux administrateurs, comptables et surveillants."
                }

                LabeledTextField {
                    id: emailField
                    objectName: "emailField"
                    Layout.fillWidth: true
                    label: "Adresse e-mail"
                    leadingIcon: "mail"
                    inputMethodHints: Qt.ImhEmailCharactersOnly
                    validator: function (text) { return card.loginState.validateEmail(text) }
                }

                LabeledTextField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.fillWidth: true
                    label: "Mot de passe"
                    leadingIcon: "lock"
                    echoMode: card.loginState.obscurePassword ? TextInput.Password : TextInput.Normal
                    validator: function (text) { return card.loginState.validatePassword(text) }
                    onSubmitted: card.submit()
                    trailingItem: Component {
                        ToolButton {
                            objectName: "passwordVisibilityButton"
                            Accessible.name: card.loginState.obscurePassword ? "Afficher le mot de passe"
                                                                             : "Masquer le mot de passe"
                            onClicked: card.loginState.toggleObscurePassword()
                            contentItem: MaterialIcon {
                                name: card.loginState.obscurePassword ? "visibility" : "visibility_off"
                                color: "#69738D"
                            }
                        }
                    }
                }
            }

            ParallelAnimation {
                id: switchIn
                property Item target: codeGroup
                NumberAnimation {
                    target: switchIn.target
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: AppMotion.disabled ? 0 : 280
                    easing.type: Easing.OutCubic
                }
                NumberAnimation {
                    target: switchIn.target
                    property: "x"
                    from: form.width * 0.04
                    to: 0
                    duration: AppMotion.disabled ? 0 : 280
                    easing.type: Easing.OutCubic
                }
            }
        }

        Button {
            id: submitButton
            objectName: "submitButton"
            Layout.fillWidth: true
            implicitHeight: Theme.buttonHeight
            enabled: !card.session.busy
            onClicked: card.submit()
            // The label is drawn by the content item, not the button's own text.
            Accessible.name: submitLabel.text
            // An elevated button of the theme (56 high, corners of 16) in the card's dark blue:
            // the style's own button is drawn inside margins and with nearly square corners.
            topInset: 0
            bottomInset: 0
            leftInset: 0
            rightInset: 0

            background: Rectangle {
                radius: Theme.buttonRadius
                // Stays dark while busy, under the white progress indicator.
                color: "#1B315B"
                layer.enabled: true
                layer.effect: ElevationEffect {
                    elevation: 6
                }
            }

            contentItem: Item {
                implicitHeight: 24

                BusyIndicator {
                    objectName: "submitBusyIndicator"
                    anchors.centerIn: parent
                    width: 22
                    height: 22
                    running: card.session.busy
                    visible: card.session.busy
                    Material.accent: "white"
                }

                Row {
                    objectName: "submitLabelRow"
                    anchors.centerIn: parent
                    spacing: 8
                    visible: !card.session.busy

                    Text {
                        id: submitLabel
                        objectName: "submitLabel"
                        text: card.codeMode ? "Acceder a mon espace" : "Se connecter"
                        color: "white"
                        font: Theme.labelLarge.font
                        anchors.verticalCenter: parent.verticalCenter
                    }

                    MaterialIcon {
                        name: "arrow_forward"
                        size: 20
                        color: "white"
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
            }
        }

        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 0

            MaterialIcon {
                name: "lock"
                size: 12
                color: "#69738D"
                anchors.verticalCenter: parent.verticalCenter
            }

            Text {
                objectName: "loginFooter"
                text: "  Connexion chiffrée  •  " + card.session.apiBaseUrl
                color: "#69738D"
                font.family: Theme.fontFamily
                font.pixelSize: 11
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
