#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>

#include <optional>

struct OfflineConflict;
class RegistrationConflictStrategy;

// What the registration journal shows of its rows and conflicts, computed from the maps as the
// server or the outbox hold them.
namespace registrationjournal {

enum class SyncStatus { Pending, Review, Synced };

// The one-line text of a registration: the pupil, " — ", the class. A missing map (or anything
// that is not an object) reads "Version serveur indisponible".
QUILLMAR_EXPORT QString registrationSummary(const std::optional<Json> &registration);

// Rows without "sync_status" are the server's own, hence synchronised.
QUILLMAR_EXPORT SyncStatus syncStatus(const Json &row);
QUILLMAR_EXPORT QString statusIcon(SyncStatus status);
QUILLMAR_EXPORT QString statusLabel(SyncStatus status);
// The short name of the status for the view's colours: "pending", "review" or "synced".
QUILLMAR_EXPORT QString statusKey(SyncStatus status);

QUILLMAR_EXPORT QString typeLabel(const Json &row);
// The registration date as it comes, " · ", the type's label.
QUILLMAR_EXPORT QString rowSubtitle(const Json &row);

QUILLMAR_EXPORT QString conflictHeading(qsizetype count);
QUILLMAR_EXPORT QString serverLine(const OfflineConflict &conflict);
QUILLMAR_EXPORT QString localLine(const OfflineConflict &conflict);

QUILLMAR_EXPORT QString successMessage(RegistrationConflictStrategy strategy);

} // namespace registrationjournal
