/*
 * Tests the SQLite offline store: its outbox of queued mutations, its cache of fetched documents
 * and its journal of sync conflicts. init and cleanup give each test function, and each data row,
 * a fresh temporary directory and store. Every store call returns a QCoro task that test::waitFor
 * drives to completion. GenericStore forwards the overridden calls to the SQLite store but leaves
 * enqueue and readOutboxCounts to the OfflineStore base, so those base paths can be checked
 * against the SQLite ones. Some tests open their own QSqlDatabase connection on the store's file
 * to read or change rows without going through the store.
 */
#include "services/answer_cache.h"
#include "services/local_database.h"
#include "services/offline_store.h"
#include "support/wait_for.h"

#include <QtCore/QSemaphore>
#include <QtCore/QTemporaryDir>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlQuery>
#include <QtTest/QtTest>

#include <qcoro/qcorotask.h>

#include <stdexcept>

using Outbox = OutboxOperationsTable;
using Cache = CachedDocumentsTable;
using Conflicts = SyncConflictsTable;

namespace {

// Local time on a whole second. Every created time and backoff deadline is an offset from it, so
// expected orders and times can be written as plain sums.
const QDateTime kBase = QDateTime(QDate(2024, 3, 5), QTime(9, 0, 0));

// The id is reused as the idempotency key and as the body's last_name, so two entries built from
// different ids never compare equal. secondsAfterBase sets the created time, which decides the
// outbox order.
OfflineMutation mutation(const QString &id, int secondsAfterBase = 0)
{
    OfflineMutation m;
    m.id = id;
    m.method = QStringLiteral("POST");
    m.path = QStringLiteral("/api/students?x=1");
    m.body = Json{{"last_name", json::toStd(id)}};
    m.createdAt = kBase.addSecs(secondsAfterBase);
    m.idempotencyKey = id;
    return m;
}

// Keeps the outbox order, so a single comparison checks both membership and ordering.
QStringList idsOf(const QList<OfflineMutation> &outbox)
{
    QStringList ids;
    for (const OfflineMutation &m : outbox)
        ids.append(m.id);
    return ids;
}

// Every store writer must keep the outbox consistent under a shared test: the SQLite store's own
// enqueue path and the generic one that goes through updateOutbox.
class GenericStore final : public OfflineStore {
public:
    // Holds only a reference, so the wrapped SQLite store must outlive the wrapper; each test
    // builds one on its own stack.
    explicit GenericStore(SqliteOfflineStore &inner) : m_inner(inner) {}

    // Each override forwards unchanged. Because enqueue and readOutboxCounts are not overridden
    // here, calling them on this wrapper runs the base versions on top of these forwards.
    QCoro::Task<QList<OfflineMutation>> readOutbox() override { return m_inner.readOutbox(); }
    QCoro::Task<> writeOutbox(QList<OfflineMutation> list) override { return m_inner.writeOutbox(std::move(list)); }
    QCoro::Task<> updateOutbox(OutboxEdit edit) override { return m_inner.updateOutbox(std::move(edit)); }
    QCoro::Task<std::optional<Json>> readCache(QString key) override { return m_inner.readCache(std::move(key)); }
    QCoro::Task<> writeCache(QString key, Json document) override
    {
        return m_inner.writeCache(std::move(key), std::move(document));
    }
    QCoro::Task<> clearAll() override { return m_inner.clearAll(); }
    QCoro::Task<> clearCache() override { return m_inner.clearCache(); }
    QCoro::Task<> recordConflict(OfflineConflict conflict) override
    {
        return m_inner.recordConflict(std::move(conflict));
    }
    QCoro::Task<QList<OfflineConflict>> readConflicts() override { return m_inner.readConflicts(); }
    QCoro::Task<> markConflictResolved(QString id) override { return m_inner.markConflictResolved(std::move(id)); }
    QCoro::Task<> adoptUnowned(QString account) override { return m_inner.adoptUnowned(std::move(account)); }
    QCoro::Task<> forgetAccount(QString account, std::optional<QSet<QString>> entries) override
    {
        return m_inner.forgetAccount(std::move(account), std::move(entries));
    }

private:
    SqliteOfflineStore &m_inner;
};

// The cache row of `key` as the file holds it, read on a connection of the test's own, behind the
// worker's back: the payload, or nothing when the row is not on disk.
std::optional<Json> rowOnDisk(const QString &databasePath, const QString &key)
{
    // Stays empty when the file cannot be opened, the query fails, no row matches, or the payload
    // does not parse, because json::parse yields an optional.
    std::optional<Json> found;
    {
        // The named connection is separate from the store's own. The inner block destroys the
        // handle and the query before removeDatabase, which Qt requires so that the connection is
        // not still in use when it is removed.
        QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("on-disk"));
        raw.setDatabaseName(databasePath);
        if (raw.open()) {
            QSqlQuery query(raw);
            query.prepare(QStringLiteral("SELECT payload FROM cached_documents WHERE cache_key = ?"));
            query.bindValue(0, key);
            if (query.exec() && query.next())
                found = json::parse(query.value(0).toByteArray());
            query.finish();
            raw.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("on-disk"));
    return found;
}

// Counts in no particular order, compared as sorted texts.
QStringList countTexts(const QList<OutboxCount> &counts)
{
    // Builds one text per count as "account status count", with "(none)" for an entry that has no
    // account. For example, two pending entries of account 7 give "7 pending 2". Sorting makes the
    // comparison independent of the order in which counts are returned.
    QStringList found;
    for (const OutboxCount &count : counts)
        found.append(count.accountId.value_or(QStringLiteral("(none)")) + u' ' + count.status + u' ' +
                     QString::number(count.count));
    found.sort();
    return found;
}

} // namespace

