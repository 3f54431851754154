#include "services/offline_store.h"

#include "services/local_database.h"

#include <algorithm>
#include <stdexcept>

namespace {

using Outbox = OutboxOperationsTable;
using Cache = CachedDocumentsTable;
using Conflicts = SyncConflictsTable;

const QString kConflictStatus = QStringLiteral("conflict");

// The stored text as an object; anything else (another JSON value, broken text) is an empty object.
Json decodeMap(const QString &text)
{
    return json::asObject(json::parse(text.toUtf8()).value_or(Json::object()));
}

QString encode(const Json &value)
{
    return QString::fromUtf8(json::dump(value));
}

Json jsonText(const std::optional<QString> &text)
{
    return text ? Json(json::toStd(*text)) : Json(nullptr);
}

Json isoTime(const QDateTime &time)
{
    return json::toStd(time.toLocalTime().toString(Qt::ISODateWithMs));
}

OutboxOperationsCompanion toWrite(const OfflineMutation &m)
{
    return {.id = m.id,
            .method = m.method,
            .path = m.path,
            .body = encode(m.body),
            .idempotencyKey = m.idempotencyKey,
            .entityKey = m.entityKey,
            .baseRevision = m.baseRevision,
            .status = m.status,
            .attempts = qint64(m.attempts),
            .lastError = m.lastError,
            .createdAt = m.createdAt,
            .nextAttemptAt = m.nextAttemptAt};
}

OfflineMutation toMutation(const OutboxOperation &row)
{
    return {.id = row.id,
            .method = row.method,
            .path = row.path,
            .body = decodeMap(row.body),
            .createdAt = row.createdAt,
            .idempotencyKey = row.idempotencyKey,
            .attempts = int(row.attempts),
            .lastError = row.lastError,
            .status = row.status,
            .entityKey = row.entityKey,
            .baseRevision = row.baseRevision,
            .nextAttemptAt = row.nextAttemptAt};
}

OfflineConflict toConflict(const SyncConflict &row)
{
    OfflineConflict conflict{.operationId = row.operationId,
                             .message = row.message,
                             .localPayload = decodeMap(row.localPayload),
                             .existing = std::nullopt,
                             .detectedAt = row.detectedAt};
    if (row.remotePayload)
        conflict.existing = decodeMap(*row.remotePayload);
    return conflict;
}

// The outbox in replay order: oldest first, equal seconds in the order they were written.
QList<OfflineMutation> readAll(LocalDatabaseExecutor &db)
{
    QList<OfflineMutation> mutations;
    for (const OutboxOperation &row : db.select<Outbox>(std::nullopt, Outbox::createdAt.ascending()))
        mutations.append(toMutation(row));
    return mutations;
}

void insertAll(LocalDatabaseExecutor &db, const QList<OfflineMutation> &mutations, qsizetype from = 0)
{
    for (qsizetype i = from; i < mutations.size(); ++i)
        db.insert<Outbox>(toWrite(mutations[i]));
}

void rewrite(LocalDatabaseExecutor &db, const QList<OfflineMutation> &mutations)
{
    db.deleteAll<Outbox>();
    insertAll(db, mutations);
}

// Stores `next` in place of `current`. A list that only grew gets its new tail inserted, which
// reads back exactly as a full rewrite would (ties are ordered by insertion).
void store(LocalDatabaseExecutor &db, const QList<OfflineMutation> &current, const QList<OfflineMutation> &next)
{
    const bool grewOnly = next.size() >= current.size() && std::equal(current.begin(), current.end(), next.begin());
    if (grewOnly)
        insertAll(db, next, current.size());
    else
        rewrite(db, next);
}

std::optional<QString> revisionOf(const Json &document)
{
    if (!document.is_object())
        return std::nullopt;
    const auto meta = document.find("meta");
    if (meta == document.end())
        return std::nullopt;
    if (!meta->is_object())
        throw std::invalid_argument("cache document refused: its \"meta\" is not an object");
    const auto revision = meta->find("revision");
    if (revision == meta->end() || revision->is_null())
        return std::nullopt;
    if (revision->is_string())
        return json::toQString(revision->get<std::string>());
    return QString::fromUtf8(json::dump(*revision));
}

void announce(const QPointer<OfflineStoreEvents> &events)
{
    if (events)
        emit events->queueChanged();
}

// The write is started by the caller, outside any coroutine: GCC 12 destroys the lambda
// temporaries of a co_await expression twice.
template <typename Write> QCoro::Task<> announceAfter(Write write, QPointer<OfflineStoreEvents> events)
{
    co_await std::move(write);
    announce(events);
}

} // namespace

