#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>

// How the school-transport overview reads: its lists, trips, passengers and the actions each one
// offers, kept apart from the screen's state so that each rule is checked alone.
namespace transport {

inline constexpr int kSnackBarMs = 4000;

// The JSON objects of a list value; anything but a list is empty and non-objects are skipped.
QUILLMAR_EXPORT QList<Json> list(const Json &value);
// The object's "id" as a whole number (truncated), 0 when it has none.
QUILLMAR_EXPORT qint64 id(const Json &object);
// The member when it is an object, otherwise an empty object.
QUILLMAR_EXPORT Json member(const Json &object, const char *key);
// The member as text (numbers and other values in their text form); `fallback` when it is
// missing or null.
QUILLMAR_EXPORT QString text(const Json &object, const char *key, const QString &fallback = QString());

QUILLMAR_EXPORT QString statusLabel(const QString &tripStatus);
QUILLMAR_EXPORT QString attendanceStatusLabel(const QString &passengerStatus);
// "planned" when the trip says nothing.
QUILLMAR_EXPORT QString tripStatus(const Json &trip);
// "waiting" when the passenger says nothing.
QUILLMAR_EXPORT QString passengerStatus(const Json &passenger);

// "05/03/2026 · 07:07".
QUILLMAR_EXPORT QString dateTimeLabel(const QDateTime &moment);
// An ISO-8601 date-time in local time as dateTimeLabel shows it; a text that is no date-time as
// it stands, nothing as the empty text.
QUILLMAR_EXPORT QString dateTimeText(const Json &value);
QUILLMAR_EXPORT QString direction(const Json &trip);

QUILLMAR_EXPORT QString bannerText(const Json &overview);

// What the trip card offers an operator: "start", "finish" or nothing.
QUILLMAR_EXPORT QString tripAction(bool canOperate, const QString &status);
// Whether the trip's passengers may still be checked in or out (before the busy rule).
QUILLMAR_EXPORT bool passengersOperable(bool canOperate, const QString &status);
// "check", "bus" or "clock".
QUILLMAR_EXPORT QString tripIcon(const QString &status);
QUILLMAR_EXPORT QString tripTitle(const Json &trip);
QUILLMAR_EXPORT QString tripDetails(const Json &trip);

// One button of a passenger row. To QML the action is `actionKey` and the icon `buttonIcon`: a
// button already has an `action` and an `icon`.
struct PassengerButton {
    QString label;
    QString action; // sent as is: "boarded", "absent" or "alighted"
    bool tonal = true;
    QString icon;

    bool operator==(const PassengerButton &) const = default;
    QString key() const { return action; }
    static QList<RowRole<PassengerButton>> roles()
    {
        return {{"label", &PassengerButton::label},
                {"actionKey", &PassengerButton::action},
                {"tonal", &PassengerButton::tonal},
                {"buttonIcon", &PassengerButton::icon}};
    }
};
QUILLMAR_EXPORT QList<PassengerButton> passengerButtons(const QString &status);
QUILLMAR_EXPORT QString passengerName(const Json &passenger);
QUILLMAR_EXPORT QString stopsLine(const Json &record);
QUILLMAR_EXPORT QString passengerDetails(const Json &passenger);

QUILLMAR_EXPORT QString assignmentTitle(const Json &assignment);
QUILLMAR_EXPORT QString assignmentRouteLine(const Json &assignment);

// The busy keys: only their presence matters to the page.
QUILLMAR_EXPORT QString attendanceKey(const Json &passenger, const QString &action);
QUILLMAR_EXPORT QString tripKey(const Json &trip, const QString &status);
QUILLMAR_EXPORT QString tripStatusSavedText(const QString &status);

} // namespace transport
