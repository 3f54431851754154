/*
 * Provides helpers for the extracurricular screens: the known activity kinds, role tests, the
 * texts of an activity card, and the JSON body that creates an activity. Card texts read activity
 * JSON loosely through memberText, falling back to defaults when a member is absent. startLabel
 * parses an ISO-like timestamp with a regular expression and shows it in UTC. createBody turns a
 * draft into a request and refuses only a blank title.
 */
#include "screens/extracurricular_activity_management_screen/extracurricular_rules.h"

#include "screens/common/member_text.h"

#include <QtCore/QRegularExpression>

namespace extracurricular {

namespace {

struct Kind {
    const char *value;
    const char *label;
};

// The order matters: the first entry is both a new form's default kind and the label shown for an
// unknown kind.
constexpr Kind kKinds[] = {{"club", "Club"}, {"outing", "Sortie pédagogique"}, {"cultural_day", "Journée culturelle"}};

} // namespace

QVariantList kinds()
{
    QVariantList list;
    for (const Kind &kind : kKinds)
        list.append(QVariantMap{{QStringLiteral("value"), QString::fromUtf8(kind.value)},
                                {QStringLiteral("label"), QString::fromUtf8(kind.label)}});
    return list;
}

QString kindLabel(const Json &kind)
{
    if (kind.is_string()) {
        for (const Kind &known : kKinds) {
            if (kind.get<std::string>() == known.value)
                return QString::fromUtf8(known.label);
        }
    }
    // A kind that is not a string or is not listed shows as "Club".
    return QString::fromUtf8(kKinds[0].label);
}

bool isParent(const QStringList &roles)
{
    return roles.contains(QStringLiteral("ROLE_PARENT"));
}

bool isAdmin(const QStringList &roles)
{
    return roles.contains(QStringLiteral("ROLE_ADMIN"));
}

QString startLabel(const QString &text)
{
    // Read by hand rather than through local time: a start is shown as written, and a wall-clock
    // time that local time skips (a daylight-saving gap) must still show.
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?(Z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    // Accepts a date alone or with a time, optional seconds, an ignored fraction, and a zone of Z
    // or ±hh with optional [:]mm. Text that does not match, or names an impossible date or time,
    // comes back unchanged.
    const QRegularExpressionMatch match = iso.match(text.trimmed());
    if (!match.hasMatch())
        return text;
    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt());
    QTime time(0, 0);
    if (match.hasCaptured(4))
        time = QTime(match.captured(4).toInt(), match.captured(5).toInt(),
                     match.hasCaptured(6) ? match.captured(6).toInt() : 0);
    if (!date.isValid() || !time.isValid())
        return text;
    // Times are treated as UTC, so without a zone the shown time equals the written one. With a
    // zone the offset is subtracted: "2026-03-15T10:30:00+02:00" becomes 08:30 and shows as
    // "15/03/2026 · 08:30".
    QDateTime moment(date, time, Qt::UTC);
    if (match.hasCaptured(8)) {
        const QString zone = match.captured(8);
        if (zone != QLatin1String("Z")) {
            const QString digits = QString(zone.mid(1)).remove(u':');
            const int hours = digits.left(2).toInt();
            // "+0530" and "+05:30" both give 5 h 30 min, and "+05" gives 5 h.
            const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
            const int offset = (hours * 3600 + minutes * 60) * (zone.startsWith(u'-') ? -1 : 1);
            moment = moment.addSecs(-offset);
        }
    }
    return moment.toString(QStringLiteral("dd/MM/yyyy · HH:mm"));
}

QString cardTitle(const Json &activity)
{
    return screens::memberText(activity, "title").value_or(QStringLiteral("Activité"));
}

QString cardSubtitle(const Json &activity)
{
    const Json kind = activity.is_object() && activity.contains("kind") ? activity["kind"] : Json();
    QString subtitle =
        kindLabel(kind) + u'\n' + startLabel(screens::memberText(activity, "starts_at").value_or(QString()));
    const std::optional<QString> location = screens::memberText(activity, "location");
    // The location is appended only when non-empty, while the capacity line is added whenever
    // memberText finds the member.
    if (location && !location->isEmpty())
        subtitle += QStringLiteral(" · ") + *location;
    if (const std::optional<QString> capacity = screens::memberText(activity, "capacity"))
        subtitle += QStringLiteral("\nCapacité : ") + *capacity;
    return subtitle;
}

bool needsParentAuthorization(const Json &activity)
{
    if (!activity.is_object())
        return false;
    const auto found = activity.find("parent_authorization");
    // Only a JSON true counts; a string "true" or the number 1 does not.
    return found != activity.end() && found->is_boolean() && found->get<bool>();
}

QString dialogStartLabel(const QDateTime &start)
{
    return start.toString(QStringLiteral("dd/MM/yyyy 'à' HH:mm"));
}

QString startsAtText(const QDateTime &start)
{
    // The clock gives milliseconds at best, so there are never microseconds to append.
    return start.toLocalTime().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz"));
}

Json capacityValue(const QString &text)
{
    // Only an optional sign followed by digits counts. " 12 " trims to 12, while "12.5" or an
    // empty field gives null. A value beyond qlonglong fails toLongLong and also gives null.
    static const QRegularExpression integer(QStringLiteral(R"(^[+-]?\d+$)"));
    const QString trimmed = text.trimmed();
    if (!integer.match(trimmed).hasMatch())
        return Json();
    bool ok = false;
    const qlonglong value = trimmed.toLongLong(&ok);
    return ok ? Json(value) : Json();
}

QDateTime pickedStart(const QDate &day, int hour, int minute)
{
    // Seconds are zero. An out-of-range hour or minute makes an invalid QTime and so an invalid
    // QDateTime, which pickDateTimeFlow ignores.
    return QDateTime(day, QTime(hour, minute));
}

std::optional<Json> createBody(const Draft &draft)
{
    const QString title = draft.title.trimmed();
    // A blank title is the only refusal. Location and description are sent trimmed and possibly
    // empty, and capacity may be null.
    if (title.isEmpty())
        return std::nullopt;
    Json body = Json::object();
    body["kind"] = json::toStd(draft.kind);
    body["title"] = json::toStd(title);
    body["starts_at"] = json::toStd(startsAtText(draft.start));
    body["location"] = json::toStd(draft.location.trimmed());
    body["capacity"] = capacityValue(draft.capacity);
    body["description"] = json::toStd(draft.description.trimmed());
    body["parent_authorization"] = draft.parentAuthorization;
    return body;
}

} // namespace extracurricular
