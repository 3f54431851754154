import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Publishes a new announcement or edits one. Opened by the announcements screen with the form it
// made for this dialog; closes with true once the server has the announcement, and stays open
// with everything typed when the save is refused.
ColumnLayout {
    id: dialog
    objectName: "announcementFormDialog"

    required property AnnouncementFormState form
    property bool editing: false
    // The form ends with the dialog and may be gone while the closing popup still shows.
    readonly property bool saving: form ? form.saving : false

    spacing: Theme.spacing2XL

    DialogHeading {
        objectName: "announcementFormTitle"
        text: dialog.editing ? "Modifier l’annonce" : "Publier une annonce"
    }

    LabeledTextField {
        id: titleField
        objectName: "announcementTitleField"
        Layout.fillWidth: true
        label: "Titre *"
        onTextChanged: if (dialog.form) dialog.form.title = text
        Component.onCompleted: text = dialog.form.title
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingXS

        AppText {
            text: "Contenu *"
            textStyle: Theme.label
            color: Theme.titleText
        }

        ScrollView {
            // Only ever scrolled up and down: a reader is offered the one bar that moves, named
            // for what it scrolls.
            ScrollBar.vertical.Accessible.name: "Défilement du contenu"
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            Layout.fillWidth: true
            readonly property real lineHeight: contentInput.font.pixelSize * 1.35
            readonly property real chrome: contentInput.topPadding + contentInput.bottomPadding
            // Four lines high, growing with the text up to seven, then scrolling.
            Layout.preferredHeight: Math.min(Math.max(contentInput.contentHeight, 4 * lineHeight), 7 * lineHeight) + chrome
            clip: true

            TextArea {
                id: contentInput
                objectName: "announcementContentField"
                Accessible.name: "Contenu *"
                wrapMode: TextEdit.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 15
                // Inside the drawn border, as in the single-line fields above it.
                leftPadding: Theme.spacing2XL
                rightPadding: Theme.spacing2XL
                topPadding: Theme.spacingL
                bottomPadding: Theme.spacingL
                onTextChanged: if (dialog.form) dialog.form.content = text
                Component.onCompleted: text = dialog.form.content
                background: Rectangle {
                    radius: Theme.fieldRadius
                    color: Theme.fieldFill
                    border.color: contentInput.activeFocus ? Theme.palette.primary : Theme.fieldBorder
                    border.width: contentInput.activeFocus ? Theme.fieldFocusedBorderWidth : Theme.fieldBorderWidth
                }
            }
        }
    }

    LabeledTextField {
        id: audienceField
        objectName: "announcementTargetField"
        Layout.fillWidth: true
        label: "Destinataires"
        hint: "Tous, parents, enseignants…"
        onTextChanged: if (dialog.form) dialog.form.target = text
        Component.onCompleted: text = dialog.form.target

        // A pick closes the suggestions until the field is edited or focused again.
        property bool m_dismissed: false

        Connections {
            target: audienceField.input
            function onActiveFocusChanged() {
                if (audienceField.input.activeFocus)
                    audienceField.m_dismissed = false
            }
            function onTextEdited() {
                audienceField.m_dismissed = false
            }
        }

        LookupSuggestionPanel {
            objectName: "announcementTargetSuggestions"
            anchorItem: audienceField.input
            preferredWidth: 280
            iconName: "groups"
            labels: dialog.form ? dialog.form.audienceLabels : []
            // Guarded by a statement, not a conditional expression: see the panel's indices. The lint
            // of this Qt takes a list of numbers for a number.
            // qmllint disable type
            indices: {
                if (!dialog.form)
                    return []
                return dialog.form.suggestionIndices(audienceField.text)
            }
            // qmllint enable type
            wanted: audienceField.input.activeFocus && !audienceField.m_dismissed
            onPicked: function (optionIndex) {
                audienceField.m_dismissed = true
                audienceField.text = dialog.form.audienceKeys[optionIndex]
                audienceField.input.cursorPosition = audienceField.text.length
            }
        }
    }

    RowLayout {
        Layout.alignment: Qt.AlignRight
        spacing: Theme.spacingS

        Button {
            objectName: "announcementFormCancel"
            text: "Annuler"
            flat: true
            enabled: !dialog.saving
            onClicked: Dialogs.close()
        }

        Button {
            objectName: "announcementFormSave"
            text: "Publier"
            highlighted: true
            enabled: !dialog.saving
            onClicked: dialog.form.save()
        }
    }

    Connections {
        target: dialog.form
        function onSaved() { Dialogs.close(true) }
    }
}
