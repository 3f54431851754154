#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// How the infirmary's visits read and what its two dialogs send, apart from the screen's state so
// that each rule is checked alone.
namespace infirmary {

inline constexpr int kSnackBarMs = 4000;

// The nurse and administrators record visits and protocols; everybody else only reads.
QUILLMAR_EXPORT bool canManage(const QStringList &roles);

// "14/03/2026 09:05" in local time (a value without a zone is local already); "—" when the
// value is missing or not a date.
QUILLMAR_EXPORT QString visitDate(const Json &value);

// The pupil's name, or "Élève", then " · " and the reason.
QUILLMAR_EXPORT QString visitTitle(const Json &visit);

// The date, then a line for the care and one for the incident when the visit carries them.
QUILLMAR_EXPORT QString visitSubtitle(const Json &visit);

// A visit goes out only with a pupil and a reason that is not blank.
QUILLMAR_EXPORT bool visitReady(std::optional<qint64> studentId, const QString &reason);

// The protocol as typed: neither text is trimmed, and an empty review date goes as it is.
QUILLMAR_EXPORT Json protocolBody(qint64 studentId, const QString &protocol, const QString &reviewDueAt);

// Neither save nor the pupil list says why it failed on its own: the user is told this, and the
// server's own message follows when there is one.
QUILLMAR_EXPORT QString failureText(const QString &what, const QString &message);

} // namespace infirmary
