#include "services/offline_store.h"

#include "services/answer_cache.h"
#include "services/local_database.h"

#include <QtCore/QAbstractEventDispatcher>
#include <QtCore/QLoggingCategory>
#include <QtCore/QThread>
#include <QtCore/QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <coroutine>
#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

// The session reads what is waiting after every change queued: counting the outbox each time
// made a week of changes queued offline slower with every change. The counts are kept instead for
// the file's one connection, and touched only by its worker's jobs: a change queued by
// insertIfAbsent adds to them, every other write of the outbox forgets them, and so does a change
// committed by another connection on the file (another process); forgotten counts are counted
// again when next read.
struct OutboxTally {
    std::optional<QList<OutboxCount>> counts;
    qint64 dataVersion = 0;
    // Set from the UI thread when a queued change that was counted failed to commit.
    std::atomic<bool> stale = false;
};

namespace {

using Outbox = OutboxOperationsTable;
using Cache = CachedDocumentsTable;
using Conflicts = SyncConflictsTable;

Q_LOGGING_CATEGORY(lcAnswerCache, "quillmar.cache")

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
            .nextAttemptAt = m.nextAttemptAt,
            .accountId = m.accountId,
            .establishmentId = m.establishmentId};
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
            .nextAttemptAt = row.nextAttemptAt,
            .accountId = row.accountId,
            .establishmentId = row.establishmentId};
}

OfflineConflict toConflict(const SyncConflict &row)
{
    OfflineConflict conflict{.operationId = row.operationId,
                             .message = row.message,
                             .localPayload = decodeMap(row.localPayload),
                             .existing = std::nullopt,
                             .detectedAt = row.detectedAt,
                             .accountId = row.accountId};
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

// Cache rows are written in batches, one transaction and one disk sync for all the rows of a batch.
// A batch takes rows until its commit takes them on the worker. A row written with writeCache
// queues its batch's commit at once. An answer cached behind its request waits in the batch for a
// moment instead: a screen's loads come in bursts, and one sync per answer, with its trips to the
// worker and back, would cost each request more than the request itself. Every operation of the
// store that reads or clears the cache queues the open batch first, so it still finds (or clears)
// every row written before it.
constexpr std::chrono::milliseconds kAnswerCacheDelay{100};

struct CacheRow {
    QString key;
    Json document; // encoded on the worker: the caller's thread has answers to deliver
    std::optional<QString> revision;
    QDateTime fetchedAt;
    QByteArray text; // the document's own JSON text, stored as it is when the caller has it
};

struct CacheWriter;

struct CacheBatch {
    std::vector<CacheRow> rows;                 // guarded by CacheWriter::mutex until taken
    QThread *thread = QThread::currentThread(); // every writer of the batch runs there
    bool queued = false;                        // guarded by CacheWriter::mutex
    bool holdsAnswers = false;                  // guarded by CacheWriter::mutex
    std::shared_ptr<CacheWriter> owner;         // guarded by CacheWriter::mutex, until taken
    // On the batch's thread only.
    bool settled = false;
    std::exception_ptr failure;
    std::vector<std::coroutine_handle<>> waiting;
};

// The batch still open for the rows of one database file.
struct CacheWriter {
    std::mutex mutex;
    std::shared_ptr<CacheBatch> open;
};

// Lives only while one of its batches does: a file without writes in flight needs nothing kept.
// The one T of each database file in this process, shared by every store on the file as its
// connection is; null when there is none yet and `create` is false.
template <typename T> std::shared_ptr<T> sharedForFile(const QString &filePath, bool create)
{
    static std::mutex mutex;
    static auto *shared = new std::map<QString, std::weak_ptr<T>>();
    const std::lock_guard lock(mutex);
    const auto found = shared->find(filePath);
    if (found != shared->end()) {
        if (std::shared_ptr<T> existing = found->second.lock())
            return existing;
    }
    if (!create)
        return nullptr;
    std::erase_if(*shared, [](const auto &entry) { return entry.second.expired(); });
    auto made = std::make_shared<T>();
    (*shared)[filePath] = made;
    return made;
}

std::shared_ptr<CacheWriter> cacheWriterFor(const QString &filePath, bool create)
{
    return sharedForFile<CacheWriter>(filePath, create);
}

// Resumed once the batch's commit is over, without an event of its own.
struct BatchSettled {
    CacheBatch &batch;

    bool await_ready() const { return batch.settled; }
    void await_suspend(std::coroutine_handle<> waiter) { batch.waiting.push_back(waiter); }
    void await_resume() const
    {
        if (batch.failure)
            std::rethrow_exception(batch.failure);
    }
};

void writeRows(LocalDatabaseExecutor &db, std::vector<CacheRow> rows)
{
    for (CacheRow &row : rows) {
        const CachedDocumentsCompanion write{.cacheKey = std::move(row.key),
                                             .payload =
                                                 row.text.isEmpty() ? json::dump(row.document) : std::move(row.text),
                                             .revision = std::move(row.revision),
                                             .fetchedAt = row.fetchedAt};
        db.insertOrUpdate<Cache>(write);
    }
}

void settleOnItsThread(const std::shared_ptr<CacheBatch> &batch)
{
    batch->settled = true;
    const std::vector<std::coroutine_handle<>> waiting = std::exchange(batch->waiting, {});
    for (const std::coroutine_handle<> waiter : waiting)
        waiter.resume();
}

// Runs by itself once dropped.
QCoro::Task<> settle(QCoro::Task<> commit, std::shared_ptr<CacheWriter> writer, std::shared_ptr<CacheBatch> batch)
{
    try {
        co_await commit;
    } catch (...) {
        batch->failure = std::current_exception();
        bool holdsAnswers = false;
        {
            // A commit that failed before it took its rows must not keep later rows waiting on it.
            const std::lock_guard lock(writer->mutex);
            if (writer->open == batch)
                writer->open.reset();
            batch->owner.reset();
            holdsAnswers = batch->holdsAnswers;
        }
        // The callers of the answers already have them; only a later offline read misses them.
        if (holdsAnswers) {
            try {
                std::rethrow_exception(batch->failure);
            } catch (const std::exception &error) {
                qCWarning(lcAnswerCache).noquote() << "An answer could not be cached:" << error.what();
            } catch (...) {
                qCWarning(lcAnswerCache).noquote() << "An answer could not be cached.";
            }
        }
    }
    if (QThread::currentThread() == batch->thread) {
        settleOnItsThread(batch);
    } else if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(batch->thread)) {
        QMetaObject::invokeMethod(
            dispatcher, [batch] { settleOnItsThread(batch); }, Qt::QueuedConnection);
    }
}

