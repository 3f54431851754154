#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <optional>

// How the extracurricular activities read on their cards and what the creation dialog sends,
// apart from the screen's state so that each rule is checked alone.
namespace extracurricular {

inline constexpr int kSnackBarMs = 4000;
inline constexpr qint64 kDefaultDelaySeconds = 86400;

// [{value, label}] in the dialog's order; the first is preselected.
QUILLMAR_EXPORT QVariantList kinds();
// The label of a kind value; anything unknown, or none, is a club.
QUILLMAR_EXPORT QString kindLabel(const Json &kind);

QUILLMAR_EXPORT bool isParent(const QStringList &roles);
QUILLMAR_EXPORT bool isAdmin(const QStringList &roles);

// "02/04/2026 · 14:00" of the start as written, or of its instant in UTC when it names a zone;
// a text that is not an ISO 8601 date is shown unchanged.
QUILLMAR_EXPORT QString startLabel(const QString &text);

QUILLMAR_EXPORT QString cardTitle(const Json &activity);
// The kind, then the start with the location, then the capacity when the activity has one.
QUILLMAR_EXPORT QString cardSubtitle(const Json &activity);
QUILLMAR_EXPORT bool needsParentAuthorization(const Json &activity);

// The dialog's start line: "15/03/2026 à 09:05".
QUILLMAR_EXPORT QString dialogStartLabel(const QDateTime &start);
// Local ISO 8601 without a zone, to the millisecond: "2026-03-15T09:05:00.000".
QUILLMAR_EXPORT QString startsAtText(const QDateTime &start);
// A base-10 integer with an optional sign and surrounding blanks; null for anything else.
QUILLMAR_EXPORT Json capacityValue(const QString &text);
// The picked day at the picked hour and minute, local time, seconds zero.
QUILLMAR_EXPORT QDateTime pickedStart(const QDate &day, int hour, int minute);

struct Draft {
    QString kind;
    QString title;
    QDateTime start;
    QString location;
    QString capacity;
    QString description;
    bool parentAuthorization = false;
};

// The creation body, keys in the server's order; none while the title is blank.
QUILLMAR_EXPORT std::optional<Json> createBody(const Draft &draft);

} // namespace extracurricular
