import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// A pupil's monthly canteen subscription: the pupil, its start, optional end and monthly amount.
CanteenFormDialog {
    id: dialog
    objectName: "canteenSubscriptionForm"

    title: "Nouvel abonnement"

    CanteenStudentField {
        form: dialog.form
    }

    CanteenDateField {
        objectName: "canteenSubscriptionStart"
        Layout.fillWidth: true
        label: "Début"
        text: dialog.form ? dialog.form.startsAt : ""
        onPickRequested: dialog.form.pickDate("startsAt")
    }

    CanteenDateField {
        objectName: "canteenSubscriptionEnd"
        Layout.fillWidth: true
        label: "Fin (facultative)"
        text: dialog.form ? dialog.form.endsAt : ""
        onPickRequested: dialog.form.pickDate("endsAt")
    }

    LabeledTextField {
        objectName: "canteenSubscriptionAmount"
        Layout.fillWidth: true
        label: "Montant mensuel (FCFA)"
        inputMethodHints: Qt.ImhFormattedNumbersOnly
        errorText: dialog.form ? dialog.form.amountError : ""
        onTextChanged: if (dialog.form) dialog.form.monthlyAmount = text
    }
}
