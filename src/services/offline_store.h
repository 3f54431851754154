#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QuillmarLocalDatabase;

// One queued change: one row of the outbox. An immutable value.
struct QUILLMAR_EXPORT OfflineMutation {
    QString id;
    QString method;
    QString path; // with its query
    Json body = Json::object();
    QDateTime createdAt;
    std::optional<QString> idempotencyKey;
    int attempts = 0;
    std::optional<QString> lastError;
    QString status = QStringLiteral("pending"); // "pending", "retry" or "conflict"
    std::optional<QString> entityKey;
    std::optional<QString> baseRevision;
    std::optional<QDateTime> nextAttemptAt; // none: at once
    // The account whose sign-in queued the change, and the establishment it was made in: it only
    // ever goes out under both. None only on rows of an earlier version not yet attributed.
    std::optional<QString> accountId;
    std::optional<qint64> establishmentId;

    // The same change after one more failed replay: a conflict is never replayed again, any other
    // failure waits 5 s × 2^attempts, the exponent capped at 7 (640 s).
    OfflineMutation failed(const QString &message, bool conflict,
                           const QDateTime &now = QDateTime::currentDateTime()) const;
    bool isReady(const QDateTime &now = QDateTime::currentDateTime()) const;

    Json toJson() const;

    bool operator==(const OfflineMutation &other) const;
};

// One journalled conflict: an outbox entry the server answered with 409 or 422.
struct QUILLMAR_EXPORT OfflineConflict {
    QString operationId;
    QString message;
    Json localPayload = Json::object();
    std::optional<Json> existing; // the server's version of the record, when it sent one
    QDateTime detectedAt;
    std::optional<QString> accountId; // whose change it was; only that account sees or decides it

    bool operator==(const OfflineConflict &other) const;
};

// The outcome of one replay run.
struct QUILLMAR_EXPORT OfflineSyncResult {
    int synced = 0;
    int pending = 0;
    int conflicts = 0;

    bool operator==(const OfflineSyncResult &other) const = default;
};

// Announces, on the thread that asked for it, that a write of the outbox or of the conflict journal
// has been stored: whatever counts the changes still to send or to decide reads them again then,
// whoever made the change (a screen queueing offline, a replay, a decision, a sign-out).
class QUILLMAR_EXPORT OfflineStoreEvents : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

signals:
    void queueChanged();
};

// How many outbox entries of one account stand at one status: what counting the changes still to
// send needs.
struct QUILLMAR_EXPORT OutboxCount {
    std::optional<QString> accountId;
    QString status;
    int count = 0;

    bool operator==(const OutboxCount &other) const = default;
};

// A read-modify-write of the whole outbox. It runs on the database worker, inside the transaction
// that rewrites the outbox, so it must only compute a new list from the one it is given.
using OutboxEdit = std::function<QList<OfflineMutation>(QList<OfflineMutation> current)>;

// The answer cache, the outbox and the conflict journal. Database failures reach the caller
// unchanged; none is turned into an ApiException.
//
// Every writer of the outbox goes through one serialised read-modify-write (updateOutbox), so two
// writers that overlap never drop or resurrect each other's entries.
class QUILLMAR_EXPORT OfflineStore {
public:
    virtual ~OfflineStore();

    // Adds the mutation unless one with the same id is queued; the stored one then stays untouched.
    QCoro::Task<> enqueue(OfflineMutation mutation);

    virtual QCoro::Task<QList<OfflineMutation>> readOutbox() = 0;
    // The number of outbox entries of each account and status found, in no particular order. The
    // default reads the whole outbox; a store may count without reading the entries.
    virtual QCoro::Task<QList<OutboxCount>> readOutboxCounts();
    // Replaces the whole outbox in one transaction; a list holding one id twice changes nothing.
    virtual QCoro::Task<> writeOutbox(QList<OfflineMutation> mutations) = 0;
    // Applies `edit` to the current outbox and stores its result, as one step that no other
    // writer can interleave with.
    virtual QCoro::Task<> updateOutbox(OutboxEdit edit) = 0;

