/*
 * Reads the school-transport overview's JSON into the screen's text and decisions. Four readers
 * (list, id, member, text) return an empty value or a fallback when a member is missing or of the
 * wrong type, and the other functions build on them. The status helpers map the server's status
 * words to French labels and pass an unknown word through unchanged. The trip helpers choose a
 * card's action, icon and whether its passengers may be checked; passengerButtons gives the next
 * attendance moves for a status, and the key functions build the busy keys of writes.
 */
#include "screens/transport_screen/transport_rules.h"

#include "common/local_date_time.h"
#include "models/record_fields.h"

namespace transport {

namespace {

// Shown for either side of stopsLine whose stop is missing, e.g. "- → École".
const QString kMissingStop = QStringLiteral("-");
const QString kDot = QStringLiteral(" · ");

} // namespace

QList<Json> list(const Json &value)
{
    QList<Json> items;
    // A non-array gives an empty list, and non-object entries are dropped: [{"id": 1}, 3, null]
    // yields one item.
    if (!value.is_array())
        return items;
    for (const Json &item : value) {
        if (item.is_object())
            items.append(item);
    }
    return items;
}

qint64 id(const Json &object)
{
    return record_fields::wholeNumberOr(object, "id", 0);
}

Json member(const Json &object, const char *key)
{
    // A null, text or other non-object member becomes {}, so a following text() call falls back
    // instead of failing.
    return record_fields::object(object, key).value_or(Json::object());
}

QString text(const Json &object, const char *key, const QString &fallback)
{
    if (!object.is_object())
        return fallback;
    const auto found = object.find(key);
    // A null member falls back like a missing one; any other value goes through textForm, so a
    // capacity of 40 reads "40".
    if (found == object.end() || found->is_null())
        return fallback;
    return record_fields::textForm(*found);
}

QString statusLabel(const QString &tripStatus)
{
    if (tripStatus == QLatin1String("planned"))
        return QStringLiteral("Planifié");
    if (tripStatus == QLatin1String("in_progress"))
        return QStringLiteral("En cours");
    if (tripStatus == QLatin1String("completed"))
        return QStringLiteral("Terminé");
    if (tripStatus == QLatin1String("cancelled"))
        return QStringLiteral("Annulé");
    // An unknown status shows as its raw word instead of being hidden.
    return tripStatus;
}

QString attendanceStatusLabel(const QString &passengerStatus)
{
    if (passengerStatus == QLatin1String("waiting"))
        return QStringLiteral("En attente");
    if (passengerStatus == QLatin1String("boarded"))
        return QStringLiteral("À bord");
    if (passengerStatus == QLatin1String("absent"))
        return QStringLiteral("Absent");
    if (passengerStatus == QLatin1String("alighted"))
        return QStringLiteral("Descendu");
    return passengerStatus;
}

QString tripStatus(const Json &trip)
{
    return text(trip, "status", QStringLiteral("planned"));
}

QString passengerStatus(const Json &passenger)
{
    return text(passenger, "status", QStringLiteral("waiting"));
}

QString dateTimeLabel(const QDateTime &moment)
{
    const QDate day = moment.date();
    const QTime time = moment.time();
    // Pads to two digits, so 9 o'clock reads "09".
    const auto twoDigits = [](int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); };
    return twoDigits(day.day()) + QLatin1Char('/') + twoDigits(day.month()) + QLatin1Char('/') +
           QString::number(day.year()) + kDot + twoDigits(time.hour()) + QLatin1Char(':') + twoDigits(time.minute());
}

QString dateTimeText(const Json &value)
{
    if (value.is_null())
        return QString();
    // A value readable as a local date-time is shown in the label form; any other text stands as
    // given, and other JSON values in their text form.
    if (const std::optional<QDateTime> moment = screens::localDateTime(value))
        return dateTimeLabel(*moment);
    return value.is_string() ? json::toQString(value.get<std::string>()) : record_fields::textForm(value);
}

QString direction(const Json &trip)
{
    // Only "dropoff" reads "Retour"; a missing or other direction reads "Ramassage".
    return text(trip, "direction") == QLatin1String("dropoff") ? QStringLiteral("Retour") : QStringLiteral("Ramassage");
}

