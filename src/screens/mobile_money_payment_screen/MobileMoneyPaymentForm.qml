import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Quillmar

// The payment request form: pupil, fee, amount and the payer's number. Its fields are checked
// only when the user sends; every load puts the pupil (and the opener's amount) back.
Rectangle {
    id: form
    objectName: "mobileMoneyForm"

    required property MobileMoneyPaymentScreenState paymentState

    implicitHeight: column.implicitHeight + 36
    radius: 16
    color: "white"

    Connections {
        target: form.paymentState
        function onFormApplied(amount) {
            var student = form.paymentState.selectedStudent
            studentField.text = student ? student.label : ""
            if (amount !== null && amount !== undefined)
                amountField.text = amount
        }
        // A pick in the drop-down breaks its binding: follow the state's choice from then on.
        function onSelectionChanged() {
            feeField.currentIndex = form.paymentState.selectedFeeIndex
        }
    }

    ColumnLayout {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: Theme.spacingXL

        AppText {
            Layout.fillWidth: true
            text: "Nouvelle demande"
            color: Theme.titleText
            textStyle: Theme.sectionTitle
        }

        AppText {
            Layout.fillWidth: true
            text: "Le reçu sera créé uniquement après confirmation officielle de MTN."
            wrapMode: Text.Wrap
            color: Theme.mutedText
            textStyle: Theme.caption
        }

        AssistedLookupField {
            id: studentField
            objectName: "mobileMoneyStudentField"
            Layout.fillWidth: true
            label: "Élève"
            hint: "Saisissez un nom pour rechercher"
            options: form.paymentState.students
            optionLabel: function (option) { return option.label }
            selected: form.paymentState.selectedStudent
            onOptionSelected: option => form.paymentState.selectStudent(option)
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: Theme.spacingXS

            AppText {
                text: "Frais scolaire"
                textStyle: Theme.label
                color: Theme.titleText
            }

            ComboBox {
                id: feeField
                objectName: "mobileMoneyFeeField"
                Layout.fillWidth: true
                model: form.paymentState.fees
                textRole: "label"
                currentIndex: form.paymentState.selectedFeeIndex
                onActivated: index => form.paymentState.selectFee(index)
            }

            AppText {
                objectName: "mobileMoneyFeeError"
                Layout.fillWidth: true
                visible: text !== ""
                text: form.paymentState.feeError
                wrapMode: Text.Wrap
                textStyle: Theme.footnote
                color: Theme.scheme.error
            }
        }

        LabeledTextField {
            id: amountField
            objectName: "mobileMoneyAmountField"
            Layout.fillWidth: true
            label: "Montant"
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            formatter: function (text) { return form.paymentState.amountTyped(text) }
            errorText: form.paymentState.amountError
            trailingItem: Component {
                AppText {
                    text: "FCFA"
                    color: Theme.mutedText
                }
            }
        }

        LabeledTextField {
            id: phoneField
            objectName: "mobileMoneyPhoneField"
            Layout.fillWidth: true
            label: "Numéro MTN avec indicatif pays"
            hint: "+2290100000000"
            text: "+229"
            inputMethodHints: Qt.ImhDialableCharactersOnly
            errorText: form.paymentState.phoneError
        }

        Button {
            id: submitButton
            objectName: "mobileMoneySubmit"
            text: form.paymentState.submitting ? "Envoi en cours…" : "Payer avec MTN MoMo"
            Layout.fillWidth: true
            highlighted: true
            enabled: form.paymentState.canSubmit
            onClicked: form.paymentState.submit(amountField.text, phoneField.text)
            contentItem: RowLayout {
                spacing: Theme.spacingM

                Item { Layout.fillWidth: true }

                CircularProgress {
                    objectName: "mobileMoneySubmitSpinner"
                    visible: form.paymentState.submitting
                    width: 18
                    height: 18
                    Layout.preferredWidth: 18
                    Layout.preferredHeight: 18
                    strokeWidth: 2
                    color: "white"
                }

                MaterialIcon {
                    visible: !form.paymentState.submitting
                    name: "phone_android"
                    size: 20
                    color: "white"
                }

                AppText {
                    objectName: "mobileMoneySubmitText"
                    text: submitButton.text
                    color: "white"
                    textStyle: Theme.lead
                    font.weight: Font.DemiBold
                    // Read out as the name of the button it draws.
                    Accessible.ignored: true
                }

                Item { Layout.fillWidth: true }
            }
        }
    }
}
