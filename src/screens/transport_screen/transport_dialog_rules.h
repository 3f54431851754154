#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <functional>
#include <optional>

// What the network's configuration dialogs list, when their values are complete, and what they
// send; kept apart from the screen's state so that each rule is checked alone.
namespace transport {

// Labels of the configuration's items in the dialogs.
QUILLMAR_EXPORT QString stopLabel(const Json &stop);
QUILLMAR_EXPORT QString routeLabel(const Json &route);
QUILLMAR_EXPORT QString routeStopLabel(const Json &routeStop);
QUILLMAR_EXPORT QString vehicleLabel(const Json &vehicle);
QUILLMAR_EXPORT QString driverLabel(const Json &driver);
QUILLMAR_EXPORT QString studentLabel(const Json &student);
QUILLMAR_EXPORT QString driverUserLabel(const Json &user);

// [{id, label}] of the items, in their order, valued by their id (0 when they have none).
QUILLMAR_EXPORT QVariantList options(const QList<Json> &items, const std::function<QString(const Json &)> &label);
// [{id, stops: [{id, label}]}] of the lines, so that the assignment dialog offers a line's own stops.
QUILLMAR_EXPORT QVariantList routeStopOptions(const QList<Json> &routes);

// The message of a dialog that cannot open, or nothing.
QUILLMAR_EXPORT std::optional<QString> routePrecondition(qsizetype stops);
QUILLMAR_EXPORT std::optional<QString> assignmentPrecondition(qsizetype students, qsizetype routes);
QUILLMAR_EXPORT std::optional<QString> tripPrecondition(qsizetype routes, qsizetype vehicles, qsizetype drivers);

// A line's stops in the order they were ticked: ticking appends, unticking removes and the
// stops after it move up one place.
QUILLMAR_EXPORT QList<qint64> toggledStop(QList<qint64> ticked, qint64 stopId);

// The dialogs' values once they are complete; nothing when they are not (nothing is sent then).
// Texts are kept as typed: the endpoint methods trim them.
struct StopValues {
    QString name;
    QString address;
};
QUILLMAR_EXPORT std::optional<StopValues> stopValues(const Json &values);

struct VehicleValues {
    QString label;
    QString registrationNumber;
    int capacity = 0;
};
QUILLMAR_EXPORT std::optional<VehicleValues> vehicleValues(const Json &values);

struct DriverValues {
    QString name;
    QString phone;
    QString licenseNumber;
    std::optional<qint64> userId;
};
QUILLMAR_EXPORT std::optional<DriverValues> driverValues(const Json &values);

struct RouteValues {
    QString name;
    QString code;
    QList<qint64> stopIds;
};
QUILLMAR_EXPORT std::optional<RouteValues> routeValues(const Json &values, const QList<qint64> &ticked);

struct AssignmentValues {
    qint64 studentId = 0;
    qint64 routeId = 0;
    qint64 pickupStopId = 0;
    qint64 dropoffStopId = 0;
};
QUILLMAR_EXPORT std::optional<AssignmentValues> assignmentValues(const Json &values);

struct TripValues {
    qint64 routeId = 0;
    qint64 vehicleId = 0;
    qint64 driverId = 0;
    QString direction;
};
QUILLMAR_EXPORT std::optional<TripValues> tripValues(const Json &values);

// A trip is first planned ten minutes after the dialog opens.
QUILLMAR_EXPORT QDateTime initialTripMoment(const QDateTime &opened);
// The days the date picker offers: from one day before now to 365 days after.
QUILLMAR_EXPORT QDate firstTripDay(const QDateTime &now);
QUILLMAR_EXPORT QDate lastTripDay(const QDateTime &now);
// The local moment of the chosen day at the chosen hour and minute, seconds 0.
QUILLMAR_EXPORT QDateTime pickedTripMoment(QDate day, int hour, int minute);

} // namespace transport
