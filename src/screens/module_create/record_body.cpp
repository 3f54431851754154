/*
 * Turns the dialog's typed texts and picks into the JSON body posted for a discipline record, a
 * payment or a cash movement, and reads the fee options from reference data. Amounts and hours are
 * parsed leniently into numbers or null, texts are trimmed, and every body carries today's date as
 * YYYY-MM-DD.
 */
#include "screens/module_create/record_body.h"

#include "models/record_fields.h"

#include <cmath>

namespace recordbody {

namespace {

std::string trimmed(const QString &text)
{
    return json::toStd(text.trimmed());
}

// A missing id becomes JSON null, so the member is still present in the body.
Json optionalId(const std::optional<qint64> &id)
{
    return id ? Json(*id) : Json();
}

// The member's text form when it says something; none for a missing, null or blank member.
std::optional<QString> shownMember(const Json &object, const char *key)
{
    const auto found = object.find(key);
    if (found == object.end() || found->is_null())
        return std::nullopt;
    const QString text = record_fields::textForm(*found);
    if (record_fields::isBlank(text))
        return std::nullopt;
    return text;
}

// Falls back from name to type to "#" followed by the id; a fee with none of the three gives just
// "#".
QString feeLabel(const Json &fee)
{
    if (auto name = shownMember(fee, "name"))
        return *name;
    if (auto type = shownMember(fee, "type"))
        return *type;
    return QLatin1Char('#') + shownMember(fee, "id").value_or(QString());
}

} // namespace

QString requiredError(const QString &text)
{
    return record_fields::isBlank(text) ? QStringLiteral("Champ obligatoire.") : QString();
}

// A whole number is tried first, so "1500" posts as an integer. "12,5" becomes "12.5", fails that
// test and posts as the double 12.5. Blank text posts null.
Json amount(const QString &text)
{
    const QString number = text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    if (number.isEmpty())
        return Json();
    bool whole = false;
    const qint64 integer = number.toLongLong(&whole);
    if (whole)
        return Json(integer);
    bool decimal = false;
    const double value = number.toDouble(&decimal);
    // "inf" and "nan" parse, but JSON has no such numbers.
    if (!decimal || !std::isfinite(value))
        return Json();
    return Json(value);
}

// Only whole numbers count: "2.5" fails toLongLong and posts null rather than a rounded value.
Json wholeHours(const QString &text)
{
    bool ok = false;
    const qint64 hours = text.trimmed().toLongLong(&ok);
    return ok ? Json(hours) : Json();
}

QString dateText(const QDate &date)
{
    // Each part is zero-padded to its width, so month 3 prints as "03".
    const QChar zero(QLatin1Char('0'));
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, zero)
        .arg(date.month(), 2, 10, zero)
        .arg(date.day(), 2, 10, zero);
}

QString initialChoice(const QString &moduleKey)
{
    if (moduleKey == QLatin1String("payments"))
        return QStringLiteral("especes");
    if (moduleKey == QLatin1String("cash"))
        return QStringLiteral("depense");
    return QString();
}

// The texts map by slot as the form's fields name them; for example, a sanction's "first" is its
// type and "second" its hours. Choice and cashMode are posted untrimmed, as the option codes.
Json body(const QString &moduleKey, const FormValues &values, const QDate &today)
{
    const std::string date = json::toStd(dateText(today));
    Json result = Json::object();
    if (moduleKey == QLatin1String("sanctions")) {
        result["student_id"] = optionalId(values.studentId);
        result["type"] = trimmed(values.first);
        result["reason"] = trimmed(values.third);
        result["hours"] = wholeHours(values.second);
        result["date"] = date;
    } else if (moduleKey == QLatin1String("payments")) {
        result["student_id"] = optionalId(values.studentId);
        result["fee_id"] = optionalId(values.feeId);
        result["amount"] = amount(values.first);
        result["mode"] = json::toStd(values.choice);
        result["reference"] = trimmed(values.second);
        result["date"] = date;
    } else if (moduleKey == QLatin1String("cash")) {
        result["type"] = json::toStd(values.choice);
        result["category"] = trimmed(values.second);
        result["amount"] = amount(values.first);
        result["mode"] = json::toStd(values.cashMode);
        result["reference"] = trimmed(values.fourth);
        result["description"] = trimmed(values.third);
        result["date"] = date;
    }
    return result;
}

// Returns an empty list when the data is not an object or has no "fees" array; items that are not
// objects are skipped, and the rest keep the server's order.
QList<FeeOption> fees(const Json &referenceData)
{
    QList<FeeOption> result;
    if (!referenceData.is_object())
        return result;
    const auto list = referenceData.find("fees");
    if (list == referenceData.end() || !list->is_array())
        return result;
    for (const Json &fee : *list) {
        if (fee.is_object())
            result.append(FeeOption{record_fields::wholeNumber(fee, "id"), feeLabel(fee)});
    }
    return result;
}

} // namespace recordbody
