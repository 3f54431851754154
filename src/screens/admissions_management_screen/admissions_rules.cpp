/*
 * Stateless helpers that turn the server's request records into filter chips, menu entries and
 * card texts, format scheduled moments, and turn the pickers' values back into a moment.
 * memberText gives a fallback for records that are not objects or that lack a member or hold null
 * in it.
 */
#include "screens/admissions_management_screen/admissions_rules.h"

#include "models/record_fields.h"

#include <QtCore/QTime>
#include <QtCore/QVariantMap>

namespace {

QVariantMap choice(const QString &value, const QString &label)
{
    return {{QStringLiteral("value"), value}, {QStringLiteral("label"), label}};
}

// A member in its text form; a missing or null member takes the fallback.
QString memberText(const Json &request, const char *key, const QString &fallback)
{
    if (!request.is_object())
        return fallback;
    const auto found = request.find(key);
    if (found == request.end() || found->is_null())
        return fallback;
    return record_fields::textForm(*found);
}

qsizetype followUpCount(const Json &request)
{
    if (!request.is_object())
        return 0;
    const auto found = request.find("follow_ups");
    // A follow_ups member that is not an array counts as zero, so the card shows no follow-up
    // line.
    return found != request.end() && found->is_array() ? static_cast<qsizetype>(found->size()) : 0;
}

} // namespace

namespace admissions {

QString statusLabel(const QString &status)
{
    if (status == QLatin1String("en_etude"))
        return QStringLiteral("En étude");
    if (status == QLatin1String("rejetee"))
        return QStringLiteral("Rejetée");
    if (status == QLatin1String("nouvelle"))
        return QStringLiteral("Nouvelle");
    // An unknown status keeps its letters: "liste_attente" shows as "liste attente".
    return QString(status).replace(u'_', u' ');
}

QList<AdmissionChipRow> statusChips()
{
    QList<AdmissionChipRow> chips{{kAllStatuses, QStringLiteral("Toutes")}};
    for (const char *status : {"nouvelle", "en_etude", "rejetee"})
        chips.append({QLatin1String(status), statusLabel(QLatin1String(status))});
    return chips;
}

QVariantList followUpTypes()
{
    // Order matters: the draft starts at index 0, so kReminder has to stay first.
    return {choice(kReminder, QStringLiteral("Relance")),
            choice(QStringLiteral("appointment"), QStringLiteral("Rendez-vous")),
            choice(QStringLiteral("test_admission"), QStringLiteral("Test d’admission"))};
}

QList<AdmissionActionRow> actionEntries()
{
    return {{QStringLiteral("Mettre en étude"), kReview},
            {QStringLiteral("Planifier un suivi"), kFollowUp},
            {QStringLiteral("Rejeter"), kReject}};
}

QList<int> visibleIndexes(const QList<Json> &requests, const QString &filter)
{
    QList<int> shown;
    for (int i = 0; i < requests.size(); ++i) {
        // The comparison with record_fields::text's result is exact, case included.
        if (filter == kAllStatuses || record_fields::text(requests[i], "status") == filter)
            shown.append(i);
    }
    return shown;
}

std::optional<qint64> requestId(const Json &request)
{
    return record_fields::wholeNumber(request, "id");
}

QString cardTitle(const Json &request)
{
    return memberText(request, "student_name", QStringLiteral("Élève"));
}

QString cardSubtitle(const Json &request)
{
    // A missing parent name leaves nothing before the separator: a record holding only phone
    // "0600" gives " · 0600", then "Classe non renseignée · Sans source" on the second line.
    QString subtitle = memberText(request, "parent_name", QString()) + QStringLiteral(" · ") +
                       memberText(request, "phone", QStringLiteral("Téléphone non renseigné")) + u'\n' +
                       memberText(request, "class", QStringLiteral("Classe non renseignée")) + QStringLiteral(" · ") +
                       memberText(request, "source", QStringLiteral("Sans source"));
    if (const qsizetype planned = followUpCount(request); planned > 0)
        subtitle += u'\n' + QString::number(planned) + QStringLiteral(" suivi(s) planifié(s)");
    return subtitle;
}

QString scheduleText(const QDateTime &when)
{
    const QDate day = when.date();
    const QTime time = when.time();
    // Day, month, hour and minute are padded to two digits and the year is not: 7 January 2027 at
    // 18:30 gives "07/01/2027 à 18:30".
    const auto twoDigits = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return twoDigits(day.day()) + u'/' + twoDigits(day.month()) + u'/' + QString::number(day.year()) +
           QStringLiteral(" à ") + twoDigits(time.hour()) + u':' + twoDigits(time.minute());
}

QString scheduleIso(const QDateTime &when)
{
    // QDateTime keeps milliseconds only, so there are never microseconds to append.
    return when.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

std::optional<QDateTime> pickedSchedule(const QDate &day, int hour, int minute)
{
    const QTime time(hour, minute);
    // QTime rejects hours above 23 or minutes above 59, so hour 24 gives none.
    if (!day.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime moment(day, time);
    // The combined moment is checked too; none comes back whenever QDateTime judges it invalid.
    return moment.isValid() ? std::optional<QDateTime>(moment) : std::nullopt;
}

} // namespace admissions
