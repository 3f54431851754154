/*
 * Turns one parent-teacher meeting's JSON into the Card its list shows, filling gaps with fixed
 * texts: "—" for a missing name or date, "Rendez-vous" for a missing subject and 20 minutes for a
 * missing length.
 */
#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_rules.h"

#include "common/local_date_time.h"
#include "models/record_fields.h"

namespace parent_teacher_meetings {

namespace {

const QString kDash = QStringLiteral("—");
// A meeting whose length the server leaves out is a standard slot.
const QString kDefaultMinutes = QStringLiteral("20");

// Absent when the member gives no text or only blank text, so each caller's default applies.
std::optional<QString> filledText(const Json &object, const char *key)
{
    std::optional<QString> value = record_fields::text(object, key);
    if (!value || record_fields::isBlank(*value))
        return std::nullopt;
    return value;
}

QString nameOf(const Json &meeting, const char *key)
{
    const Json person = record_fields::object(meeting, key).value_or(Json::object());
    return filledText(person, "name").value_or(kDash);
}

QString minutesOf(const Json &meeting)
{
    // A number shows in numberText form, e.g. 30 gives "30"; a non-blank text is taken as sent;
    // anything else gives "20".
    const Json minutes = meeting.value("duration_minutes", Json());
    if (minutes.is_number())
        return record_fields::numberText(minutes);
    return filledText(meeting, "duration_minutes").value_or(kDefaultMinutes);
}

} // namespace

QString dateText(const Json &value)
{
    const std::optional<QDateTime> moment = screens::localDateTime(value);
    return moment ? moment->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : kDash;
}

Card cardOf(const Json &record)
{
    const Json meeting = json::asObject(record);
    Card card;
    card.title = filledText(meeting, "subject").value_or(QStringLiteral("Rendez-vous"));
    // With no date and no length the line reads "— · 20 min".
    card.schedule = dateText(meeting.value("scheduled_at", Json())) + QStringLiteral(" · ") + minutesOf(meeting) +
                    QStringLiteral(" min");
    card.student = QStringLiteral("Élève : ") + nameOf(meeting, "student");
    card.teacher = QStringLiteral("Enseignant : ") + nameOf(meeting, "teacher");
    const Json status = meeting.value("status", Json());
    // A null or missing status gives empty text; any other value gives its text form.
    card.status = status.is_null() ? QString() : record_fields::textForm(status);
    return card;
}

} // namespace parent_teacher_meetings