// ---- OfflineMutation ----

OfflineMutation OfflineMutation::failed(const QString &message, bool conflict, const QDateTime &now) const
{
    OfflineMutation next = *this;
    next.attempts = attempts + 1;
    next.lastError = message;
    next.status = conflict ? kConflictStatus : QStringLiteral("retry");
    if (conflict) {
        next.nextAttemptAt = std::nullopt;
    } else {
        const int exponent = std::clamp(attempts, 0, 7);
        next.nextAttemptAt = now.addSecs(qint64(5) << exponent);
    }
    return next;
}

bool OfflineMutation::isReady(const QDateTime &now) const
{
    if (status == kConflictStatus)
        return false;
    return !nextAttemptAt || *nextAttemptAt <= now;
}

Json OfflineMutation::toJson() const
{
    return Json{{"id", json::toStd(id)},
                {"method", json::toStd(method)},
                {"path", json::toStd(path)},
                {"body", body},
                {"created_at", isoTime(createdAt)},
                {"idempotency_key", jsonText(idempotencyKey)},
                {"attempts", attempts},
                {"last_error", jsonText(lastError)},
                {"status", json::toStd(status)},
                {"entity_key", jsonText(entityKey)},
                {"base_revision", jsonText(baseRevision)},
                {"next_attempt_at", nextAttemptAt ? isoTime(*nextAttemptAt) : Json(nullptr)}};
}

bool OfflineMutation::operator==(const OfflineMutation &other) const
{
    return id == other.id && method == other.method && path == other.path && body == other.body &&
           createdAt == other.createdAt && idempotencyKey == other.idempotencyKey && attempts == other.attempts &&
           lastError == other.lastError && status == other.status && entityKey == other.entityKey &&
           baseRevision == other.baseRevision && nextAttemptAt == other.nextAttemptAt;
}

bool OfflineConflict::operator==(const OfflineConflict &other) const
{
    return operationId == other.operationId && message == other.message && localPayload == other.localPayload &&
           existing == other.existing && detectedAt == other.detectedAt;
}

// ---- OfflineStore ----

OfflineStore::~OfflineStore() = default;

QCoro::Task<> OfflineStore::enqueue(OfflineMutation mutation)
{
    return insertIfAbsent(std::move(mutation));
}

QCoro::Task<> OfflineStore::insertIfAbsent(OfflineMutation mutation)
{
    return updateOutbox([mutation = std::move(mutation)](QList<OfflineMutation> current) {
        const bool queued = std::any_of(current.cbegin(), current.cend(),
                                        [&](const OfflineMutation &entry) { return entry.id == mutation.id; });
        if (!queued)
            current.append(mutation);
        return current;
    });
}

// ---- SqliteOfflineStore ----

SqliteOfflineStore::SqliteOfflineStore(const QString &databaseFolder)
    : m_database(std::make_unique<QuillmarLocalDatabase>(databaseFolder))
{
}

SqliteOfflineStore::~SqliteOfflineStore() = default;

QCoro::Task<QList<OfflineMutation>> SqliteOfflineStore::readOutbox()
{
    const local_db::Ordering oldestFirst = Outbox::createdAt.ascending();
    const QList<OutboxOperation> rows = co_await m_database->select<Outbox>(std::nullopt, oldestFirst);
    QList<OfflineMutation> mutations;
    mutations.reserve(rows.size());
    for (const OutboxOperation &row : rows)
        mutations.append(toMutation(row));
    co_return mutations;
}

QCoro::Task<> SqliteOfflineStore::writeOutbox(QList<OfflineMutation> mutations)
{
    auto write = m_database->transaction(
        [mutations = std::move(mutations)](LocalDatabaseExecutor &db) { rewrite(db, mutations); });
    return announceAfter(std::move(write), eventsHandle());
}

