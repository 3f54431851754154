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
    property string notice

    signal back()

    radius: 28
    color: "white"
    border.color: "#E7EAF1"
    border.width: 1
    implicitHeight: content.implicitHeight + 56

    readonly property bool codeMode: loginState.mode === LoginScreenState.AccessCode

    function submit() {
        if (!(card.codeMode ? codeGroup : credentialGroup).validate())
            return
        submitButton.forceActiveFocus()
        // The reason for this sign-in is answered by it.
        if (loginState.submit(codeField.text, emailField.text, passwordField.text))
            card.notice = ""
    }

    Connections {
        target: card.loginState
        function onFormResetRequested() {
            codeGroup.reset()
            credentialGroup.reset()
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

        ScreenText {
            Layout.fillWidth: true
            text: "Bienvenue sur Quillmar"
            font.family: Theme.headlineMedium.font.family
            font.weight: Theme.headlineMedium.font.weight
            font.pixelSize: 28
            color: "#12213C"
            wrapMode: Text.WordWrap
        }

        ScreenText {
            Layout.fillWidth: true
            text: "Connectez-vous à votre espace scolaire sécurisé."
            color: Theme.mutedText
            font.family: Theme.fontFamily
            // 15.5 pixels: pixel sizes are whole numbers here, point sizes are not, and a point
            // is 4/3 of a pixel at the logical 96 dots per inch that views are laid out in.
            font.pointSize: 15.5 * 0.75
            wrapMode: Text.WordWrap
        }

        // Why the sign-in came back by itself (the server ended the session): said in the card,
        // where it stays until the next sign-in starts, not in a snack bar that could be missed.
        InfoBox {
            objectName: "signInNotice"
            Layout.fillWidth: true
            visible: card.notice !== ""
            color: Theme.noticeFill
            iconName: "lock"
            iconColor: Theme.noticeIcon
            text: card.notice
            namedByText: true
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
        }

        ModeSelector {
            Layout.fillWidth: true
            mode: card.loginState.mode
            onSelected: mode => card.loginState.selectMode(mode)
        }

        // The field group of the current mode. On a mode switch the old group switches out while
        // the new one switches in, both at once over 280 ms; only the group of the current mode
        // takes input and is validated.
        Item {
            id: groups
            Layout.fillWidth: true
            implicitHeight: card.codeMode ? codeGroup.implicitHeight : credentialGroup.implicitHeight

            FormGroup {
                id: codeGroup
                objectName: "access-code-fields"
                width: groups.width
                enabled: card.codeMode
                visible: card.codeMode || modeSwitch.outgoing === codeGroup

                ColumnLayout {
                    width: codeGroup.width
                    spacing: Theme.spacingXL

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
            }

            FormGroup {
                id: credentialGroup
                objectName: "credential-fields"
                width: groups.width
                enabled: !card.codeMode
                visible: !card.codeMode || modeSwitch.outgoing === credentialGroup

                ColumnLayout {
                    width: credentialGroup.width
                    spacing: Theme.spacingXL

                    InfoBox {
                        Layout.fillWidth: true
                        color: Theme.noticeFill
                        iconName: "admin_panel_settings"
                        iconColor: Theme.noticeIcon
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
                                    color: Theme.mutedText
                                }
                            }
                        }
                    }
                }
            }

            Connections {
                target: card
                function onCodeModeChanged() {
                    modeSwitch.switchGroups(card.codeMode ? codeGroup : credentialGroup,
                                            card.codeMode ? credentialGroup : codeGroup)
                    // The new mode's first field takes the focus, wherever the switch came from.
                    if (card.codeMode)
                        codeField.forceActiveFocus()
                    else
                        emailField.forceActiveFocus()
                }
            }

            // The outgoing group plays the incoming curve backwards: ease-in-cubic applied to a
            // progress running from 1 down to 0 is, over time, the out-cubic shape.
            ParallelAnimation {
                id: modeSwitch
                objectName: "loginModeSwitch"

                property Item incoming: codeGroup
                property Item outgoing: null
                readonly property real distance: groups.width * 0.04

                function switchGroups(comingIn, goingOut) {
                    stop()
                    incoming = comingIn
                    outgoing = goingOut
                    start()
                }

                onFinished: {
                    outgoing.opacity = 1
                    outgoing.x = 0
                    outgoing = null
                }

                NumberAnimation {
                    target: modeSwitch.incoming
                    property: "opacity"
                    from: 0
                    to: 1
                    duration: 280
                    easing.type: Easing.OutCubic
                }
                NumberAnimation {
                    target: modeSwitch.incoming
                    property: "x"
                    from: modeSwitch.distance
                    to: 0
                    duration: 280
                    easing.type: Easing.OutCubic
                }
                NumberAnimation {
                    target: modeSwitch.outgoing
                    property: "opacity"
                    from: 1
                    to: 0
                    duration: 280
                    easing.type: Easing.OutCubic
                }
                NumberAnimation {
                    target: modeSwitch.outgoing
                    property: "x"
                    from: 0
                    to: modeSwitch.distance
                    duration: 280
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
                color: Theme.brandNavy
                layer.enabled: true
                layer.effect: ElevationEffect {
                    elevation: 6
                }
            }

            contentItem: Item { // qmllint disable deferred-property-id
                id: submitContent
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
                    spacing: Theme.spacingS
                    visible: !card.session.busy

                    // One line, cut with an ellipsis when the card is too narrow for it.
                    Text {
                        id: submitLabel
                        objectName: "submitLabel"
                        width: Math.min(implicitWidth, submitContent.width - submitArrow.width - parent.spacing)
                        text: card.codeMode ? "Acceder a mon espace" : "Se connecter"
                        color: "white"
                        font: Theme.labelLarge.font
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        anchors.verticalCenter: parent.verticalCenter
                        // Read out as the name of the button it draws.
                        Accessible.ignored: true
                    }

                    MaterialIcon {
                        id: submitArrow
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
                color: Theme.mutedText
                anchors.verticalCenter: parent.verticalCenter
            }

            AppText {
                objectName: "loginFooter"
                text: "  Connexion chiffrée  •  " + card.session.apiBaseUrl
                color: Theme.mutedText
                textStyle: Theme.overline
                font.weight: Font.Normal
            }
        }
    }
}
