/*
 * Turns one authorization request object into the texts its card shows, with a fallback for each
 * missing or blank member, and maps the server's status words onto the three card states. cardOf
 * reads the nested activity and student objects through member, which yields an empty object when
 * they are absent. Each lookup under them therefore falls back instead of failing.
 */
#include "screens/activity_authorizations_screen/activity_authorizations_rules.h"

#include "common/local_date_time.h"
#include "models/record_fields.h"

namespace activity_authorizations {

namespace {

const QString kDash = QStringLiteral("—");

// A member's text, or none when it is missing, not a text or blank: a blank title or name would
// leave an empty line where the fallback belongs.
std::optional<QString> filledText(const Json &object, const char *key)
{
    std::optional<QString> value = record_fields::text(object, key);
    if (!value || record_fields::isBlank(*value))
        return std::nullopt;
    return value;
}

Json member(const Json &object, const char *key)
{
    return record_fields::object(object, key).value_or(Json::object());
}

} // namespace

QString dateText(const Json &value)
{
    const std::optional<QDateTime> moment = screens::localDateTime(value);
    // The quotes keep "à" as literal text in the format rather than as format letters.
    return moment ? moment->toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm")) : kDash;
}

Status statusOf(const Json &request)
{
    const QString status = record_fields::textOr(request, "status", QString());
    if (status == QLatin1String("pending_authorization"))
        return Status::Pending;
    if (status == QLatin1String("registered"))
        return Status::Granted;
    // "pending_authorization" gives Pending and "registered" gives Granted; any other word, or the
    // empty text of a missing status, gives Refused.
    return Status::Refused;
}

Card cardOf(const Json &request)
{
    const Json activity = member(request, "activity");
    Card card;
    card.title = filledText(activity, "title").value_or(QStringLiteral("Activité"));
    card.student = filledText(member(request, "student"), "name").value_or(kDash);
    // A missing starts_at reads as null, which dateText shows as the dash.
    card.date = dateText(activity.value("starts_at", Json()));
    card.location = filledText(activity, "location");
    card.reason = filledText(activity, "reason").value_or(QStringLiteral("Aucune précision communiquée."));
    // The deadline is set only for a non-blank text, so a missing, blank or non-text deadline
    // stays absent. A non-blank text that is no date still shows as the dash.
    if (const Json deadline = activity.value("deadline", Json());
        deadline.is_string() && !record_fields::isBlank(json::toQString(deadline.get<std::string>())))
        card.deadline = dateText(deadline);
    card.status = statusOf(request);
    return card;
}

QString statusName(Status status)
{
    switch (status) {
    case Status::Pending:
        return QStringLiteral("pending");
    case Status::Granted:
        return QStringLiteral("granted");
    case Status::Refused:
        // Refused leaves the switch to share the final return, which also covers any value outside
        // the enum.
        break;
    }
    return QStringLiteral("refused");
}

QString decisionSavedText(bool authorize)
{
    return authorize ? QStringLiteral("Autorisation enregistrée.") : QStringLiteral("Refus enregistré.");
}

} // namespace activity_authorizations