QCoro::Task<> SqliteOfflineStore::updateOutbox(OutboxEdit edit)
{
    auto write = m_database->transaction([edit = std::move(edit)](LocalDatabaseExecutor &db) {
        const QList<OfflineMutation> current = readAll(db);
        store(db, current, edit(current));
    });
    return announceAfter(std::move(write), eventsHandle());
}

QCoro::Task<> SqliteOfflineStore::insertIfAbsent(OfflineMutation mutation)
{
    auto write = m_database->transaction([mutation = std::move(mutation)](LocalDatabaseExecutor &db) {
        if (!db.selectByKey<Outbox>(mutation.id))
            db.insert<Outbox>(toWrite(mutation));
    });
    return announceAfter(std::move(write), eventsHandle());
}

QCoro::Task<std::optional<Json>> SqliteOfflineStore::readCache(QString key)
{
    const std::optional<CachedDocument> row = co_await m_database->selectByKey<Cache>(std::move(key));
    if (!row)
        co_return std::nullopt;
    std::optional<Json> document = json::parse(row->payload);
    if (!document || !document->is_object())
        co_return std::nullopt;
    co_return document;
}

QCoro::Task<> SqliteOfflineStore::writeCache(QString key, Json document)
{
    // Checked before anything is queued: a refused document writes nothing.
    const std::optional<QString> revision = revisionOf(document);
    // Arguments of a co_await are built beforehand: GCC 12 destroys braced and lambda temporaries
    // of a co_await expression twice.
    CachedDocumentsCompanion write{.cacheKey = std::move(key),
                                   .payload = json::dump(document),
                                   .revision = revision,
                                   .fetchedAt = QDateTime::currentDateTime()};
    co_await m_database->insertOrUpdate<Cache>(std::move(write));
}

QCoro::Task<> SqliteOfflineStore::clearAll()
{
    auto write = m_database->transaction([](LocalDatabaseExecutor &db) {
        db.deleteAll<Cache>();
        db.deleteAll<Outbox>();
        db.deleteAll<Conflicts>();
    });
    return announceAfter(std::move(write), eventsHandle());
}

QCoro::Task<> SqliteOfflineStore::clearCache()
{
    return m_database->transaction([](LocalDatabaseExecutor &db) { db.deleteAll<Cache>(); });
}

QCoro::Task<> SqliteOfflineStore::recordConflict(OfflineConflict conflict)
{
    // "resolved" stays absent: new rows get 0, a decided conflict stays decided.
    std::optional<QString> remote;
    if (conflict.existing)
        remote = encode(*conflict.existing);
    const QPointer<OfflineStoreEvents> events = eventsHandle();
    // Built beforehand: see writeCache.
    SyncConflictsCompanion write{.operationId = conflict.operationId,
                                 .message = conflict.message,
                                 .localPayload = encode(conflict.localPayload),
                                 .remotePayload = remote,
                                 .detectedAt = conflict.detectedAt};
    co_await m_database->insertOrUpdate<Conflicts>(std::move(write));
    announce(events);
}

QCoro::Task<QList<OfflineConflict>> SqliteOfflineStore::readConflicts()
{
    const local_db::Condition unresolved = Conflicts::resolved.equals(false);
    const local_db::Ordering newestFirst = Conflicts::detectedAt.descending();
    const QList<SyncConflict> rows = co_await m_database->select<Conflicts>(unresolved, newestFirst);
    QList<OfflineConflict> conflicts;
    conflicts.reserve(rows.size());
    for (const SyncConflict &row : rows)
        conflicts.append(toConflict(row));
    co_return conflicts;
}

QCoro::Task<> SqliteOfflineStore::markConflictResolved(QString operationId)
{
    const local_db::Condition byOperation = Conflicts::operationId.equals(operationId);
    SyncConflictsCompanion resolved{.resolved = true};
    const QPointer<OfflineStoreEvents> events = eventsHandle();
    co_await m_database->update<Conflicts>(byOperation, std::move(resolved));
    announce(events);
}
