#pragma once

#include "quillmar_export.h"
#include "screens/admissions_management_screen/admissions_rows.h"
#include "services/json.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariantList>

#include <functional>
#include <optional>

// The admissions follow-up screen's rules and texts, kept apart from its state so that each is
// checked alone.
namespace admissions {

inline constexpr int kSnackBarMs = 4000;

inline const QString kAllStatuses = QStringLiteral("all");
inline const QString kReview = QStringLiteral("review");
inline const QString kReject = QStringLiteral("reject");
inline const QString kFollowUp = QStringLiteral("follow_up");
inline const QString kReminder = QStringLiteral("reminder");

// The follow-up's default date: one day after the dialog opens.
inline constexpr qint64 kDefaultDelaySeconds = 86400;
// The last day the follow-up date picker offers.
inline const QDate kLastScheduleDate{2100, 1, 1};

// Where the screen reads the time, so that tests can fix it.
using Clock = std::function<QDateTime()>;

// The label of a request's status; an unknown status shows as its value with blanks for "_".
QUILLMAR_EXPORT QString statusLabel(const QString &status);
// The filter chips: "all" first, then the three known statuses.
QUILLMAR_EXPORT QList<AdmissionChipRow> statusChips();
// [{value, label}] of the follow-up types, the preselected "reminder" first.
QUILLMAR_EXPORT QVariantList followUpTypes();
// A card's actions menu, the same for every request.
QUILLMAR_EXPORT QList<AdmissionActionRow> actionEntries();

// The positions in `requests` of those the chip shows: all of them for "all", otherwise those
// whose status is exactly the chip's value.
QUILLMAR_EXPORT QList<int> visibleIndexes(const QList<Json> &requests, const QString &filter);

// The id that every action sends back, as an integer; none when the request has no numeric id.
QUILLMAR_EXPORT std::optional<qint64> requestId(const Json &request);
QUILLMAR_EXPORT QString cardTitle(const Json &request);
// "parent · phone", line break, "class · source", and when follow-ups are planned a third line
// "N suivi(s) planifié(s)".
QUILLMAR_EXPORT QString cardSubtitle(const Json &request);

// "15/03/2026 à 09:05".
QUILLMAR_EXPORT QString scheduleText(const QDateTime &when);
// Local time without zone designator: "2026-03-20T16:30:00.000".
QUILLMAR_EXPORT QString scheduleIso(const QDateTime &when);
// The picked day at the picked hour and minute, local time, seconds zero; none when the picks
// do not make a valid moment.
QUILLMAR_EXPORT std::optional<QDateTime> pickedSchedule(const QDate &day, int hour, int minute);

} // namespace admissions