class TestOfflineStore : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test function and every data row, so no test sees another's database file.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        // The store takes the directory, not a file; tests that need the file itself ask the
        // database for filePath.
        m_store = std::make_unique<SqliteOfflineStore>(m_dir->path());
    }
    // The store is reset before the directory, so its database is closed before the temporary
    // directory and its files are deleted.
    void cleanup()
    {
        m_store.reset();
        m_dir.reset();
    }

    // Runs the same checks once on the SQLite store's own enqueue and once on the base-class
    // enqueue.
    void enqueueAddsOnlyUnknownIds_data()
    {
        QTest::addColumn<bool>("generic");
        QTest::newRow("sqlite store") << false;
        QTest::newRow("through updateOutbox") << true;
    }

    void enqueueAddsOnlyUnknownIds()
    {
        QFETCH(bool, generic);
        GenericStore genericStore(*m_store);
        // The cast is needed because the two branches of the conditional have different types;
        // both become a reference to the common base.
        OfflineStore &store = generic ? static_cast<OfflineStore &>(genericStore) : *m_store;

        QCOMPARE(test::waitFor(store.readOutbox()), QList<OfflineMutation>());
        // Entry "a" is already failed and created twenty seconds after base, so any later enqueue
        // of "a" that changed it would show up in the comparison.
        const OfflineMutation stored = mutation(QStringLiteral("a"), 20).failed(QStringLiteral("boom"), false, kBase);
        test::waitFor(store.writeOutbox({stored}));
        OfflineMutation again = mutation(QStringLiteral("a"), 0);
        again.body = Json{{"changed", true}};
        // Same id with a new body and an earlier time: an id already queued must be ignored, not
        // merged or replaced.
        test::waitFor(store.enqueue(again));
        test::waitFor(store.enqueue(mutation(QStringLiteral("b"), 10)));
        test::waitFor(store.enqueue(mutation(QStringLiteral("c"), 10)));
        test::waitFor(store.enqueue(mutation(QStringLiteral("d"), 5)));

        // By created time, "d" is at 5s, "b" and "c" at 10s and "a" at 20s.
        const QList<OfflineMutation> outbox = test::waitFor(store.readOutbox());
        // Oldest first; the two queued in the same second keep their queueing order.
        QCOMPARE(idsOf(outbox), QStringList({"d", "b", "c", "a"}));
        QCOMPARE(outbox[3], stored); // untouched: attempts, status, backoff and body
        // The newly queued entry must read back exactly as it was built, with no field altered on
        // the way in.
        QCOMPARE(outbox[1], mutation(QStringLiteral("b"), 10));
    }

    void outboxRowsRoundTripAndTolerateBrokenBodies()
    {
        OfflineMutation full = mutation(QStringLiteral("full"));
        // The 750 ms created time is expected back as kBase, so stored times are cut to the whole
        // second, not rounded up.
        full.createdAt = kBase.addMSecs(750);
        full.entityKey = QStringLiteral("post:/api/students:");
        full.baseRevision = QStringLiteral("3");
        // A first failure at kBase+250ms waits 5s, giving a deadline of kBase+5.25s. Cut to whole
        // seconds, that reads back as kBase+5s.
        full = full.failed(QStringLiteral("Erreur serveur"), false, kBase.addMSecs(250));
        OfflineMutation bare = mutation(QStringLiteral("bare"), 1);
        // With no idempotency key and an empty body, this entry checks that the optional and empty
        // values survive the round trip unchanged.
        bare.idempotencyKey = std::nullopt;
        bare.body = Json::object();
        test::waitFor(m_store->writeOutbox(
            {full, bare, mutation(QStringLiteral("array"), 2), mutation(QStringLiteral("broken"), 3)}));

        auto &db = m_store->database();
        // Writes body text straight into the table, bypassing the store: a valid JSON array here,
        // and cut-off JSON below. Both must read back as an empty object, with the rest of the row
        // intact.
        test::waitFor(db.update<Outbox>(Outbox::id.equals(QStringLiteral("array")), {.body = QStringLiteral("[1,2]")}));
        test::waitFor(
            db.update<Outbox>(Outbox::id.equals(QStringLiteral("broken")), {.body = QStringLiteral("{\"a\":")}));

        const QList<OfflineMutation> outbox = test::waitFor(m_store->readOutbox());
        QCOMPARE(outbox.size(), 4);
        OfflineMutation expected = full;
        expected.createdAt = kBase; // whole seconds
        expected.nextAttemptAt = kBase.addSecs(5);
        QCOMPARE(outbox[0], expected);
        QCOMPARE(outbox[1], bare);
        QCOMPARE(outbox[2].body, Json::object());
        QCOMPARE(outbox[3].body, Json::object());
        QCOMPARE(outbox[3].path, QStringLiteral("/api/students?x=1"));
    }

    // A second write replaces the whole outbox: "a" is gone, and "b" (0s) is listed before "c"
    // (1s) whatever order the list was written in.
    void writeOutboxReplacesAllOrNothing()
    {
        test::waitFor(m_store->writeOutbox({mutation(QStringLiteral("a")), mutation(QStringLiteral("b"))}));
        test::waitFor(m_store->writeOutbox({mutation(QStringLiteral("c"), 1), mutation(QStringLiteral("b"))}));
        QCOMPARE(idsOf(test::waitFor(m_store->readOutbox())), QStringList({"b", "c"}));

        // Two entries with the same id make the write throw, and the outbox must still hold the
        // "b" and "c" of the previous write.
        QVERIFY_THROWS_EXCEPTION(LocalDatabaseError,
                                 test::waitFor(m_store->writeOutbox(
                                     {mutation(QStringLiteral("x")), mutation(QStringLiteral("x"))})));
        QCOMPARE(idsOf(test::waitFor(m_store->readOutbox())), QStringList({"b", "c"}));
    }

    // The pending count reads two columns alone; they must tell what the whole outbox tells: whose
    // each entry is (nobody's for a row not yet attributed) and where it stands.
    void outboxCountsAreThoseOfTheOutbox()
    {
        // Two pending entries of account 7, one of its entries in conflict, a conflict of account
        // 9, and two unowned entries that failed without conflict, which become retries.
        OfflineMutation mine = mutation(QStringLiteral("mine"));
        mine.accountId = QStringLiteral("7");
        OfflineMutation mineToo = mutation(QStringLiteral("mine too"), 1);
        mineToo.accountId = QStringLiteral("7");
        OfflineMutation mineInConflict =
            mutation(QStringLiteral("mine in conflict"), 2).failed(QStringLiteral("Conflit"), true, kBase);
        mineInConflict.accountId = QStringLiteral("7");
        OfflineMutation theirs = mutation(QStringLiteral("theirs"), 3).failed(QStringLiteral("Conflit"), true, kBase);
        theirs.accountId = QStringLiteral("9");
        const OfflineMutation unowned =
            mutation(QStringLiteral("unowned"), 4).failed(QStringLiteral("Erreur"), false, kBase);
        const OfflineMutation unownedToo =
            mutation(QStringLiteral("unowned too"), 5).failed(QStringLiteral("Erreur"), false, kBase);
        test::waitFor(m_store->writeOutbox({mine, theirs, unowned, mineInConflict, unownedToo, mineToo}));

        // Traced from the entries above: the two unowned retries, account 7's one conflict and two
        // pending entries, and account 9's one conflict. The entries were written in mixed order
        // on purpose.
        const QStringList expected{QStringLiteral("(none) retry 2"), QStringLiteral("7 conflict 1"),
                                   QStringLiteral("7 pending 2"), QStringLiteral("9 conflict 1")};
        // The wrapper's readOutboxCounts is the base version and must agree with the SQLite
        // store's own version.
        GenericStore whole(*m_store);
        QCOMPARE(countTexts(test::waitFor(whole.readOutboxCounts())), expected);
        QCOMPARE(countTexts(test::waitFor(m_store->readOutboxCounts())), expected);
        // An empty outbox yields an empty list, not rows with a count of zero.
        test::waitFor(m_store->writeOutbox({}));
        QVERIFY(test::waitFor(m_store->readOutboxCounts()).isEmpty());
    }

    // The counts are kept between reads: every way the outbox changes must reach them, a second
    // store on the same file and another connection's commit included.
    void outboxCountsFollowEveryChange()
    {
        GenericStore whole(*m_store);
        // Compares the SQLite store's kept counts with a recount from the base version. On a
        // mismatch it logs the step name, so a failure points to the change the counts missed.
        const auto checkCounts = [&](const char *step) {
            const QStringList kept = countTexts(test::waitFor(m_store->readOutboxCounts()));
            const QStringList counted = countTexts(test::waitFor(whole.readOutboxCounts()));
            if (kept != counted)
                qWarning() << step << "kept" << kept << "counted" << counted;
            return kept == counted;
        };
        const auto owned = [](const QString &id, const QString &account, int seconds) {
            OfflineMutation m = mutation(id, seconds);
            m.accountId = account;
            return m;
        };
        QVERIFY(checkCounts("empty"));
        test::waitFor(m_store->enqueue(owned(QStringLiteral("a"), QStringLiteral("7"), 0)));
        // The repeated enqueue of "a" is ignored, so account 7 still shows a single pending entry
        // in the comparison below.
        test::waitFor(m_store->enqueue(owned(QStringLiteral("a"), QStringLiteral("7"), 0)));
        test::waitFor(m_store->enqueue(owned(QStringLiteral("b"), QStringLiteral("9"), 1)));
        // "c" has no account, hence the "(none)" line.
        test::waitFor(m_store->enqueue(mutation(QStringLiteral("c"), 2)));
        QCOMPARE(countTexts(test::waitFor(m_store->readOutboxCounts())),
                 QStringList({QStringLiteral("(none) pending 1"), QStringLiteral("7 pending 1"),
                              QStringLiteral("9 pending 1")}));
        // Queued after counts were read, so the kept counts must take in a change made after they
        // were built.
        test::waitFor(m_store->enqueue(owned(QStringLiteral("d"), QStringLiteral("7"), 3)));
        QVERIFY(checkCounts("queued after a read"));

        // Turns "a" into a conflict through a whole-outbox edit rather than an enqueue.
        test::waitFor(m_store->updateOutbox([](QList<OfflineMutation> current) {
            for (OfflineMutation &entry : current) {
                if (entry.id == QLatin1String("a"))
                    entry = entry.failed(QStringLiteral("Conflit"), true, kBase);
            }
            return current;
        }));
        QVERIFY(checkCounts("a conflict"));
        test::waitFor(m_store->enqueue(owned(QStringLiteral("e"), QStringLiteral("7"), 4)));
        // Only agreement with the recount is checked here, whatever adoptUnowned does to the rows.
        test::waitFor(m_store->adoptUnowned(QStringLiteral("7")));
        QVERIFY(checkCounts("adopted"));

        {
            // A second store on the same file enqueues "f" and is destroyed at the end of the
            // block, before the check; the first store's kept counts must still include "f".
            SqliteOfflineStore sameFile(m_dir->path());
            test::waitFor(sameFile.enqueue(owned(QStringLiteral("f"), QStringLiteral("9"), 5)));
        }
        QVERIFY(checkCounts("queued by a second store"));

        // Another process on the file, as SQLite sees it: a connection of its own.
        test::waitFor(m_store->readOutboxCounts());
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            raw.setDatabaseName(m_store->database().filePath());
            QVERIFY(raw.open());
            QSqlQuery query(raw);
            // Moves "b" and "f" to retry through a separate SQLite connection, which the store
            // sees only through the file.
            QVERIFY(query.exec(
                QStringLiteral(R"(UPDATE "outbox_operations" SET "status" = 'retry' WHERE "id" IN ('b', 'f'))")));
            query.finish();
            raw.close();
        }
        // Removed after the block, once the handle and the query are gone.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
        QVERIFY(checkCounts("changed by another connection"));

        test::waitFor(m_store->forgetAccount(QStringLiteral("9"), std::nullopt));
        QVERIFY(checkCounts("an account forgotten"));
        // The replacing write leaves only "g"; adding "h" must give "9 pending 2", with nothing
        // left over from the replaced rows.
        test::waitFor(m_store->writeOutbox({owned(QStringLiteral("g"), QStringLiteral("9"), 6)}));
        test::waitFor(m_store->enqueue(owned(QStringLiteral("h"), QStringLiteral("9"), 7)));
        QCOMPARE(countTexts(test::waitFor(m_store->readOutboxCounts())), QStringList({QStringLiteral("9 pending 2")}));
        test::waitFor(m_store->clearAll());
        // After clearAll, one new entry must give exactly one count, so the clear reset the kept
        // counts too.
        test::waitFor(m_store->enqueue(owned(QStringLiteral("i"), QStringLiteral("7"), 8)));
        QCOMPARE(countTexts(test::waitFor(m_store->readOutboxCounts())), QStringList({QStringLiteral("7 pending 1")}));
    }

    void failedBacksOffExponentially_data()
    {
        // Rows follow a wait of 5 × 2^attempts seconds from the moment of failure, capped at 640.
        // For example, 6 attempts gives 320 and 7 gives 640, while 12 would be 20480 without the
        // cap. A negative count waits like zero, and a conflict gets no next attempt.
        QTest::addColumn<int>("attempts");
        QTest::addColumn<bool>("conflict");
        QTest::addColumn<int>("waitSeconds"); // -1: no next attempt
        QTest::newRow("first failure") << 0 << false << 5;
        QTest::newRow("second") << 1 << false << 10;
        QTest::newRow("third") << 2 << false << 20;
        QTest::newRow("seventh") << 6 << false << 320;
        QTest::newRow("eighth") << 7 << false << 640;
        QTest::newRow("capped") << 12 << false << 640;
        QTest::newRow("negative count") << -3 << false << 5;
        QTest::newRow("conflict") << 0 << true << -1;
        QTest::newRow("conflict after retries") << 4 << true << -1;
    }

    void failedBacksOffExponentially()
    {
        QFETCH(int, attempts);
        QFETCH(bool, conflict);
        QFETCH(int, waitSeconds);
        OfflineMutation before = mutation(QStringLiteral("op"));
        before.attempts = attempts;
        before.entityKey = QStringLiteral("post:/api/students:");
        before.baseRevision = QStringLiteral("2");
        before.nextAttemptAt = kBase;
        // Now is 100 s after the old deadline, and the expected deadline is counted from now, not
        // from the old one.
        const QDateTime now = kBase.addSecs(100);

        const OfflineMutation after = before.failed(QStringLiteral("Refus"), conflict, now);
        // The count is always incremented from what it was, so -3 becomes -2.
        QCOMPARE(after.attempts, attempts + 1);
        QCOMPARE(after.lastError, std::optional<QString>(QStringLiteral("Refus")));
        QCOMPARE(after.status, conflict ? QStringLiteral("conflict") : QStringLiteral("retry"));
        QCOMPARE(after.nextAttemptAt,
                 waitSeconds < 0 ? std::nullopt : std::optional<QDateTime>(now.addSecs(waitSeconds)));
        // Putting back the four fields failed is expected to change must give the original entry
        // exactly, so the id, body, entity key, base revision and every other field are untouched.
        OfflineMutation unchanged = after;
        unchanged.attempts = before.attempts;
        unchanged.lastError = before.lastError;
        unchanged.status = before.status;
        unchanged.nextAttemptAt = before.nextAttemptAt;
        QCOMPARE(unchanged, before);
    }

    void isReady_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("nextInSeconds"); // INT_MIN: no next attempt
        QTest::addColumn<bool>("ready");
        // Pending is ready with no deadline. A retry is ready once its deadline is at or before
        // now. A conflict is never ready, even overdue.
        QTest::newRow("pending, at once") << "pending" << INT_MIN << true;
        QTest::newRow("retry due now") << "retry" << 0 << true;
        QTest::newRow("retry overdue") << "retry" << -30 << true;
        QTest::newRow("retry waiting") << "retry" << 1 << false;
        QTest::newRow("conflict without time") << "conflict" << INT_MIN << false;
        QTest::newRow("conflict overdue") << "conflict" << -30 << false;
    }

    void isReady()
    {
        QFETCH(QString, status);
        QFETCH(int, nextInSeconds);
        QFETCH(bool, ready);
        OfflineMutation m = mutation(QStringLiteral("op"));
        m.status = status;
        // INT_MIN leaves the deadline unset, as the mutation builder left it.
        if (nextInSeconds != INT_MIN)
            m.nextAttemptAt = kBase.addSecs(nextInSeconds);
        QCOMPARE(m.isReady(kBase), ready);
    }

    void jsonFormKeepsTheKeyOrder()
    {
        OfflineMutation m = mutation(QStringLiteral("op"));
        m.createdAt = kBase.addMSecs(120);
        const Json queued = m.toJson();
        QStringList keys;
        // Relies on the Json type iterating keys in insertion order, so the list checks the order
        // in which toJson writes them.
        for (const auto &[key, value] : queued.items())
            keys.append(QString::fromStdString(key));
        QCOMPARE(keys, QStringList({"id", "method", "path", "body", "created_at", "idempotency_key", "attempts",
                                    "last_error", "status", "entity_key", "base_revision", "next_attempt_at",
                                    "account_id", "establishment_id"}));
        // Parsed with ISODateWithMs back to the 120 ms time, so the JSON form keeps the
        // milliseconds that the database row drops.
        QCOMPARE(QDateTime::fromString(QString::fromStdString(queued["created_at"].get<std::string>()),
                                       Qt::ISODateWithMs),
                 m.createdAt);
        // Unset deadline and error appear as JSON null, not as missing keys; the key list above
        // would fail otherwise.
        QVERIFY(queued["next_attempt_at"].is_null());
        QVERIFY(queued["last_error"].is_null());
        QCOMPARE(queued["body"], m.body);

        // A first failure at kBase serialises a deadline 5s later and an attempt count of 1.
        const Json failed = m.failed(QStringLiteral("x"), false, kBase).toJson();
        QCOMPARE(QDateTime::fromString(QString::fromStdString(failed["next_attempt_at"].get<std::string>()),
                                       Qt::ISODateWithMs),
                 kBase.addSecs(5));
        QCOMPARE(failed["attempts"], Json(1));
    }

    void cacheStoresTheRevisionAsText_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<QString>("revision"); // null: NULL
        // The revision is taken from meta.revision and stored as text: 12 becomes "12", a string
        // is kept as is, and 1.5 becomes "1.5". A null revision, a meta without one, or no meta at
        // all store NULL; a revision under data is not read.
        QTest::newRow("number") << QByteArray(R"({"data":[],"meta":{"revision":12}})") << QStringLiteral("12");
        QTest::newRow("text") << QByteArray(R"({"meta":{"revision":"r-7"}})") << QStringLiteral("r-7");
        QTest::newRow("fraction") << QByteArray(R"({"meta":{"revision":1.5}})") << QStringLiteral("1.5");
        QTest::newRow("null revision") << QByteArray(R"({"meta":{"revision":null}})") << QString();
        QTest::newRow("meta without revision") << QByteArray(R"({"meta":{"page":1}})") << QString();
        QTest::newRow("no meta") << QByteArray(R"({"data":{"revision":3}})") << QString();
    }

    void cacheStoresTheRevisionAsText()
    {
        QFETCH(QByteArray, document);
        QFETCH(QString, revision);
        const QString key = QStringLiteral("/api/students");
        // A stored revision is overwritten, by NULL too.
        test::waitFor(m_store->writeCache(key, Json{{"meta", {{"revision", 99}}}}));
        const Json parsed = *json::parse(document);
        // One second of slack before the write, so a fetched time checked against the clock still
        // falls inside the window.
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        test::waitFor(m_store->writeCache(key, parsed));

        // Reads the raw table row to see the stored revision and fetched time, which readCache
        // does not return.
        const auto row = test::waitFor(m_store->database().selectByKey<Cache>(key));
        QVERIFY(row);
        QCOMPARE(row->revision, revision.isNull() ? std::nullopt : std::optional<QString>(revision));
        QVERIFY(row->fetchedAt >= before && row->fetchedAt <= QDateTime::currentDateTime());
        // Whatever revision was extracted, the document itself reads back whole.
        QCOMPARE(test::waitFor(m_store->readCache(key)), std::optional<Json>(parsed));
    }

    void cacheReadsOnlyObjects()
    {
        test::waitFor(m_store->writeCache(QStringLiteral("/api/object"), Json{{"data", 1}}));
        // The array is accepted on write but must read back as nothing.
        test::waitFor(m_store->writeCache(QStringLiteral("/api/array"), Json::array({1, 2})));
        // A valid row is written first and its payload then cut off directly in the table, so a
        // row that no longer parses must also read as nothing.
        test::waitFor(m_store->writeCache(QStringLiteral("/api/broken"), Json::object()));
        test::waitFor(m_store->database().update<Cache>(Cache::cacheKey.equals(QStringLiteral("/api/broken")),
                                                        {.payload = QByteArray("{\"data\":")}));

        QCOMPARE(test::waitFor(m_store->readCache(QStringLiteral("/api/object"))),
                 std::optional<Json>(Json{{"data", 1}}));
        QCOMPARE(test::waitFor(m_store->readCache(QStringLiteral("/api/array"))), std::nullopt);
        QCOMPARE(test::waitFor(m_store->readCache(QStringLiteral("/api/broken"))), std::nullopt);
        // A key never written reads as nothing, the same as an unusable row.
        QCOMPARE(test::waitFor(m_store->readCache(QStringLiteral("/api/never"))), std::nullopt);
    }

    // Rows an earlier version wrote (the JSON bound as a QString) are read as before, and a row
    // written now reads the same to that version: TEXT holding the compact JSON, accents intact.
    void cacheReadsRowsOfEarlierVersionsAndWritesRowsTheyRead()
    {
        const Json document{{"data", {{"nom", "Adjoua Bédié"}, {"solde", "15 000 FCFA"}}}, {"meta", {{"revision", 3}}}};
        test::waitFor(m_store->writeCache(QStringLiteral("/api/new"), document));
        {
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("earlier"));
            raw.setDatabaseName(m_store->database().filePath());
            QVERIFY(raw.open());
            QSqlQuery query(raw);
            // The payload is bound as a QString, so SQLite stores it as TEXT; the fetched time is
            // 0.
            QVERIFY(query.prepare(QStringLiteral(
                "INSERT INTO cached_documents (cache_key, payload, revision, fetched_at) VALUES (?, ?, '3', 0)")));
            query.bindValue(0, QStringLiteral("/api/old"));
            query.bindValue(1, QString::fromUtf8(json::dump(document)));
            QVERIFY(query.exec());
            // The row the store wrote must also be TEXT and hold the same document when read back
            // as UTF-8, accented name included.
            QVERIFY(query.exec(QStringLiteral("SELECT typeof(payload), payload FROM cached_documents "
                                              "WHERE cache_key = '/api/new'")));
            QVERIFY(query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("text"));
            QCOMPARE(json::parse(query.value(1).toString().toUtf8()), std::optional<Json>(document));
            query.finish();
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("earlier"));
        // Both the row inserted here and the store's own row read back as the same document.
        QCOMPARE(test::waitFor(m_store->readCache(QStringLiteral("/api/old"))), std::optional<Json>(document));
        QCOMPARE(test::waitFor(m_store->readCache(QStringLiteral("/api/new"))), std::optional<Json>(document));
    }

    void cacheRefusesAMetaThatIsNotAnObject()
    {
        const QString key = QStringLiteral("/api/students");
        const Json earlier{{"data", 1}, {"meta", {{"revision", 4}}}};
        test::waitFor(m_store->writeCache(key, earlier));
        // An array, a string, null and a number each make the write throw invalid_argument, and
        // the earlier document for the key must stay readable.
        for (const Json &meta : {Json::array(), Json("x"), Json(nullptr), Json(3)}) {
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                     test::waitFor(m_store->writeCache(key, Json{{"meta", meta}})));
            QCOMPARE(test::waitFor(m_store->readCache(key)), std::optional<Json>(earlier));
        }
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument,
                                 test::waitFor(m_store->writeCache(QStringLiteral("/api/new"), Json{{"meta", 1}})));
        // The rejected write to a new key added no row, so only the first key's row exists.
        QCOMPARE(test::waitFor(m_store->database().select<Cache>()).size(), 1);
    }

    void clearAllEmptiesTheThreeTables()
    {
        test::waitFor(m_store->writeCache(QStringLiteral("/api/x"), Json::object()));
        test::waitFor(m_store->enqueue(mutation(QStringLiteral("a"))));
        // A conflict for "a", so that all three tables hold a row before the clear.
        test::waitFor(m_store->recordConflict(
            {QStringLiteral("a"), QStringLiteral("m"), Json::object(), std::nullopt, kBase, std::nullopt}));
        test::waitFor(m_store->clearAll());
        auto &db = m_store->database();
        // Checked through raw selects on each table, not through the store's readers.
        QCOMPARE(test::waitFor(db.select<Cache>()).size(), 0);
        QCOMPARE(test::waitFor(db.select<Outbox>()).size(), 0);
        QCOMPARE(test::waitFor(db.select<Conflicts>()).size(), 0);
    }

    // An answer cached behind its request waits a moment for the answers after it, but every
    // later operation that reads or clears the cache, through this store or another one on the
    // same file, finds it there (or clears it), and so does the disk once the store is gone.
    void answersCachedBehindMeetEveryLaterCacheOperation_data()
    {
        QTest::addColumn<QString>("then");
        QTest::addColumn<bool>("kept");
        // Each row names what follows the deferred caching: a read, a read by a second store, a
        // write of another key followed by a look at the file, closing the store, or one of the
        // two clears. Only the clears drop the answer.
        QTest::newRow("read") << "read" << true;
        QTest::newRow("read by another store on the file") << "read elsewhere" << true;
        QTest::newRow("a written row on disk") << "write" << true;
        QTest::newRow("store closed") << "close" << true;
        QTest::newRow("cache cleared") << "clear cache" << false;
        QTest::newRow("everything cleared") << "clear all" << false;
    }

    void answersCachedBehindMeetEveryLaterCacheOperation()
    {
        QFETCH(QString, then);
        QFETCH(bool, kept);
        const QString key = QStringLiteral("/api/students");
        const QString path = m_store->database().filePath();
        const Json first{{"data", {{"page", 1}}}, {"meta", {{"revision", 1}}}};
        const Json latest{{"data", {{"page", 2}}}, {"meta", {{"revision", 2}}}};
        // Two answers for the same key are deferred one after the other, and the later one must be
        // the one every case finds.
        cacheAnswerBehind(*m_store, key, first);
        cacheAnswerBehind(*m_store, key, latest);

        std::optional<Json> seen;
        if (then == QLatin1String("read")) {
            seen = test::waitFor(m_store->readCache(key));
        } else if (then == QLatin1String("read elsewhere")) {
            // This second store lives only inside the branch and reads the same file.
            SqliteOfflineStore other(m_dir->path());
            seen = test::waitFor(other.readCache(key));
        } else if (then == QLatin1String("write")) {
            // A write to an unrelated key, after which the deferred answer must already be in the
            // file, read on a separate connection.
            test::waitFor(m_store->writeCache(QStringLiteral("/api/classes"), Json::object()));
            seen = rowOnDisk(path, key);
        } else if (then == QLatin1String("close")) {
            // Destroying the store must leave the deferred answer on disk.
            m_store.reset();
            seen = rowOnDisk(path, key);
        } else if (then == QLatin1String("clear cache")) {
            test::waitFor(m_store->clearCache());
            seen = test::waitFor(m_store->readCache(key));
        } else {
            test::waitFor(m_store->clearAll());
            seen = test::waitFor(m_store->readCache(key));
        }
        QCOMPARE(seen, kept ? std::optional<Json>(latest) : std::nullopt);
    }

    // Without any later operation, the answer still reaches the disk by itself, and soon.
    void answerCachedBehindReachesTheDiskByItself()
    {
        const QString key = QStringLiteral("/api/dashboard");
        const Json answer{{"data", {{"metrics", Json::array()}}}};
        cacheAnswerBehind(*m_store, key, answer);
        // Polls the file while the event loop runs, for up to five seconds, with no store call
        // made to push the write out.
        QTRY_COMPARE_WITH_TIMEOUT(rowOnDisk(m_store->database().filePath(), key), std::optional<Json>(answer), 5000);
    }

    void conflictJournal()
    {
        const OfflineConflict old{QStringLiteral("old"),
                                  QStringLiteral("Doublon"),
                                  Json{{"student_id", 4}},
                                  Json{{"id", 9}, {"status", "actif"}},
                                  kBase,
                                  std::nullopt};
        const OfflineConflict recent{QStringLiteral("recent"), QStringLiteral("Invalide"),
                                     Json{{"a", 1}},           std::nullopt,
                                     kBase.addSecs(60),        std::nullopt};
        // Created at +30s, between the other two, and marked resolved below.
        const OfflineConflict decided{QStringLiteral("decided"), QStringLiteral("x"), Json::object(), std::nullopt,
                                      kBase.addSecs(30),         std::nullopt};
        for (const OfflineConflict &c : {old, recent, decided})
            test::waitFor(m_store->recordConflict(c));
        test::waitFor(m_store->markConflictResolved(QStringLiteral("decided")));
        // Marking an id that was never journalled neither throws nor changes anything.
        test::waitFor(m_store->markConflictResolved(QStringLiteral("nobody")));
        // Only unresolved entries are listed, newest detected first: "recent" at +60s, then "old"
        // at +0s.
        QCOMPARE(test::waitFor(m_store->readConflicts()), QList<OfflineConflict>({recent, old}));

        // Journalled again after the decision: updated, still decided, still not listed.
        OfflineConflict again = decided;
        again.message = QStringLiteral("Encore");
        again.existing = Json{{"id", 1}};
        again.detectedAt = kBase.addSecs(120);
        // The same id is recorded again after it was resolved.
        test::waitFor(m_store->recordConflict(again));
        QCOMPARE(test::waitFor(m_store->readConflicts()), QList<OfflineConflict>({recent, old}));
        const auto row = test::waitFor(m_store->database().selectByKey<Conflicts>(QStringLiteral("decided")));
        // The stored row has the new message, remote payload and time, with the resolved flag
        // still true. Payloads are stored as compact JSON text: "{}" and {"id":1}.
        QCOMPARE(*row, (SyncConflict{QStringLiteral("decided"), QStringLiteral("Encore"), QStringLiteral("{}"),
                                     QStringLiteral("{\"id\":1}"), kBase.addSecs(120), true, std::nullopt}));

        // A broken stored payload reads as an empty object; the entry is still listed.
        test::waitFor(
            m_store->database().update<Conflicts>(Conflicts::operationId.equals(QStringLiteral("old")),
                                                  {.localPayload = QStringLiteral("[]"),
                                                   .remotePayload = std::optional<QString>(QStringLiteral("nope"))}));
        // "recent" is listed first, so index 1 is "old". Its payloads, now an array and text that
        // does not parse, both read as an empty object.
        const QList<OfflineConflict> listed = test::waitFor(m_store->readConflicts());
        QCOMPARE(listed[1].localPayload, Json::object());
        QCOMPARE(listed[1].existing, std::optional<Json>(Json::object()));
    }

    // A replay reads the outbox, talks to the server, then rewrites it. Changes queued meanwhile,
    // and a clearAll meanwhile, must both hold.
    void replayRewriteKeepsChangesQueuedWhileItRan()
    {
        test::waitFor(m_store->writeOutbox({mutation(QStringLiteral("sent")), mutation(QStringLiteral("failing"), 1),
                                            mutation(QStringLiteral("later"), 2)}));
        // The snapshot a replay would work from, taken before the two new entries are queued.
        const QList<OfflineMutation> run = test::waitFor(m_store->readOutbox());
        // ... while the server is being called:
        test::waitFor(m_store->enqueue(mutation(QStringLiteral("new-1"), 3)));
        test::waitFor(m_store->enqueue(mutation(QStringLiteral("new-2"), 3)));
        const OfflineMutation failedOne = run[1].failed(QStringLiteral("500"), false, kBase);

        // The edit is applied to the outbox as it stands when the edit runs, not to the snapshot.
        // So "sent" is dropped, "failing" is replaced, and "later", "new-1" and "new-2" stay in
        // created-time order, the last two keeping their queueing order.
        test::waitFor(m_store->updateOutbox(replayEdit({QStringLiteral("sent")}, {failedOne})));
        const QList<OfflineMutation> outbox = test::waitFor(m_store->readOutbox());
        QCOMPARE(idsOf(outbox), QStringList({"failing", "later", "new-1", "new-2"}));
        QCOMPARE(outbox[0], failedOne);
    }

    void writersQueuedBehindARunningRewriteAreNotLost()
    {
        test::waitFor(m_store->writeOutbox({mutation(QStringLiteral("sent")), mutation(QStringLiteral("kept"), 1)}));
        QSemaphore editing;
        QSemaphore release;
        // The two semaphores stall the edit while it runs on the store's worker. editing tells the
        // test thread the edit has started; release lets it finish.
        const OutboxEdit slowEdit = [&](QList<OfflineMutation> current) {
            editing.release();
            release.acquire(); // holds the worker until the other writers have been submitted
            return replayEdit({QStringLiteral("sent")}, {})(std::move(current));
        };
        auto rewrite = m_store->updateOutbox(slowEdit);
        // Blocks until the edit is running. This works only because the edit runs on another
        // thread; on the test thread it would wait forever.
        editing.acquire();
        auto first = m_store->enqueue(mutation(QStringLiteral("queued-during"), 5));
        // A later duplicate of "kept" that must be ignored: the created time checked below stays
        // kBase+1s, not +9s.
        auto duplicate = m_store->enqueue(mutation(QStringLiteral("kept"), 9));
        release.release();
        test::waitFor(std::move(rewrite));
        test::waitFor(std::move(first));
        test::waitFor(std::move(duplicate));
        // "sent" is gone, and the enqueue submitted during the edit still landed after it.
        QCOMPARE(idsOf(test::waitFor(m_store->readOutbox())), QStringList({"kept", "queued-during"}));
        QCOMPARE(test::waitFor(m_store->readOutbox())[0].createdAt, kBase.addSecs(1));

        // A sign-out during the rewrite empties the outbox after it, and the rewrite cannot undo it.
        auto second = m_store->updateOutbox(slowEdit);
        editing.acquire();
        // Submitted while the edit is stalled, so it runs after the edit and wins.
        auto cleared = m_store->clearAll();
        release.release();
        test::waitFor(std::move(second));
        test::waitFor(std::move(cleared));
        QCOMPARE(test::waitFor(m_store->readOutbox()), QList<OfflineMutation>());

        // A replay that read the outbox before the sign-out brings none of it back.
        test::waitFor(m_store->writeOutbox({mutation(QStringLiteral("a")), mutation(QStringLiteral("b"), 1)}));
        const QList<OfflineMutation> run = test::waitFor(m_store->readOutbox());
        test::waitFor(m_store->clearAll());
        // The snapshot is stale after the clear. Because replayEdit only maps entries the outbox
        // currently holds, neither "a" nor "b" comes back.
        test::waitFor(
            m_store->updateOutbox(replayEdit({run[0].id}, {run[1].failed(QStringLiteral("x"), false, kBase)})));
        QCOMPARE(test::waitFor(m_store->readOutbox()), QList<OfflineMutation>());
    }

    void manyConcurrentEnqueuesAllSurvive()
    {
        constexpr int kCount = 200;
        std::vector<QCoro::Task<>> tasks;
        QStringList expected;
        for (int i = 0; i < kCount; ++i) {
            // Zero-padded ids such as "op-007" sort in the same order as their index, so the
            // expected list is simply the order of submission.
            const QString id = QStringLiteral("op-%1").arg(i, 3, 10, QLatin1Char('0'));
            expected.append(id);
            // All 200 tasks are submitted before any is awaited. Created times run 0 to 3 seconds
            // in groups of 50, so within each second the queueing order must hold.
            tasks.push_back(m_store->enqueue(mutation(id, i / 50)));
            if (i == 10) {
                // Queued after the first "op-005", so it must be ignored, and the original body
                // remains at index 5.
                OfflineMutation clash = mutation(QStringLiteral("op-005"), 0);
                clash.body = Json{{"clash", true}};
                tasks.push_back(m_store->enqueue(clash));
            }
        }
        for (QCoro::Task<> &task : tasks)
            test::waitFor(std::move(task));
        const QList<OfflineMutation> outbox = test::waitFor(m_store->readOutbox());
        QCOMPARE(idsOf(outbox), expected);
        QCOMPARE(outbox[5].body, mutation(QStringLiteral("op-005")).body);
    }

private:
    // What a replay run writes back: its sent entries dropped, its failed ones replaced, and every
    // other entry of the outbox as it now stands kept.
    static OutboxEdit replayEdit(QStringList sent, QList<OfflineMutation> failed)
    {
        // Captures by value because the edit runs after this function returns. For each entry of
        // the current outbox it skips sent ids, swaps in the failed entry with the same id, and
        // otherwise keeps the entry. Failed entries whose id is no longer present are never added.
        return [sent, failed](QList<OfflineMutation> current) {
            QList<OfflineMutation> next;
            for (const OfflineMutation &entry : current) {
                if (sent.contains(entry.id))
                    continue;
                const auto replaced = std::find_if(failed.cbegin(), failed.cend(),
                                                   [&](const OfflineMutation &f) { return f.id == entry.id; });
                next.append(replaced != failed.cend() ? *replaced : entry);
            }
            return next;
        };
    }

    // Owns the temporary directory that holds the database file; resetting it deletes the
    // directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<SqliteOfflineStore> m_store;
};

// Provides a QCoreApplication with no GUI, whose event loop the QTRY polling and the coroutine
// tasks run on.
QTEST_GUILESS_MAIN(TestOfflineStore)
#include "test_offline_store.moc"