    virtual QCoro::Task<std::optional<Json>> readCache(QString key) = 0;
    // A document whose "meta" is present but not an object is refused with std::invalid_argument
    // (not an ApiException) and nothing is written.
    virtual QCoro::Task<> writeCache(QString key, Json document) = 0;
    virtual QCoro::Task<> clearAll() = 0;
    // Empties the answer cache only; the outbox and the journal stay.
    virtual QCoro::Task<> clearCache() = 0;
    virtual QCoro::Task<> recordConflict(OfflineConflict conflict) = 0;
    virtual QCoro::Task<QList<OfflineConflict>> readConflicts() = 0;
    virtual QCoro::Task<> markConflictResolved(QString operationId) = 0;
    // Gives the outbox entries and conflicts that belong to no account (rows of an earlier
    // version) to `accountId`.
    virtual QCoro::Task<> adoptUnowned(QString accountId) = 0;
    // What one account's sign-out leaves: no answer cache, none of that account's outbox entries
    // (only those of `entries` when given) and none of its conflicts whose entry went with them.
    // Other accounts' entries and conflicts stay.
    virtual QCoro::Task<> forgetAccount(QString accountId, std::optional<QSet<QString>> entries) = 0;

    OfflineStoreEvents &events() const { return *m_events; }

protected:
    // For a write that may end after the store is gone: null by then.
    QPointer<OfflineStoreEvents> eventsHandle() const { return m_events.get(); }

    // The write behind enqueue. The default is an updateOutbox that appends the mutation unless
    // its id is queued; a store may replace it with anything equivalent that is cheaper than
    // rewriting the whole outbox, as long as it stays serialised with updateOutbox.
    virtual QCoro::Task<> insertIfAbsent(OfflineMutation mutation);

private:
    std::unique_ptr<OfflineStoreEvents> m_events = std::make_unique<OfflineStoreEvents>();
};

struct OutboxTally;

// The offline store over the local SQLite database.
class QUILLMAR_EXPORT SqliteOfflineStore final : public OfflineStore {
public:
    // The database file lies in `databaseFolder`, or in the user's documents folder when empty.
    explicit SqliteOfflineStore(const QString &databaseFolder = {});
    ~SqliteOfflineStore() override;

    QCoro::Task<QList<OfflineMutation>> readOutbox() override;
    // Counted by SQLite once, then kept up to date by the changes queued: the count follows every
    // queued change, and counting the outbox each time made queueing slower the longer it grew.
    QCoro::Task<QList<OutboxCount>> readOutboxCounts() override;
    QCoro::Task<> writeOutbox(QList<OfflineMutation> mutations) override;
    QCoro::Task<> updateOutbox(OutboxEdit edit) override;
    QCoro::Task<std::optional<Json>> readCache(QString key) override;
    QCoro::Task<> writeCache(QString key, Json document) override;
    QCoro::Task<> clearAll() override;
    QCoro::Task<> clearCache() override;
    QCoro::Task<> recordConflict(OfflineConflict conflict) override;
    QCoro::Task<QList<OfflineConflict>> readConflicts() override;
    QCoro::Task<> markConflictResolved(QString operationId) override;
    QCoro::Task<> adoptUnowned(QString accountId) override;
    QCoro::Task<> forgetAccount(QString accountId, std::optional<QSet<QString>> entries) override;

    QuillmarLocalDatabase &database() { return *m_database; }

protected:
    // One job on the database worker: inserted only when the id is absent. Equivalent to reading,
    // appending and rewriting the outbox, without rewriting it.
    QCoro::Task<> insertIfAbsent(OfflineMutation mutation) override;

private:
    std::unique_ptr<QuillmarLocalDatabase> m_database;
    // Shared by every store on the same file, as its connection is.
    std::shared_ptr<OutboxTally> m_tally;
};
