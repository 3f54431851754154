/*
 * Holds the announcement screen's pure rules: the audience table, the manager role test, card
 * texts built from an announcement's JSON members, audience suggestions, and the create, update
 * and delete bodies. dateLabel relies on IsoReader, a cursor-based parser. It accepts extended
 * (YYYY-MM-DD) or basic (YYYYMMDD) dates with an optional time and zone. For a zoned date-time it
 * moves to the UTC calendar day.
 */
#include "screens/announcement_management_screen/announcements_rules.h"

#include "models/record_fields.h"

#include <chrono>

namespace announcements {
namespace {

// Reads an ISO 8601 date or date-time left to right; every step fails on the first unexpected
// character, and the whole text must be consumed.
class IsoReader {
public:
    // Only a reference to the text is kept, so the reader must not outlive it. dateLabel uses it
    // within a single expression.
    explicit IsoReader(const QString &text) : m_text(text) {}

    std::optional<std::chrono::year_month_day> date()
    {
        using namespace std::chrono;
        int y = 0;
        int m = 0;
        int d = 0;
        // The year is always four digits. After that, either both dashes are present or neither
        // is, so "YYYY-MMDD" and "YYYYMM-DD" both fail.
        if (!digits(4, y))
            return std::nullopt;
        if (take(u'-')) {
            if (!digits(2, m) || !take(u'-') || !digits(2, d))
                return std::nullopt;
        } else if (!digits(2, m) || !digits(2, d)) {
            return std::nullopt;
        }
        const year_month_day written{year(y), month(static_cast<unsigned>(m)), day(static_cast<unsigned>(d))};
        // ok() rejects month 0 or 13, day 0, and days the month lacks, such as the 30th of
        // February.
        if (!written.ok())
            return std::nullopt;
        if (atEnd())
            return written;
        // A date with any trailing text needs a T or a space before its time.
        if (!take(u'T') && !take(u' '))
            return std::nullopt;

        int minutes = 0;
        if (!time(minutes))
            return std::nullopt;
        std::optional<int> offset;
        if (!atEnd()) {
            offset = zone();
            if (!offset)
                return std::nullopt;
        }
        if (!atEnd())
            return std::nullopt;
        // Without a zone, the written date is kept; the time is only checked.
        if (!offset)
            return written;
        // floor, unlike truncation, rounds negative spans down. For example, 00:30+02:00 gives
        // 30-120 = -90 minutes, so the day before. And 23:30-02:00 gives 1410+120 = 1530 minutes,
        // so the day after.
        const sys_days utcDay = sys_days(written) + floor<days>(std::chrono::minutes(minutes - *offset));
        return year_month_day(utcDay);
    }

private:
    bool atEnd() const { return m_pos >= m_text.size(); }

    bool take(char16_t c)
    {
        // Nothing is consumed unless the character matches.
        if (atEnd() || m_text.at(m_pos) != QChar(c))
            return false;
        ++m_pos;
        return true;
    }

    bool isDigitAt(qsizetype pos) const
    {
        // Only the ASCII characters '0' to '9' count as digits.
        return pos < m_text.size() && m_text.at(pos) >= QLatin1Char('0') && m_text.at(pos) <= QLatin1Char('9');
    }

    bool digits(int count, int &value)
    {
        value = 0;
        for (int i = 0; i < count; ++i) {
            if (!isDigitAt(m_pos))
                return false;
            value = value * 10 + m_text.at(m_pos).digitValue();
            ++m_pos;
        }
        return true;
    }

    // hh, hh:mm, hh:mm:ss or their basic forms, the lowest one with an optional fraction. Only
    // the minutes of the day matter for a date, even after a shift by a zone offset.
    bool time(int &minutesOfDay)
    {
        int hour = 0;
        int minute = 0;
        int second = 0;
        if (!digits(2, hour) || hour > 23)
            return false;
        // A colon after the hours makes the time extended, and then minutes are required. In basic
        // form, minutes follow only when another digit does.
        const bool extended = take(u':');
        if (extended || isDigitAt(m_pos)) {
            if (!digits(2, minute) || minute > 59)
                return false;
            // Extended seconds need a second colon, so "hh:mmss" stops after the minutes, and the
            // remaining digits later fail in zone(). Seconds are checked against 0 to 59 and then
            // dropped.
            if ((extended && take(u':')) || (!extended && isDigitAt(m_pos))) {
                if (!digits(2, second) || second > 59)
                    return false;
            }
        }
        // The fraction needs at least one digit and may have any number; its value is ignored.
        if (take(u'.') || take(u',')) {
            if (!isDigitAt(m_pos))
                return false;
            while (isDigitAt(m_pos))
                ++m_pos;
        }
        minutesOfDay = hour * 60 + minute;
        return true;
    }

