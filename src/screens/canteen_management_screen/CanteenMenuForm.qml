import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Quillmar

// A new daily menu: its date, label, optional composition and price.
CanteenFormDialog {
    id: dialog
    objectName: "canteenMenuForm"

    title: "Nouveau menu"

    CanteenDateField {
        objectName: "canteenMenuDate"
        Layout.fillWidth: true
        label: "Date"
        text: dialog.form ? dialog.form.date : ""
        onPickRequested: dialog.form.pickDate("date")
    }

    LabeledTextField {
        objectName: "canteenMenuLabel"
        Layout.fillWidth: true
        label: "Menu du jour"
        onTextChanged: if (dialog.form) dialog.form.label = text
    }

    ColumnLayout {
        Layout.fillWidth: true
        spacing: Theme.spacingXS

        AppText {
            text: "Composition (facultative)"
            textStyle: Theme.label
            color: Theme.titleText
        }

        ScrollView {
            // Only ever scrolled up and down: a reader is offered the one bar that moves, named
            // for what it scrolls.
            ScrollBar.vertical.Accessible.name: "Défilement de la composition"
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            Layout.fillWidth: true
            // Two lines at most, then scrolling.
            Layout.preferredHeight: Math.min(Math.max(description.contentHeight, description.font.pixelSize * 1.35),
                                             2 * description.font.pixelSize * 1.35)
                                    + description.topPadding + description.bottomPadding
            clip: true

            TextArea {
                id: description
                objectName: "canteenMenuDescription"
                Accessible.name: "Composition (facultative)"
                wrapMode: TextEdit.Wrap
                font.family: Theme.fontFamily
                font.pixelSize: 15
                onTextChanged: if (dialog.form) dialog.form.description = text
                background: Rectangle {
                    radius: Theme.fieldRadius
                    color: Theme.fieldFill
                    border.color: description.activeFocus ? Theme.palette.primary : Theme.fieldBorder
                    border.width: description.activeFocus ? Theme.fieldFocusedBorderWidth : Theme.fieldBorderWidth
                }
            }
        }
    }

    LabeledTextField {
        objectName: "canteenMenuPrice"
        Layout.fillWidth: true
        label: "Prix (FCFA)"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        text: "0"
        errorText: dialog.form ? dialog.form.amountError : ""
        onTextChanged: if (dialog.form) dialog.form.price = text
    }
}
