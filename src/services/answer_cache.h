#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QString>

class SqliteOfflineStore;

// Caches a signed-in answer behind the request that fetched it: nothing waits for the disk, the
// row is written with the answers that follow it within a moment, and a failure to write it is
// only logged, since the caller already has the answer. Every later operation of a store on the
// same database that reads or clears the cache finds the row, or clears it. Like writeCache, a
// document whose "meta" is not an object is refused with std::invalid_argument.
QUILLMAR_EXPORT void cacheAnswerBehind(SqliteOfflineStore &store, QString key, Json document);
// The same for an answer whose JSON text the caller holds as it came from the server: the text is
// stored as it is (no copy of the document, no second encoding), and `document`, the text's parsed
// object, is read only for its revision.
QUILLMAR_EXPORT void cacheAnswerBehind(SqliteOfflineStore &store, QString key, const Json &document, QByteArray text);