    // Minutes east of UTC.
    std::optional<int> zone()
    {
        // Z means UTC, an offset of 0.
        if (take(u'Z'))
            return 0;
        const bool ahead = take(u'+');
        if (!ahead && !take(u'-'))
            return std::nullopt;
        int hours = 0;
        int minutes = 0;
        if (!digits(2, hours) || hours > 23)
            return std::nullopt;
        const bool extended = take(u':');
        // Minutes follow a colon or, in basic form, any remaining text. So "+hh" at the very end
        // is accepted as whole hours.
        if (extended || !atEnd()) {
            if (!digits(2, minutes) || minutes > 59)
                return std::nullopt;
        }
        const int offset = hours * 60 + minutes;
        // West of UTC is negative; "-05:30" gives -330.
        return ahead ? offset : -offset;
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

QString twoDigits(unsigned value)
{
    // Pads to two digits, so 5 becomes "05".
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

const QList<Audience> &audiences()
{
    // This order fixes the order of audienceKeys, audienceLabels and suggestion indices. The first
    // entry is also targetLabel's fallback.
    static const QList<Audience> list{{QStringLiteral("tous"), QStringLiteral("Tous")},
                                      {QStringLiteral("parents"), QStringLiteral("Parents")},
                                      {QStringLiteral("enseignants"), QStringLiteral("Enseignants")},
                                      {QStringLiteral("eleves"), QStringLiteral("Élèves")},
                                      {QStringLiteral("chauffeurs"), QStringLiteral("Chauffeurs")},
                                      {QStringLiteral("personnel"), QStringLiteral("Personnel")}};
    return list;
}

bool canManage(const QStringList &roles)
{
    // Any one of the three roles is enough, matched exactly and with case.
    return roles.contains(QStringLiteral("ROLE_ADMIN")) || roles.contains(QStringLiteral("ROLE_SURVEILLANT")) ||
           roles.contains(QStringLiteral("ROLE_COMPTABLE"));
}

QString targetLabel(const QString &target)
{
    for (const Audience &audience : audiences()) {
        if (audience.key == target)
            return audience.label;
    }
    // Keys match exactly, so "Parents" with a capital P also falls back to the first label.
    return audiences().front().label;
}

QString dateLabel(const QString &text)
{
    const std::optional<std::chrono::year_month_day> date = IsoReader(text).date();
    if (!date)
        return text;
    // Day and month are padded; the year needs no padding because the parser always reads four
    // digits.
    return QStringLiteral("%1/%2/%3")
        .arg(twoDigits(static_cast<unsigned>(date->day())), twoDigits(static_cast<unsigned>(date->month())),
             QString::number(static_cast<int>(date->year())));
}

std::optional<QString> memberText(const Json &announcement, const char *key)
{
    if (!announcement.is_object())
        return std::nullopt;
    const auto found = announcement.find(key);
    // A null member counts as absent; any other type goes to textForm.
    if (found == announcement.end() || found->is_null())
        return std::nullopt;
    return record_fields::textForm(*found);
}

QString cardTitle(const Json &announcement)
{
    return memberText(announcement, "title").value_or(QStringLiteral("Annonce"));
}

QString cardSubtitle(const Json &announcement)
{
    // A missing target reads as kDefaultTarget. A missing published_at passes an empty text
    // through dateLabel unchanged, so the second line starts with " · ".
    return memberText(announcement, "content").value_or(QString()) + QLatin1Char('\n') +
           dateLabel(memberText(announcement, "published_at").value_or(QString())) + QStringLiteral(" · ") +
           targetLabel(memberText(announcement, "target").value_or(kDefaultTarget));
}

QList<int> suggestionIndices(const QString &typed)
{
    // Matching is done on the unaccented keys, so "élè" suggests nothing while "ele" finds
    // "eleves". An empty query matches every key, because contains of an empty string is true.
    const QString query = typed.trimmed().toLower();
    QList<int> indices;
    for (int i = 0; i < audiences().size(); ++i) {
        if (audiences().at(i).key.contains(query))
            indices.append(i);
    }
    return indices;
}

std::optional<Json> saveBody(const std::optional<Json> &announcement, const QString &title, const QString &content,
                             const QString &target)
{
    const QString trimmedTitle = title.trimmed();
    const QString trimmedContent = content.trimmed();
    // Whitespace-only fields count as blank. The trimmed texts are what get sent.
    if (trimmedTitle.isEmpty() || trimmedContent.isEmpty())
        return std::nullopt;
    Json body = Json::object();
    body["action"] = announcement ? "update" : "create";
    if (announcement)
        body["id"] = announcement->is_object() ? announcement->value("id", Json()) : Json();
    body["title"] = json::toStd(trimmedTitle);
    body["content"] = json::toStd(trimmedContent);
    // The target is not checked against audiences(), so any text, the empty one included, is sent.
    body["target"] = json::toStd(target.trimmed().toLower());
    return body;
}

Json deleteBody(const Json &announcement)
{
    Json body = Json::object();
    body["action"] = "delete";
    // As in saveBody, a missing id is sent as null.
    body["id"] = announcement.is_object() ? announcement.value("id", Json()) : Json();
    return body;
}

} // namespace announcements
