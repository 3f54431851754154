/*
 * Reads one mobile-money payment from JSON and answers questions about its state for the payment
 * screens. fromJson gives every field a default when its member is missing, so the label and name
 * helpers never need to check for absent objects. The status predicates and statusLabel compare
 * the raw status text against fixed codes.
 */
#include "models/mobile_money_transaction.h"

#include "models/record_fields.h"

namespace {

// A string amount is kept verbatim and a number goes through numberText; anything else, including
// a missing member or a non-object source, gives "0".
QString amountText(const Json &object)
{
    if (object.is_object()) {
        const auto amount = object.find("amount");
        if (amount != object.end()) {
            if (amount->is_string())
                return json::toQString(amount->get_ref<const std::string &>());
            if (amount->is_number())
                return record_fields::numberText(*amount);
        }
    }
    return QStringLiteral("0");
}

} // namespace

MobileMoneyTransaction MobileMoneyTransaction::fromJson(const Json &object)
{
    MobileMoneyTransaction transaction;
    transaction.referenceId = record_fields::textOr(object, "reference_id", {});
    transaction.status = record_fields::textOr(object, "status", transaction.status);
    transaction.amount = amountText(object);
    transaction.currency = record_fields::textOr(object, "currency", transaction.currency);
    transaction.failureReason = record_fields::text(object, "failure_reason");
    // An absent or non-object student or fee becomes an empty object, so studentName and feeName
    // fall back to their default labels.
    transaction.student = record_fields::object(object, "student").value_or(Json::object());
    transaction.fee = record_fields::object(object, "fee").value_or(Json::object());
    transaction.payment = record_fields::object(object, "payment");
    return transaction;
}

bool MobileMoneyTransaction::isSuccessful() const
{
    return status == QLatin1String("successful");
}

bool MobileMoneyTransaction::isPending() const
{
    // A status outside the five known codes makes all three predicates false.
    return status == QLatin1String("created") || status == QLatin1String("pending") ||
           status == QLatin1String("submission_unknown");
}

bool MobileMoneyTransaction::isFailed() const
{
    return status == QLatin1String("failed");
}

QString MobileMoneyTransaction::statusLabel() const
{
    if (status == QLatin1String("created"))
        return QStringLiteral("Initialisation");
    if (status == QLatin1String("pending"))
        return QStringLiteral("En attente de validation MTN");
    if (status == QLatin1String("submission_unknown"))
        return QStringLiteral("Vérification MTN en cours");
    if (status == QLatin1String("successful"))
        return QStringLiteral("Paiement confirmé");
    if (status == QLatin1String("failed"))
        return QStringLiteral("Paiement échoué");
    return status;
}

std::optional<QString> MobileMoneyTransaction::receiptNumber() const
{
    if (!payment)
        return std::nullopt;
    return record_fields::text(*payment, "receipt_number");
}

QString MobileMoneyTransaction::feeName() const
{
    return record_fields::textOr(fee, "type", QStringLiteral("Frais scolaire"));
}

QString MobileMoneyTransaction::studentName() const
{
    if (const auto name = record_fields::text(student, "name"))
        return *name;
    // The name wins; without it the matricule is used, and without that "Élève".
    return record_fields::textOr(student, "matricule", QStringLiteral("Élève"));
}
