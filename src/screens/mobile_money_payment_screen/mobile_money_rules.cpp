/*
 * Holds the mobile-money page's rules that need no server: filters and validators for the amount
 * and phone fields, fee labels, preselection after a load, snack-bar wording, and the matching
 * that recognises a request created by a send whose outcome was unknown. Every function is
 * stateless and reads transactions and Json records through the record_fields helpers. upserted
 * and cardOf together turn the list of requests into the cards shown, with the most recently
 * touched request first.
 */
#include "screens/mobile_money_payment_screen/mobile_money_rules.h"

#include "models/amount_text.h"
#include "models/record_fields.h"
#include "models/typed_amount.h"
#include "services/api_exception.h"

namespace mobilemoney {

QString money(const Json &value)
{
    return amountText(value);
}

std::optional<QString> sentAmount(const QString &typed)
{
    return typed_amount::plainText(typed);
}

// Filters without validating: "12 500 F" becomes "12500", and "1.2.3" is kept as it is, so
// amountError decides whether the text is a valid amount.
QString amountTyped(const QString &typed)
{
    QString kept;
    for (const QChar c : typed) {
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char(',') || c == QLatin1Char('.'))
            kept.append(c);
    }
    return kept;
}

// A value of zero or below is refused like unreadable text, so "0" gets the message.
QString amountError(const QString &typed)
{
    const std::optional<double> value = typed_amount::value(typed);
    if (value && *value > 0)
        return {};
    return QStringLiteral("Saisissez un montant valide.");
}

// Only digits are counted, so blanks, "+", dashes and even letters neither help nor hurt. A text
// with 11 digits among blanks passes, while 7 digits fail. The bounds 8 and 15 are both accepted.
QString phoneError(const QString &typed)
{
    qsizetype digits = 0;
    for (const QChar c : typed) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            ++digits;
    }
    if (digits >= 8 && digits <= 15)
        return {};
    return QStringLiteral("Saisissez un numéro international valide.");
}

std::optional<qint64> feeId(const Json &fee)
{
    return record_fields::wholeNumber(fee, "id");
}

QString feeLabel(const Json &fee)
{
    // A fee that is not an object or has no "amount" passes a null Json to money. A missing "type"
    // is shown as "Frais".
    const Json amount = fee.is_object() && fee.contains("amount") ? fee["amount"] : Json();
    return record_fields::textOr(fee, "type", QStringLiteral("Frais")) + QStringLiteral(" · ") + money(amount) +
           QStringLiteral(" FCFA");
}

// Without `wanted`, or when no pupil carries it, the first pupil is chosen, so a stale id from the
// opener falls back to the head of the list.
std::optional<qint64> preselectedStudent(const QList<StudentSummary> &students, std::optional<qint64> wanted)
{
    if (students.isEmpty())
        return std::nullopt;
    for (const StudentSummary &student : students) {
        if (wanted && student.id == *wanted)
            return student.id;
    }
    return students.first().id;
}

// The two optionals are compared, so a fee without an id never matches. If the first fee has no
// id, the result is none even though the list is not empty.
std::optional<qint64> preselectedFee(const QList<Json> &fees, std::optional<qint64> wanted)
{
    if (fees.isEmpty())
        return std::nullopt;
    for (const Json &fee : fees) {
        if (wanted && feeId(fee) == wanted)
            return wanted;
    }
    return feeId(fees.first());
}

QString settledMessage(const MobileMoneyTransaction &transaction)
{
    if (transaction.isSuccessful())
        return QStringLiteral("Paiement confirmé. Reçu ") +
               transaction.receiptNumber().value_or(QStringLiteral("généré")) + QStringLiteral(".");
    // A blank reason would be an empty snack bar: the user must still learn that it failed.
    if (transaction.failureReason && !record_fields::isBlank(*transaction.failureReason))
        return *transaction.failureReason;
    return QStringLiteral("La demande MTN a échoué.");
}

QString sentMessage(const MobileMoneyTransaction &transaction)
{
    return transaction.isPending() ? kSentPending : transaction.statusLabel();
}

QString confirmationText(const QString &phone, const QString &amount)
{
    return QStringLiteral("MTN demandera au titulaire du ") + phone.trimmed() +
           QStringLiteral(" de valider un paiement de ") + amount.trimmed() + QStringLiteral(" FCFA. Continuer ?");
}

// An id missing from the listed request is not held against it. Amounts are compared as numbers,
// so "12500" matches "12500.00". If either amount does not parse, the amount check passes and only
// the ids decide.
bool mayAnswer(const MobileMoneyTransaction &transaction, const PaymentRequest &request)
{
    const std::optional<qint64> student = record_fields::wholeNumber(transaction.student, "id");
    const std::optional<qint64> fee = record_fields::wholeNumber(transaction.fee, "id");
    if ((student && *student != request.studentId) || (fee && *fee != request.feeId))
        return false;
    bool listedIsNumber = false;
    bool sentIsNumber = false;
    const double listed = transaction.amount.toDouble(&listedIsNumber);
    const double sent = request.amount.toDouble(&sentIsNumber);
    return !listedIsNumber || !sentIsNumber || qFuzzyCompare(listed, sent);
}

QString alreadySentMessage(const MobileMoneyTransaction &transaction)
{
    if (transaction.isPending())
        return QStringLiteral("Cette demande était déjà transmise à MTN : validez-la sur le téléphone MTN.");
    return QStringLiteral("Cette demande était déjà transmise à MTN (") + transaction.statusLabel() +
           QStringLiteral(").");
}

// A missing status (no answer, or an unreadable one) counts as unknown, and so does any status
// below 400 or from 500 up. Only 400–499 is a definite refusal, so 409 gives false and 503 gives
// true.
bool outcomeUnknown(const ApiException &failure)
{
    const std::optional<int> status = failure.statusCode();
    return !status || *status < 400 || *status >= 500;
}

// The given transaction always leads the result, so an updated request moves to the top. Every
// older entry with the same reference is dropped, duplicates included.
QList<MobileMoneyTransaction> upserted(const QList<MobileMoneyTransaction> &list,
                                       const MobileMoneyTransaction &transaction)
{
    QList<MobileMoneyTransaction> result{transaction};
    for (const MobileMoneyTransaction &other : list) {
        if (other.referenceId != transaction.referenceId)
            result.append(other);
    }
    return result;
}

// Success takes precedence over failure when choosing the kind, and anything neither successful
// nor failed is shown as waiting. A failed request, or a successful one without a receipt number,
// gets an empty action.
Card cardOf(const MobileMoneyTransaction &transaction)
{
    Card card;
    card.reference = transaction.referenceId;
    card.kind = transaction.isSuccessful() ? QStringLiteral("successful")
                : transaction.isFailed()   ? QStringLiteral("failed")
                                           : QStringLiteral("waiting");
    // The amount goes through json::toStd so that money groups it the same way it groups fee
    // amounts.
    card.title = money(Json(json::toStd(transaction.amount))) + QLatin1Char(' ') + transaction.currency;
    card.studentAndFee = transaction.studentName() + QStringLiteral(" · ") + transaction.feeName();
    const std::optional<QString> receipt = transaction.receiptNumber();
    card.status = transaction.statusLabel();
    if (receipt)
        card.status += QStringLiteral(" · Reçu ") + *receipt;
    if (transaction.isPending())
        card.action = QStringLiteral("check");
    else if (transaction.isSuccessful() && receipt)
        card.action = QStringLiteral("receipt");
    return card;
}

} // namespace mobilemoney