struct QueuedCommit {
    QCoro::Task<> commit;
    std::shared_ptr<CacheWriter> writer;
    std::shared_ptr<CacheBatch> batch;
};

// Queues the commit of the open batch, under the writer's lock: no row joins a batch, and no
// other batch is queued, between the two. Its settling starts once the lock is released (a commit
// that cannot be queued fails at once, and its settling takes the lock).
std::optional<QueuedCommit> queueLocked(const std::shared_ptr<CacheWriter> &writer, QuillmarLocalDatabase &database)
{
    const std::shared_ptr<CacheBatch> batch = writer->open;
    if (!batch || batch->queued)
        return std::nullopt;
    batch->queued = true;
    auto work = [writer, batch](LocalDatabaseExecutor &db) {
        std::vector<CacheRow> rows;
        {
            const std::lock_guard taking(writer->mutex);
            if (writer->open == batch)
                writer->open.reset();
            batch->owner.reset();
            rows.swap(batch->rows);
        }
        writeRows(db, std::move(rows));
    };
    return QueuedCommit{database.transaction(std::move(work)), writer, batch};
}

void startSettling(std::optional<QueuedCommit> queued)
{
    if (queued) {
        [[maybe_unused]] QCoro::Task<> settling =
            settle(std::move(queued->commit), std::move(queued->writer), std::move(queued->batch));
    }
}

// Before any operation that reads or clears the cache.
void queueOpenBatch(QuillmarLocalDatabase &database)
{
    const std::shared_ptr<CacheWriter> writer = cacheWriterFor(database.filePath(), false);
    if (!writer)
        return;
    std::optional<QueuedCommit> queued;
    {
        const std::lock_guard lock(writer->mutex);
        queued = queueLocked(writer, database);
    }
    startSettling(std::move(queued));
}

