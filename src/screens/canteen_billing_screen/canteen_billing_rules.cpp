/*
 * Turns the canteen billing map's invoices and payment requests into card rows and menu entries.
 * It also builds the bodies for the screen's billing actions, plus the messages and keys tied to
 * them. actionKey names the change a body makes. invoiceActionKey and requestActionKey get that
 * key by building the very body the row's action would send. So a row's key and the key of its
 * in-flight action are computed the same way.
 */
#include "screens/canteen_billing_screen/canteen_billing_rules.h"

#include "models/record_fields.h"
#include "screens/canteen_management_screen/canteen_rules.h"

namespace canteen_billing {

namespace {

const QString kSeparator = QStringLiteral(" · ");

Json member(const Json &item, const char *key)
{
    // Non-object items and missing keys both give JSON null, so callers compare values without
    // checking types first.
    return item.is_object() ? item.value(key, Json()) : Json();
}

} // namespace

bool isStaff(const QStringList &roles)
{
    return roles.contains(QStringLiteral("ROLE_ADMIN")) || roles.contains(QStringLiteral("ROLE_CANTINIER"));
}

bool settingOn(const Json &billing, const char *key)
{
    const Json settings = member(billing, "settings");
    // Only JSON true counts; "true" and 1 leave the setting off.
    return member(settings, key) == Json(true);
}

bool isSettled(const Json &invoice)
{
    // Only the exact string "paid" settles an invoice.
    return member(invoice, "status") == Json("paid");
}

bool waitsForValidation(const Json &request)
{
    return member(request, "status") == Json("submitted");
}

InvoiceRow invoiceRow(const Json &invoice)
{
    using canteen::shown;
    InvoiceRow row;
    row.settled = isSettled(invoice);
    row.title = shown(invoice, "student_name") + kSeparator + shown(invoice, "month");
    row.subtitle = QStringLiteral("Échéance ") + shown(invoice, "due_at") + QStringLiteral(" · Reste ") +
                   shown(invoice, "outstanding") + QStringLiteral(" FCFA");
    return row;
}

RequestRow requestRow(const Json &request, bool staff)
{
    using canteen::shown;
    RequestRow row;
    row.title =
        shown(request, "student_name") + kSeparator + shown(request, "reference", QStringLiteral("sans référence"));
    row.subtitle = shown(request, "note");
    row.status = shown(request, "status");
    // Non-staff never get a validatable row, whatever the request's status.
    row.validatable = staff && waitsForValidation(request);
    return row;
}

QStringList menuEntries(const Json &billing, const Json &invoice)
{
    QStringList entries;
    // A settled invoice gets no entries, whatever the settings. An open one lists payment before
    // validation, so with both settings on it gets ["mtn", "validation"].
    if (isSettled(invoice))
        return entries;
    if (settingOn(billing, "mtn_enabled"))
        entries.append(kPayEntry);
    if (settingOn(billing, "manual_validation_enabled"))
        entries.append(kValidationEntry);
    return entries;
}

Payment paymentFor(const Json &invoice)
{
    Payment payment;
    payment.studentId = record_fields::wholeNumber(invoice, "student_id");
    payment.feeId = record_fields::wholeNumber(invoice, "fee_id");
    const Json outstanding = member(invoice, "outstanding");
    // A null or missing amount stays empty. Numbers and strings both pass through textForm.
    if (!outstanding.is_null())
        payment.amount = record_fields::textForm(outstanding);
    return payment;
}

Json generateBody(QDate today)
{
    // The first day of today's month, with the month padded: month 3 gives "<year>-03-01".
    const QString month = QStringLiteral("%1-%2-01").arg(today.year()).arg(today.month(), 2, 10, QLatin1Char('0'));
    return Json{{"action", "generate"}, {"month", json::toStd(month)}};
}

Json validateBody(const Json &request)
{
    return Json{{"action", "validate_request"}, {"request_id", member(request, "id")}};
}

Json requestValidationBody(const Json &invoice, const QString &reference, const QString &note)
{
    return Json{{"action", "request_validation"},
                {"invoice_id", member(invoice, "id")},
                {"reference", json::toStd(reference)},
                {"note", json::toStd(note)}};
}

QString doneMessage(const Json &body, const Json &answer)
{
    const QString action = json::stringMember(body, "action").value_or(QString());
    if (action == QLatin1String("request_validation"))
        return QStringLiteral("Demande de validation envoyée à la Cantine.");
    if (action != QLatin1String("generate"))
        return QString();
    std::optional<qint64> count;
    for (const char *key : {"generated", "created"}) {
        const Json value = member(answer, key);
        // The first of "generated" or "created" that holds a non-negative integer wins. A negative
        // or non-integer value is skipped and lets the other key decide.
        if (value.is_number_integer() && value.get<qint64>() >= 0) {
            count = value.get<qint64>();
            break;
        }
    }
    if (!count)
        return QStringLiteral("Factures du mois générées.");
    if (*count == 0)
        return QStringLiteral("Aucune nouvelle facture : le mois est déjà facturé.");
    if (*count == 1)
        return QStringLiteral("1 facture générée pour le mois.");
    return QStringLiteral("%1 factures générées pour le mois.").arg(*count);
}

QString actionKey(const Json &body)
{
    QString key = json::stringMember(body, "action").value_or(QString());
    // The id as it came, in its JSON form, so that the request "41" and the request 41 stay apart.
    for (const char *target : {"invoice_id", "request_id"}) {
        // The generate body has neither id, so its key is just "generate", the same on every day.
        if (body.is_object() && body.contains(target))
            key += QLatin1Char(':') + QString::fromUtf8(json::dump(body.at(target)));
    }
    return key;
}

QString invoiceActionKey(const Json &invoice)
{
    // The reference and note do not enter the key. So while one declaration for an invoice is
    // pending, any other for that invoice is refused.
    return actionKey(requestValidationBody(invoice, QString(), QString()));
}

QString requestActionKey(const Json &request)
{
    return actionKey(validateBody(request));
}

} // namespace canteen_billing