QString bannerText(const Json &overview)
{
    const QString profile = text(overview, "profile");
    if (profile == QLatin1String("manager"))
        return QStringLiteral("Configurez le réseau, planifiez les trajets et contrôlez les pointages.");
    if (profile == QLatin1String("driver"))
        return QStringLiteral(
            "Vos trajets et vos passagers uniquement. Les pointages peuvent être conservés hors ligne.");
    // A missing or unknown profile gets the parents' text.
    return QStringLiteral("Consultez la ligne, les arrêts et la présence à bord de vos enfants.");
}

QString tripAction(bool canOperate, const QString &status)
{
    // Non-operators never get an action; for operators, completed, cancelled or unknown statuses
    // get none either.
    if (!canOperate)
        return QString();
    if (status == QLatin1String("planned"))
        return QStringLiteral("start");
    if (status == QLatin1String("in_progress"))
        return QStringLiteral("finish");
    return QString();
}

bool passengersOperable(bool canOperate, const QString &status)
{
    // Only "completed" and "cancelled" lock the passengers; an unknown status stays operable.
    return canOperate && status != QLatin1String("completed") && status != QLatin1String("cancelled");
}

QString tripIcon(const QString &status)
{
    if (status == QLatin1String("completed"))
        return QStringLiteral("check");
    if (status == QLatin1String("in_progress"))
        return QStringLiteral("bus");
    // Planned, cancelled and unknown statuses all show the clock.
    return QStringLiteral("clock");
}

QString tripTitle(const Json &trip)
{
    return text(member(trip, "route"), "code") + kDot + direction(trip);
}

QString tripDetails(const Json &trip)
{
    return text(member(trip, "vehicle"), "label", QStringLiteral("Bus")) + kDot +
           text(member(trip, "driver"), "name", QStringLiteral("Chauffeur")) + kDot + statusLabel(tripStatus(trip));
}

QList<PassengerButton> passengerButtons(const QString &status)
{
    // Moves go waiting → boarded or absent, absent → boarded, boarded → alighted; "alighted" and
    // unknown statuses offer no button, and only "Absent" is not tonal.
    if (status == QLatin1String("waiting"))
        return {{QStringLiteral("Monté"), QStringLiteral("boarded"), true, QStringLiteral("login")},
                {QStringLiteral("Absent"), QStringLiteral("absent"), false, QStringLiteral("person_off")}};
    if (status == QLatin1String("absent"))
        return {{QStringLiteral("Corriger : monté"), QStringLiteral("boarded"), true, QStringLiteral("login")}};
    if (status == QLatin1String("boarded"))
        return {{QStringLiteral("Descendu"), QStringLiteral("alighted"), true, QStringLiteral("logout")}};
    return {};
}

QString passengerName(const Json &passenger)
{
    return text(member(passenger, "student"), "name", QStringLiteral("Élève"));
}

QString stopsLine(const Json &record)
{
    return text(member(record, "pickup_stop"), "name", kMissingStop) + QStringLiteral(" → ") +
           text(member(record, "dropoff_stop"), "name", kMissingStop);
}

QString passengerDetails(const Json &passenger)
{
    return stopsLine(passenger) + kDot + attendanceStatusLabel(passengerStatus(passenger));
}

QString assignmentTitle(const Json &assignment)
{
    return text(member(assignment, "student"), "name", QStringLiteral("Élève"));
}

QString assignmentRouteLine(const Json &assignment)
{
    const Json route = member(assignment, "route");
    return text(route, "code") + kDot + text(route, "name");
}

QString attendanceKey(const Json &passenger, const QString &action)
{
    // An id-less passenger gives "null" in the key; id 12 with "boarded" gives
    // "attendance-12-boarded".
    return QStringLiteral("attendance-") + text(passenger, "id", QStringLiteral("null")) + QLatin1Char('-') + action;
}

QString tripKey(const Json &trip, const QString &status)
{
    // A trip without an id gives 0, e.g. "trip-0-in_progress".
    return QStringLiteral("trip-") + QString::number(id(trip)) + QLatin1Char('-') + status;
}

QString tripStatusSavedText(const QString &status)
{
    // Only a start gets its own text; every other status change reads as an update.
    return status == QLatin1String("in_progress") ? QStringLiteral("Trajet démarré.")
                                                  : QStringLiteral("Trajet mis à jour.");
}

} // namespace transport
