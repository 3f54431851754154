/*
 * Holds stateless helpers shared by the canteen screen and its form. They read lists, ids and
 * fields out of server JSON, turn records into display rows, and build the three request bodies.
 * Fields that are missing or null fall back to the text given for them, and non-object input
 * yields empty results rather than errors.
 */
#include "screens/canteen_management_screen/canteen_rules.h"

#include "models/record_fields.h"
#include "models/typed_amount.h"

#include <QtCore/QDateTime>

namespace canteen {
namespace {

const QString kSeparator = QStringLiteral(" · ");
const QString kPupil = QStringLiteral("Élève");
const QString kNeutral = QStringLiteral("neutral");

// A key holding JSON null counts as absent, so its fallback text is shown.
bool present(const Json &item, const char *key)
{
    if (!item.is_object())
        return false;
    const auto found = item.find(key);
    return found != item.end() && !found->is_null();
}

RecordRow row(const QString &icon, const QString &tone, const QString &title, const QString &subtitle,
              const QString &trailing)
{
    return {icon, tone, title, subtitle, trailing};
}

} // namespace

// A missing key or a non-array value gives an empty list, and entries that are not objects are
// dropped.
QList<Json> items(const Json &overview, const char *key)
{
    QList<Json> found;
    if (!overview.is_object())
        return found;
    const auto list = overview.find(key);
    if (list == overview.end() || !list->is_array())
        return found;
    for (const Json &item : *list) {
        if (item.is_object())
            found.append(item);
    }
    return found;
}

// Top-level keys of records replace the same keys of the overview. For example, overview
// {menus:[a], students:[s]} merged with records {menus:[b]} gives {menus:[b], students:[s]}.
Json merged(const Json &overview, const Json &records)
{
    Json result = json::asObject(overview);
    if (records.is_object()) {
        for (auto entry = records.begin(); entry != records.end(); ++entry)
            result[entry.key()] = entry.value();
    }
    return result;
}

QString shown(const Json &item, const char *key, const QString &fallback)
{
    return present(item, key) ? record_fields::textForm(item.at(key)) : fallback;
}

std::optional<qint64> idOf(const Json &item)
{
    if (!item.is_object())
        return std::nullopt;
    const auto found = item.find("id");
    // Only a JSON integer counts as an id, so a string "7" or a float 7.0 gives none.
    if (found == item.end() || !found->is_number_integer())
        return std::nullopt;
    return found->get<qint64>();
}

RecordRow menuRow(const Json &menu)
{
    const QString description = shown(menu, "description");
    // The title reads "date · label". An empty description shows "Menu du jour", and the price
    // gets " FCFA".
    return row(QStringLiteral("restaurant"), kNeutral, shown(menu, "date") + kSeparator + shown(menu, "label"),
               description.isEmpty() ? QStringLiteral("Menu du jour") : description,
               shown(menu, "price") + QStringLiteral(" FCFA"));
}

RecordRow subscriptionRow(const Json &subscription)
{
    QString period = QStringLiteral("Du ") + shown(subscription, "starts_at");
    // An open-ended subscription shows only "Du" with its start, with no " au" part.
    if (present(subscription, "ends_at"))
        period += QStringLiteral(" au ") + shown(subscription, "ends_at");
    return row(QStringLiteral("card_membership"), kNeutral, shown(subscription, "student_name", kPupil), period,
               shown(subscription, "monthly_amount") + QStringLiteral(" FCFA/mois"));
}

bool isPresent(const Json &attendance)
{
    // Only the exact string "present" counts; a missing status or any other value is shown as
    // absent.
    return attendance.is_object() && attendance.value("status", Json()) == Json("present");
}

RecordRow attendanceRow(const Json &attendance)
{
    const bool here = isPresent(attendance);
    return row(here ? QStringLiteral("check_circle") : QStringLiteral("cancel"),
               here ? QStringLiteral("good") : QStringLiteral("bad"), shown(attendance, "student_name", kPupil),
               shown(attendance, "date") + kSeparator + shown(attendance, "menu_label", QStringLiteral("Sans menu")),
               here ? QStringLiteral("Présent") : QStringLiteral("Absent"));
}

QString studentLabel(const Json &student)
{
    return shown(student, "name", kPupil);
}

QString menuChoiceLabel(const Json &menu)
{
    return shown(menu, "date") + kSeparator + shown(menu, "label");
}

std::optional<double> amountValue(const QString &text)
{
    return typed_amount::value(text);
}

QString dateText(QDate day)
{
    return day.toString(Qt::ISODate);
}

QDate pickerStart(const QString &text, QDate today)
{
    const QString trimmed = text.trimmed();
    // Text that is not a plain ISO date is tried as an ISO date-time, keeping its day. If neither
    // parses, the picker starts today.
    QDate day = QDate::fromString(trimmed, Qt::ISODate);
    if (!day.isValid())
        day = QDateTime::fromString(trimmed, Qt::ISODate).date();
    return day.isValid() ? day : today;
}

Json menuBody(const QString &date, const QString &label, const QString &description, double price)
{
    // Label and description are trimmed, but the date is sent exactly as typed or picked.
    return Json{{"action", "menu"},
                {"date", json::toStd(date)},
                {"label", json::toStd(label.trimmed())},
                {"description", json::toStd(description.trimmed())},
                {"price", price}};
}

Json subscriptionBody(qint64 studentId, const QString &startsAt, const QString &endsAt, double monthlyAmount)
{
    // ends_at is always sent as a string, so an empty end field goes out as an empty string.
    return Json{{"action", "subscription"},
                {"student_id", studentId},
                {"starts_at", json::toStd(startsAt)},
                {"ends_at", json::toStd(endsAt)},
                {"monthly_amount", monthlyAmount}};
}

Json attendanceBody(qint64 studentId, qint64 menuId, const QString &date, const QString &status)
{
    return Json{{"action", "attendance"},
                {"student_id", studentId},
                {"menu_id", menuId},
                {"date", json::toStd(date)},
                {"status", json::toStd(status)}};
}

} // namespace canteen
