/*
 * Turns the network's configuration records and a closed dialog's values into what the six dialogs
 * list and what they send. The label functions build display text from JSON records through text()
 * from the transport rules, and options() and routeStopOptions() wrap those labels into id/label
 * rows for the dialogs' pickers. The precondition functions decide whether a dialog may open at
 * all. The *Values functions turn a dialog's returned JSON into a typed struct only when every
 * required field is there. The trip-moment helpers give the starting moment and the day range of
 * the trip dialog's pickers and build the moment they return; no function keeps any state.
 */
#include "screens/transport_screen/transport_dialog_rules.h"

#include "models/record_fields.h"
#include "screens/transport_screen/transport_rules.h"

namespace transport {

namespace {

// Separator between the parts of a combined label, as in "L1 · Centre".
const QString kDot = QStringLiteral(" · ");

// The field's text exactly as typed, empty when absent; only filled() trims, so the struct keeps
// any surrounding spaces.
QString typed(const Json &values, const char *key)
{
    return record_fields::textOr(values, key, QString());
}

// Text of only spaces counts as empty, so "   " fails every required-field check.
bool filled(const QString &text)
{
    return !text.trimmed().isEmpty();
}

// A picked id as a whole number, or nothing when record_fields::wholeNumber finds none.
std::optional<qint64> chosen(const Json &values, const char *key)
{
    return record_fields::wholeNumber(values, key);
}

} // namespace

QString stopLabel(const Json &stop)
{
    return text(stop, "name", QStringLiteral("Arrêt"));
}

QString routeLabel(const Json &route)
{
    return text(route, "code") + kDot + text(route, "name");
}

QString routeStopLabel(const Json &routeStop)
{
    return text(routeStop, "position") + QStringLiteral(". ") + text(routeStop, "name");
}

QString vehicleLabel(const Json &vehicle)
{
    return text(vehicle, "label") + kDot + text(vehicle, "capacity") + QStringLiteral(" places");
}

QString driverLabel(const Json &driver)
{
    return text(driver, "name");
}

QString studentLabel(const Json &student)
{
    QString group = QStringLiteral("Sans classe");
    // The pupil's class may sit under any of three keys; the first present, non-null one in this
    // order wins, e.g. {"class": "6A", "class_name": "Sixième"} shows "6A", and with none of them
    // the label reads "Sans classe".
    for (const char *key : {"group_class", "class", "class_name"}) {
        if (student.is_object() && student.contains(key) && !student[key].is_null()) {
            group = text(student, key);
            break;
        }
    }
    return text(student, "name") + QStringLiteral(" (") + group + QStringLiteral(")") + kDot +
           text(student, "matricule");
}

QString driverUserLabel(const Json &user)
{
    return text(user, "name", QStringLiteral("Compte"));
}

QVariantList options(const QList<Json> &items, const std::function<QString(const Json &)> &label)
{
    QVariantList rows;
    rows.reserve(items.size());
    for (const Json &item : items)
        rows.append(QVariantMap{{QStringLiteral("id"), id(item)}, {QStringLiteral("label"), label(item)}});
    return rows;
}

// Each line's "stops" go through list(), so a line whose stops member is missing or not an array
// gets an empty stops list rather than an error.
QVariantList routeStopOptions(const QList<Json> &routes)
{
    QVariantList rows;
    for (const Json &route : routes)
        rows.append(
            QVariantMap{{QStringLiteral("id"), id(route)},
                        {QStringLiteral("stops"), options(list(route.value("stops", Json())), routeStopLabel)}});
    return rows;
}

std::optional<QString> routePrecondition(qsizetype stops)
{
    // Two stops are the least a line can have, the same bound routeValues() puts on the ticked
    // stops.
    if (stops < 2)
        return QStringLiteral("Créez au moins deux arrêts avant la ligne.");
    return std::nullopt;
}

std::optional<QString> assignmentPrecondition(qsizetype students, qsizetype routes)
{
    if (students == 0 || routes == 0)
        return QStringLiteral("Créez une ligne et vérifiez la présence des élèves.");
    return std::nullopt;
}

std::optional<QString> tripPrecondition(qsizetype routes, qsizetype vehicles, qsizetype drivers)
{
    if (routes == 0 || vehicles == 0 || drivers == 0)
        return QStringLiteral("Une ligne, un bus et un chauffeur sont nécessaires.");
    return std::nullopt;
}

QList<qint64> toggledStop(QList<qint64> ticked, qint64 stopId)
{
    // `ticked` is a copy; removeOne drops the first match and says whether it found one, e.g. [4,
    // 7, 9] toggled on 7 gives [4, 9], and toggling 7 again gives [4, 9, 7].
    if (!ticked.removeOne(stopId))
        ticked.append(stopId);
    return ticked;
}

std::optional<StopValues> stopValues(const Json &values)
{
    StopValues stop{typed(values, "name"), typed(values, "address")};
    if (!filled(stop.name))
        return std::nullopt;
    return stop;
}

std::optional<VehicleValues> vehicleValues(const Json &values)
{
    bool whole = false;
    // "12" and " 12 " give 12; "", "12.5" or "douze" leave `whole` false, and 0 or a negative
    // count is refused too.
    const int capacity = typed(values, "capacity").trimmed().toInt(&whole);
    VehicleValues vehicle{typed(values, "label"), typed(values, "registration_number"), capacity};
    if (!filled(vehicle.label) || !filled(vehicle.registrationNumber) || !whole || capacity <= 0)
        return std::nullopt;
    return vehicle;
}

std::optional<DriverValues> driverValues(const Json &values)
{
    DriverValues driver{typed(values, "name"), typed(values, "phone"), typed(values, "license_number"),
                        chosen(values, "user_id")};
    if (!filled(driver.name) || !filled(driver.phone) || !filled(driver.licenseNumber))
        return std::nullopt;
    return driver;
}

std::optional<RouteValues> routeValues(const Json &values, const QList<qint64> &ticked)
{
    // The stop ids come from the draft's ticked order, not from the dialog's values.
    RouteValues route{typed(values, "name"), typed(values, "code"), ticked};
    if (!filled(route.name) || !filled(route.code) || route.stopIds.size() < 2)
        return std::nullopt;
    return route;
}

std::optional<AssignmentValues> assignmentValues(const Json &values)
{
    const std::optional<qint64> student = chosen(values, "student_id");
    const std::optional<qint64> route = chosen(values, "route_id");
    const std::optional<qint64> pickup = chosen(values, "pickup_stop_id");
    const std::optional<qint64> dropoff = chosen(values, "dropoff_stop_id");
    // All four ids are needed; whether the pickup and dropoff stops belong to the chosen line is
    // not checked here.
    if (!student || !route || !pickup || !dropoff)
        return std::nullopt;
    return AssignmentValues{*student, *route, *pickup, *dropoff};
}

std::optional<TripValues> tripValues(const Json &values)
{
    const std::optional<qint64> route = chosen(values, "route_id");
    const std::optional<qint64> vehicle = chosen(values, "vehicle_id");
    const std::optional<qint64> driver = chosen(values, "driver_id");
    if (!route || !vehicle || !driver)
        return std::nullopt;
    // Only the exact text "dropoff" is kept; a missing or any other direction is sent as "pickup".
    const QString direction =
        typed(values, "direction") == QLatin1String("dropoff") ? QStringLiteral("dropoff") : QStringLiteral("pickup");
    return TripValues{*route, *vehicle, *driver, direction};
}

QDateTime initialTripMoment(const QDateTime &opened)
{
    // 10 × 60 seconds: a dialog opened at 23:55 starts at 00:05 of the next day, since addSecs
    // carries over midnight.
    return opened.addSecs(10 * 60);
}

QDate firstTripDay(const QDateTime &now)
{
    return now.date().addDays(-1);
}

QDate lastTripDay(const QDateTime &now)
{
    return now.date().addDays(365);
}

QDateTime pickedTripMoment(QDate day, int hour, int minute)
{
    // No time spec is given, so the moment is local time; picking 7 and 5 gives 07:05:00.
    return QDateTime(day, QTime(hour, minute, 0));
}

} // namespace transport
