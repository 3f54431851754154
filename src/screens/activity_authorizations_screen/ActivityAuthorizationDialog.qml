import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// Confirms one decision on an authorization request, with an optional comment. Opened through
// Dialogs: the confirming button closes with {comment}, "Annuler" with false; dismissing it gives
// nothing.
ColumnLayout {
    id: dialog
    objectName: "activityAuthorizationDialog"

    property bool authorize: true

    spacing: Theme.spacing2XL
    implicitWidth: 420

    DialogHeading {
        objectName: "authorizationDialogTitle"
        text: dialog.authorize ? "Autoriser la sortie ?" : "Refuser la sortie ?"
        font.weight: Font.Normal
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingXS

        AppText {
            text: "Commentaire facultatif"
            textStyle: Theme.label
            color: Theme.titleText
        }

        // Grows with the comment up to three lines, then scrolls.
        ScrollView {
            id: commentScroll
            // Only ever scrolled up and down: a reader is offered the one bar that moves, named
            // for what it scrolls.
            ScrollBar.vertical.Accessible.name: "Défilement du commentaire"
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            Layout.fillWidth: true
            Layout.preferredHeight: Math.min(comment.implicitHeight,
                                             3 * Math.ceil(metrics.lineSpacing) + comment.topPadding + comment.bottomPadding)

            TextArea {
                id: comment
                objectName: "authorizationComment"
                Accessible.name: "Commentaire facultatif"
                wrapMode: TextEdit.Wrap
                leftPadding: Theme.spacing2XL
                rightPadding: Theme.spacing2XL
                topPadding: Theme.spacingXL
                bottomPadding: Theme.spacingXL
                color: Theme.titleText

                FontMetrics {
                    id: metrics
                    font: comment.font
                }

                background: Rectangle {
                    radius: Theme.fieldRadius
                    color: Theme.fieldFill
                    border.width: comment.activeFocus ? Theme.fieldFocusedBorderWidth : Theme.fieldBorderWidth
                    border.color: comment.activeFocus ? Theme.palette.primary : Theme.fieldBorder
                }
            }
        }
    }

    RowLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingS

        Item { Layout.fillWidth: true }

        Button {
            objectName: "authorizationCancelButton"
            text: "Annuler"
            flat: true
            font.capitalization: Font.MixedCase
            onClicked: Dialogs.close(false)
        }

        Button {
            objectName: "authorizationConfirmButton"
            text: dialog.authorize ? "J’autorise" : "Je refuse"
            highlighted: true
            font.capitalization: Font.MixedCase
            onClicked: Dialogs.close({ comment: comment.text })
        }
    }
}
