#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>

#include <optional>

// What the client decides about a request from its method, path and body alone: which changes
// carry an idempotency key, which may wait in the outbox, how queued changes of one record are
// told apart, and which paths the answer cache may also serve from their bare form.
namespace request_rules {

// The path without its query and fragment.
QUILLMAR_EXPORT QString barePath(const QString &path);

// A query that picks records by an id ("student_id=5") must never be answered offline with the
// records of another id, so it is neither cached under nor served from its bare path.
QUILLMAR_EXPORT bool selectsById(const QString &path);

// Every change of the API outside sign-in carries an idempotency key, so that a retry after a
// lost answer is not applied twice.
QUILLMAR_EXPORT bool requiresMutationIdempotency(const QString &method, const QString &path);

// The changes that may wait in the outbox when the server cannot be reached.
QUILLMAR_EXPORT bool queueable(const QString &method, const QString &path);

// "method:bare path:record id": queued changes of one record share it, so the outbox can tell
// which of them concern the same record.
QUILLMAR_EXPORT QString entityKey(const QString &method, const QString &path, const std::optional<Json> &body);

} // namespace request_rules