// Adds the row to the open batch of this thread (a batch of another thread is queued first, so
// that the rows keep their order), and returns that batch.
std::shared_ptr<CacheBatch> addRow(QuillmarLocalDatabase &database, CacheRow row, bool answer, bool queueNow,
                                   bool &opened)
{
    const std::shared_ptr<CacheWriter> writer = cacheWriterFor(database.filePath(), true);
    std::optional<QueuedCommit> foreign;
    std::optional<QueuedCommit> own;
    std::shared_ptr<CacheBatch> batch;
    {
        const std::lock_guard lock(writer->mutex);
        if (writer->open && writer->open->thread != QThread::currentThread()) {
            foreign = queueLocked(writer, database);
            // A queued batch takes no more rows from here.
            writer->open.reset();
        }
        opened = !writer->open;
        if (opened) {
            writer->open = std::make_shared<CacheBatch>();
            // Nothing else holds the writer while the batch waits for its moment.
            writer->open->owner = writer;
        }
        batch = writer->open;
        batch->rows.push_back(std::move(row));
        batch->holdsAnswers = batch->holdsAnswers || answer;
        if (queueNow)
            own = queueLocked(writer, database);
    }
    startSettling(std::move(foreign));
    startSettling(std::move(own));
    return batch;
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

void addTo(QList<OutboxCount> &counts, const std::optional<QString> &accountId, const QString &status)
{
    const auto same = std::find_if(counts.begin(), counts.end(), [&](const OutboxCount &count) {
        return count.accountId == accountId && count.status == status;
    });
    if (same != counts.end())
        ++same->count;
    else
        counts.append({accountId, status, 1});
}

QList<OutboxCount> countedOutbox(OutboxTally &tally, LocalDatabaseExecutor &db)
{
    const qint64 version = db.dataVersion();
    if (tally.stale.exchange(false) || !tally.counts || version != tally.dataVersion) {
        const quint32 mask = quint32(1) << Outbox::accountId.index | quint32(1) << Outbox::status.index;
        // The account column comes after the status column in the table.
        static_assert(Outbox::status.index < Outbox::accountId.index);
        QList<OutboxCount> counts;
        for (const local_db::RawRow &row : db.countByColumns<Outbox>(mask)) {
            const QVariant &account = row.at(1);
            counts.append({account.isNull() ? std::nullopt : std::optional<QString>(account.toString()),
                           row.at(0).toString(), row.at(2).toInt()});
        }
        tally.counts = std::move(counts);
        tally.dataVersion = version;
    }
    return *tally.counts;
}

// An insert whose commit failed may have been counted: the counts are read again, and whoever
// shows them is told to read them.
QCoro::Task<> insertAnnounced(QCoro::Task<> write, std::shared_ptr<OutboxTally> tally,
                              QPointer<OfflineStoreEvents> events)
{
    std::exception_ptr failure;
    try {
        co_await std::move(write);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        tally->stale = true;
    announce(events);
    if (failure)
        std::rethrow_exception(failure);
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
                {"next_attempt_at", nextAttemptAt ? isoTime(*nextAttemptAt) : Json(nullptr)},
                {"account_id", jsonText(accountId)},
                {"establishment_id", establishmentId ? Json(*establishmentId) : Json(nullptr)}};
}

bool OfflineMutation::operator==(const OfflineMutation &other) const
{
    return id == other.id && method == other.method && path == other.path && body == other.body &&
           createdAt == other.createdAt && idempotencyKey == other.idempotencyKey && attempts == other.attempts &&
           lastError == other.lastError && status == other.status && entityKey == other.entityKey &&
           baseRevision == other.baseRevision && nextAttemptAt == other.nextAttemptAt && accountId == other.accountId &&
           establishmentId == other.establishmentId;
}

bool OfflineConflict::operator==(const OfflineConflict &other) const
{
    return operationId == other.operationId && message == other.message && localPayload == other.localPayload &&
           existing == other.existing && detectedAt == other.detectedAt && accountId == other.accountId;
}

// ---- OfflineStore ----

OfflineStore::~OfflineStore() = default;

QCoro::Task<> OfflineStore::enqueue(OfflineMutation mutation)
{
    return insertIfAbsent(std::move(mutation));
}

QCoro::Task<QList<OutboxCount>> OfflineStore::readOutboxCounts()
{
    const QList<OfflineMutation> outbox = co_await readOutbox();
    QList<OutboxCount> counts;
    for (const OfflineMutation &entry : outbox)
        addTo(counts, entry.accountId, entry.status);
    co_return counts;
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
    , m_tally(sharedForFile<OutboxTally>(m_database->filePath(), true))
{
}

SqliteOfflineStore::~SqliteOfflineStore()
{
    // Answers still waiting for their moment are written now: the worker runs what it was given
    // before it stops.
    queueOpenBatch(*m_database);
}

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

QCoro::Task<QList<OutboxCount>> SqliteOfflineStore::readOutboxCounts()
{
    return m_database->transaction([tally = m_tally](LocalDatabaseExecutor &db) { return countedOutbox(*tally, db); });
}

QCoro::Task<> SqliteOfflineStore::writeOutbox(QList<OfflineMutation> mutations)
{
    auto write =
        m_database->transaction([mutations = std::move(mutations), tally = m_tally](LocalDatabaseExecutor &db) {
            tally->counts.reset();
            rewrite(db, mutations);
        });
    return announceAfter(std::move(write), eventsHandle());
}

QCoro::Task<> SqliteOfflineStore::updateOutbox(OutboxEdit edit)
{
    auto write = m_database->transaction([edit = std::move(edit), tally = m_tally](LocalDatabaseExecutor &db) {
        tally->counts.reset();
        const QList<OfflineMutation> current = readAll(db);
        store(db, current, edit(current));
    });
    return announceAfter(std::move(write), eventsHandle());
}

QCoro::Task<> SqliteOfflineStore::insertIfAbsent(OfflineMutation mutation)
{
    auto write = m_database->transaction([mutation = std::move(mutation), tally = m_tally](LocalDatabaseExecutor &db) {
        if (db.selectByKey<Outbox>(mutation.id))
            return;
        db.insert<Outbox>(toWrite(mutation));
        if (tally->counts)
            addTo(*tally->counts, mutation.accountId, mutation.status);
    });
    return insertAnnounced(std::move(write), m_tally, eventsHandle());
}

QCoro::Task<std::optional<Json>> SqliteOfflineStore::readCache(QString key)
{
    queueOpenBatch(*m_database);
    // Decoded on the worker, beside the row it has just read: a large answer does not hold the
    // window's thread.
    auto read = [key = std::move(key)](LocalDatabaseExecutor &db) -> std::optional<Json> {
        const std::optional<CachedDocument> row = db.selectByKey<Cache>(key);
        if (!row)
            return std::nullopt;
        std::optional<Json> document = json::parse(row->payload);
        if (!document || !document->is_object())
            return std::nullopt;
        return document;
    };
    co_return co_await m_database->query(std::move(read));
}

QCoro::Task<> SqliteOfflineStore::writeCache(QString key, Json document)
{
    // Checked before anything is queued: a refused document writes nothing.
    std::optional<QString> revision = revisionOf(document);
    // Stored as whole seconds since the epoch: the universal clock gives the same value without
    // a look-up of the local time zone.
    CacheRow row{std::move(key), std::move(document), std::move(revision), QDateTime::currentDateTimeUtc(), {}};
    bool opened = false;
    const std::shared_ptr<CacheBatch> batch = addRow(*m_database, std::move(row), false, true, opened);
    // Named, not braced inside the co_await: GCC 12 destroys braced and lambda temporaries of a
    // co_await expression twice.
    BatchSettled settled{*batch};
    co_await settled;
}

namespace {

void cacheRowBehind(SqliteOfflineStore &store, CacheRow row)
{
    QuillmarLocalDatabase &database = store.database();
    // The moment of waiting needs a timer on this thread; the store's events live on its own.
    const bool wait = QThread::currentThread() == store.events().thread();
    bool opened = false;
    const std::shared_ptr<CacheBatch> batch = addRow(database, std::move(row), true, !wait, opened);
    if (!wait || !opened)
        return;
    // The store's events go with the store, and the timer with them.
    QTimer::singleShot(kAnswerCacheDelay, &store.events(), [&database, armedFor = std::weak_ptr<CacheBatch>(batch)] {
        const std::shared_ptr<CacheWriter> writer = cacheWriterFor(database.filePath(), false);
        if (!writer)
            return;
        std::optional<QueuedCommit> queued;
        {
            const std::lock_guard lock(writer->mutex);
            if (writer->open && writer->open == armedFor.lock())
                queued = queueLocked(writer, database);
        }
        startSettling(std::move(queued));
    });
}

} // namespace

void cacheAnswerBehind(SqliteOfflineStore &store, QString key, Json document)
{
    std::optional<QString> revision = revisionOf(document);
    cacheRowBehind(
        store, CacheRow{std::move(key), std::move(document), std::move(revision), QDateTime::currentDateTimeUtc(), {}});
}

void cacheAnswerBehind(SqliteOfflineStore &store, QString key, const Json &document, QByteArray text)
{
    std::optional<QString> revision = revisionOf(document);
    if (text.isEmpty()) {
        cacheAnswerBehind(store, std::move(key), document);
        return;
    }
    cacheRowBehind(store, CacheRow{std::move(key), Json(), std::move(revision), QDateTime::currentDateTimeUtc(),
                                   std::move(text)});
}

QCoro::Task<> SqliteOfflineStore::clearAll()
{
    queueOpenBatch(*m_database);
    auto write = m_database->transaction([tally = m_tally](LocalDatabaseExecutor &db) {
        tally->counts.reset();
        db.deleteAll<Cache>();
        db.deleteAll<Outbox>();
        db.deleteAll<Conflicts>();
    });
    return announceAfter(std::move(write), eventsHandle());
}

QCoro::Task<> SqliteOfflineStore::clearCache()
{
    queueOpenBatch(*m_database);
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
                                 .detectedAt = conflict.detectedAt,
                                 .accountId = conflict.accountId};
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

QCoro::Task<> SqliteOfflineStore::adoptUnowned(QString accountId)
{
    auto write =
        m_database->transaction([accountId = std::move(accountId), tally = m_tally](LocalDatabaseExecutor &db) {
            tally->counts.reset();
            const QList<OfflineMutation> current = readAll(db);
            QList<OfflineMutation> next = current;
            bool changed = false;
            for (OfflineMutation &entry : next) {
                if (!entry.accountId) {
                    entry.accountId = accountId;
                    changed = true;
                }
            }
            if (changed)
                rewrite(db, next);
            for (const SyncConflict &row : db.select<Conflicts>()) {
                if (!row.accountId)
                    db.update<Conflicts>(Conflicts::operationId.equals(row.operationId),
                                         {.accountId = std::optional<QString>(accountId)});
            }
        });
    return announceAfter(std::move(write), eventsHandle());
}

QCoro::Task<> SqliteOfflineStore::forgetAccount(QString accountId, std::optional<QSet<QString>> entries)
{
    queueOpenBatch(*m_database);
    auto write = m_database->transaction(
        [accountId = std::move(accountId), entries = std::move(entries), tally = m_tally](LocalDatabaseExecutor &db) {
        tally->counts.reset();
        db.deleteAll<Cache>();
        const QList<OfflineMutation> current = readAll(db);
        QList<OfflineMutation> kept;
        QSet<QString> stillQueued;
        for (const OfflineMutation &entry : current) {
            // A row without an account goes with the sign-in that finds it (see SyncApi).
            const bool owned = !entry.accountId || entry.accountId == accountId;
            const bool forgotten = owned && (!entries || entries->contains(entry.id));
            if (!forgotten) {
                kept.append(entry);
                stillQueued.insert(entry.id);
            }
        }
        if (kept.size() != current.size())
            rewrite(db, kept);
        // A conflict without its entry is one nobody can send again: it goes with the account.
        // One whose entry was queued meanwhile and stays keeps its journal row.
        const QList<SyncConflict> conflicts = db.select<Conflicts>();
        QList<SyncConflict> keptConflicts;
        for (const SyncConflict &row : conflicts) {
            const bool owned = !row.accountId || row.accountId == accountId;
            if (!owned || stillQueued.contains(row.operationId))
                keptConflicts.append(row);
        }
        if (keptConflicts.size() == conflicts.size())
            return;
        db.deleteAll<Conflicts>();
        for (const SyncConflict &row : keptConflicts) {
            db.insert<Conflicts>({.operationId = row.operationId,
                                  .message = row.message,
                                  .localPayload = row.localPayload,
                                  .remotePayload = row.remotePayload,
                                  .detectedAt = row.detectedAt,
                                  .resolved = row.resolved,
                                  .accountId = row.accountId});
        }
    });
    return announceAfter(std::move(write), eventsHandle());
}
