/*
 * Unit tests for the local SQLite database service. Each slot gets a fresh temporary folder from
 * init and builds a database object on it. Its coroutine tasks are driven to completion
 * synchronously with test::waitFor, and the results are checked directly in the file through
 * RawFile, a second connection owned by the test thread. The slots cover: the generated schema,
 * its user_version and WAL mode; carrying over a version-1 file; opening failures reaching queued
 * statements; file modes; one worker per file; required-column refusals; defaults; upserts;
 * timestamp truncation; filters and ordering; transactions; UTF-8 payloads; and the equality,
 * hashing and printing of write records.
 */
#include "services/local_database.h"
#include "support/wait_for.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThread>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>
#include <QtTest/QtTest>

#include <qcoro/qcorotask.h>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

using Cache = CachedDocumentsTable;
using Outbox = OutboxOperationsTable;
using Conflicts = SyncConflictsTable;

namespace {

// A connection of the test's own, on the test thread, to look at the file behind the worker's back.
class RawFile {
public:
    // Each instance registers under a name taken from the shared counter, so several RawFile
    // objects, or one alive beside the worker's own connection, never collide in QSqlDatabase's
    // process-wide registry. A file that cannot be opened aborts the whole run.
    explicit RawFile(const QString &path) : m_name(QStringLiteral("raw-%1").arg(++s_count))
    {
        m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        m_db.setDatabaseName(path);
        if (!m_db.open())
            qFatal("cannot open %s", qPrintable(path));
    }
    // The handle is closed and replaced by an empty one before removeDatabase, because Qt warns
    // and keeps the connection while any QSqlDatabase object still refers to it.
    ~RawFile()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }

    // Without values the SQL runs as is; with values it is prepared and bound by position. A
    // failed prepare and a failed execution both return false instead of aborting, so tests can
    // assert that the file refuses a statement.
    bool exec(const QString &sql, const QVariantList &values = {})
    {
        QSqlQuery query(m_db);
        if (values.isEmpty())
            return query.exec(sql);
        if (!query.prepare(sql))
            return false;
        for (int i = 0; i < values.size(); ++i)
            query.bindValue(i, values[i]);
        return query.exec();
    }

    // Collects the given column of every result row, in order. Unlike exec, a failing query aborts
    // the run, because every read here is expected to succeed.
    QVariantList rows(const QString &sql, int column = 0)
    {
        QSqlQuery query(m_db);
        if (!query.exec(sql))
            qFatal("%s: %s", qPrintable(sql), qPrintable(query.lastError().text()));
        QVariantList values;
        while (query.next())
            values.append(query.value(column));
        return values;
    }

    // First column of the first row, or an invalid QVariant when the query yields no rows, since
    // QList::value returns a default for a missing index.
    QVariant value(const QString &sql) { return rows(sql).value(0); }

private:
    // Shared by every instance and only ever incremented, so each connection name is used once per
    // process.
    static inline int s_count = 0;
    QString m_name;
    QSqlDatabase m_db;
};

// The message of the LocalDatabaseError that `task` fails with; empty when it succeeds.
template <typename T> QString errorOf(QCoro::Task<T> task)
{
    // waitFor runs the task to completion on this thread. Only LocalDatabaseError is caught, so
    // any other exception still escapes to the test, which the transaction test relies on.
    try {
        test::waitFor(std::move(task));
    } catch (const LocalDatabaseError &error) {
        return QString::fromStdString(error.what());
    }
    return {};
}

// Local-time timestamp on one fixed day, so tests vary only the time of day. The optional
// milliseconds let tests check that sub-second parts are dropped on storage.
QDateTime at(int hour, int minute, int second, int ms = 0)
{
    return QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second, ms));
}

// Every column is present: the nullable ones as explicit null and the idempotency key equal to the
// id. Tests can then clear one field at a time and know that the rest is complete.
OutboxOperationsCompanion fullOperation(const QString &id, const QDateTime &createdAt)
{
    return {.id = id,
            .method = QStringLiteral("POST"),
            .path = QStringLiteral("/api/students"),
            .body = QStringLiteral("{}"),
            .idempotencyKey = std::optional<QString>(id),
            .entityKey = local_db::nullValue<QString>(),
            .baseRevision = local_db::nullValue<QString>(),
            .status = QStringLiteral("pending"),
            .attempts = qint64(0),
            .lastError = local_db::nullValue<QString>(),
            .createdAt = createdAt,
            .nextAttemptAt = local_db::nullValue<QDateTime>()};
}

// Leaves resolved and accountId absent, so an insert gets their defaults and an upsert leaves
// their stored values alone.
SyncConflictsCompanion conflictWrite(const QString &id, const QString &message, const QDateTime &detectedAt)
{
    return {.operationId = id,
            .message = message,
            .localPayload = QStringLiteral("{\"student_id\":4}"),
            .remotePayload = local_db::nullValue<QString>(),
            .detectedAt = detectedAt};
}

} // namespace

// Every slot runs between init and cleanup, so each test has its own empty folder and no database
// file carries over from one test to the next.
class TestLocalDatabase : public QObject {
    Q_OBJECT

private slots:
    // A new QTemporaryDir for each test; resetting it in cleanup deletes the folder together with
    // the database, WAL and shared-memory files left in it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }
    void cleanup() { m_dir.reset(); }

    // Checks the CREATE statements produced by the table specs, in declaration order. It then
    // checks that opening a new file runs them, sets user_version to 2 and switches the journal to
    // WAL.
    void newFileHasTheSchemaInOrderAndItsVersion()
    {
        const QStringList expected = {
            QStringLiteral("CREATE TABLE IF NOT EXISTS \"cached_documents\" (\"cache_key\" TEXT NOT NULL, "
                           "\"payload\" TEXT NOT NULL, \"revision\" TEXT NULL, \"fetched_at\" INTEGER NOT NULL, "
                           "PRIMARY KEY (\"cache_key\"))"),
            QStringLiteral(
                "CREATE TABLE IF NOT EXISTS \"outbox_operations\" (\"id\" TEXT NOT NULL, \"method\" TEXT "
                "NOT NULL, \"path\" TEXT NOT NULL, \"body\" TEXT NOT NULL, \"idempotency_key\" TEXT NULL, "
                "\"entity_key\" TEXT NULL, \"base_revision\" TEXT NULL, \"status\" TEXT NOT NULL DEFAULT "
                "'pending', \"attempts\" INTEGER NOT NULL DEFAULT 0, \"last_error\" TEXT NULL, "
                "\"created_at\" INTEGER NOT NULL, \"next_attempt_at\" INTEGER NULL, \"account_id\" TEXT NULL, "
                "\"establishment_id\" INTEGER NULL, PRIMARY KEY (\"id\"))"),
            QStringLiteral("CREATE TABLE IF NOT EXISTS \"sync_conflicts\" (\"operation_id\" TEXT NOT NULL, "
                           "\"message\" TEXT NOT NULL, \"local_payload\" TEXT NOT NULL, \"remote_payload\" TEXT "
                           "NULL, \"detected_at\" INTEGER NOT NULL, \"resolved\" INTEGER NOT NULL DEFAULT 0 CHECK "
                           "(\"resolved\" IN (0, 1)), \"account_id\" TEXT NULL, PRIMARY KEY (\"operation_id\"))"),
        };
        QStringList statements;
        // The comparison is on the full statement text, so any change to a column, default or
        // constraint must also update the expected list above.
        for (const local_db::TableSpec *table : QuillmarLocalDatabase::tables())
            statements.append(table->createStatement());
        QCOMPARE(statements, expected);

        QuillmarLocalDatabase db(m_dir->path());
        // The path is known before opening completes: the given folder joined with a constant file
        // name.
        QCOMPARE(db.filePath(), m_dir->filePath(QStringLiteral("quillmar_offline.sqlite")));
        // opened() completes once the worker has created the schema; the raw reads below depend on
        // it.
        test::waitFor(db.opened());

        RawFile file(db.filePath());
        QCOMPARE(file.value(QStringLiteral("PRAGMA user_version")).toInt(), 2);
        QCOMPARE(file.value(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
        // Ordering sqlite_master by rowid gives the tables in the order they were created.
        const QString master = QStringLiteral("SELECT %1 FROM sqlite_master WHERE type = 'table' ORDER BY rowid");
        QCOMPARE(file.rows(master.arg(QStringLiteral("name"))),
                 QVariantList({QStringLiteral("cached_documents"), QStringLiteral("outbox_operations"),
                               QStringLiteral("sync_conflicts")}));
        // SQLite keeps the statement as written, minus its IF NOT EXISTS.
        QStringList stored;
        for (const QVariant &sql : file.rows(master.arg(QStringLiteral("sql"))))
            stored.append(sql.toString());
        // Strips the guard from the expected statements so they can be compared with the text
        // SQLite stored.
        QStringList withoutGuard = expected;
        withoutGuard.replaceInStrings(QStringLiteral("IF NOT EXISTS "), QString());
        QCOMPARE(stored, withoutGuard);
    }

    // A file of the first version keeps every row; the columns added since read as empty.
    void firstVersionFileIsCarriedOver()
    {
        // Builds a version-1 file by hand. outbox_operations lacks account_id and
        // establishment_id, sync_conflicts lacks account_id and the CHECK on resolved, and
        // user_version is 1.
        const QString path = m_dir->filePath(QStringLiteral("quillmar_offline.sqlite"));
        {
            // Scoped so that this connection is closed before the service opens the same file.
            RawFile file(path);
            QVERIFY(file.exec(QStringLiteral(
                "CREATE TABLE \"outbox_operations\" (\"id\" TEXT NOT NULL, \"method\" TEXT NOT NULL, \"path\" "
                "TEXT NOT NULL, \"body\" TEXT NOT NULL, \"idempotency_key\" TEXT NULL, \"entity_key\" TEXT NULL, "
                "\"base_revision\" TEXT NULL, \"status\" TEXT NOT NULL DEFAULT 'pending', \"attempts\" INTEGER "
                "NOT NULL DEFAULT 0, \"last_error\" TEXT NULL, \"created_at\" INTEGER NOT NULL, "
                "\"next_attempt_at\" INTEGER NULL, PRIMARY KEY (\"id\"))")));
            QVERIFY(file.exec(QStringLiteral(
                "CREATE TABLE \"sync_conflicts\" (\"operation_id\" TEXT NOT NULL, \"message\" TEXT NOT NULL, "
                "\"local_payload\" TEXT NOT NULL, \"remote_payload\" TEXT NULL, \"detected_at\" INTEGER NOT "
                "NULL, \"resolved\" INTEGER NOT NULL DEFAULT 0, PRIMARY KEY (\"operation_id\"))")));
            QVERIFY(file.exec(QStringLiteral("CREATE TABLE \"cached_documents\" (\"cache_key\" TEXT NOT NULL, "
                                             "\"payload\" TEXT NOT NULL, \"revision\" TEXT NULL, \"fetched_at\" "
                                             "INTEGER NOT NULL, PRIMARY KEY (\"cache_key\"))")));
            QVERIFY(file.exec(QStringLiteral("INSERT INTO outbox_operations (id, method, path, body, created_at) "
                                             "VALUES ('old', 'POST', '/api/students', '{}', 1700000000)")));
            QVERIFY(file.exec(QStringLiteral("INSERT INTO sync_conflicts (operation_id, message, local_payload, "
                                             "detected_at) VALUES ('old', 'Conflit', '{}', 1700000000)")));
            // Marks the file as schema version 1, which the service is expected to upgrade to 2
            // when it opens the file.
            QVERIFY(file.exec(QStringLiteral("PRAGMA user_version = 1")));
        }

        QuillmarLocalDatabase db(m_dir->path());
        // There is no wait on opened() first: the select is queued behind the opening and the
        // upgrade, so the rows it reads are the migrated ones.
        const QList<OutboxOperation> outbox = test::waitFor(db.select<Outbox>());
        QCOMPARE(outbox.size(), 1);
        QCOMPARE(outbox[0].id, QStringLiteral("old"));
        QCOMPARE(outbox[0].accountId, std::nullopt);
        QCOMPARE(outbox[0].establishmentId, std::nullopt);
        const QList<SyncConflict> conflicts = test::waitFor(db.select<Conflicts>());
        QCOMPARE(conflicts.size(), 1);
        QCOMPARE(conflicts[0].accountId, std::nullopt);
        // Writing the new columns shows that they exist in the file itself, not only in the read
        // mapping.
        test::waitFor(db.update<Outbox>(Outbox::id.equals(QStringLiteral("old")),
                                        {.accountId = std::optional<QString>(QStringLiteral("7")),
                                         .establishmentId = std::optional<qint64>(5)}));
        QCOMPARE(test::waitFor(db.select<Outbox>())[0].establishmentId, std::optional<qint64>(5));
        RawFile file(db.filePath());
        QCOMPARE(file.value(QStringLiteral("PRAGMA user_version")).toInt(), 2);
    }

    // The two rows make opening fail in different ways: a file whose user_version is newer than
    // the service knows, and a folder path that runs through a plain file.
    void failedOpeningFailsEveryWaitingStatement_data()
    {
        QTest::addColumn<bool>("missingFolder");
        QTest::addColumn<QString>("expected");
        QTest::newRow("newer schema version") << false << QStringLiteral("schema version 3");
        QTest::newRow("folder that cannot be made") << true << QStringLiteral("cannot create the folder");
    }

    void failedOpeningFailsEveryWaitingStatement()
    {
        QFETCH(bool, missingFolder);
        QFETCH(QString, expected);
        QString folder = m_dir->path();
        if (missingFolder) {
            // A file stands where the folder would go.
            QFile blocker(m_dir->filePath(QStringLiteral("Documents")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            folder = m_dir->filePath(QStringLiteral("Documents/Quillmar"));
        } else {
            RawFile file(m_dir->filePath(QStringLiteral("quillmar_offline.sqlite")));
            QVERIFY(file.exec(QStringLiteral("PRAGMA user_version = 3")));
        }

        // The constructor returns before the opening has run, so the calls below only queue work
        // for the worker.
        QuillmarLocalDatabase db(folder);
        // Both are queued before the opening has run.
        auto read = db.select<Outbox>();
        auto write = db.insert<Outbox>(fullOperation(QStringLiteral("a"), at(9, 0, 0)));
        // The read, the write and opened() itself must all fail with the same message as the
        // opening.
        const QString readError = errorOf(std::move(read));
        QVERIFY2(readError.contains(expected), qPrintable(readError));
        QCOMPARE(errorOf(std::move(write)), readError);
        QCOMPARE(errorOf(db.opened()), readError);

        // A newer file must be left untouched: its version is still 3 and no table has been
        // created in it.
        if (!missingFolder) {
            RawFile file(db.filePath());
            QCOMPARE(file.value(QStringLiteral("PRAGMA user_version")).toInt(), 3);
            QCOMPARE(file.rows(QStringLiteral("SELECT name FROM sqlite_master")), QVariantList());
        }
    }

    void missingFolderIsMadeAndEveryFileIsTheOwnersOnly_data()
    {
        QTest::addColumn<bool>("leftReadable"); // a database an earlier version made readable by all
        QTest::newRow("fresh account without a documents folder") << false;
        QTest::newRow("file left readable by everybody") << true;
    }

    // Sets umask 022, under which files created with default modes are readable by group and
    // others. The service must limit the database, WAL and shared-memory files to their owner,
    // both when it creates the file and when it finds the file with a looser mode.
    void missingFolderIsMadeAndEveryFileIsTheOwnersOnly()
    {
#ifdef Q_OS_UNIX
        QFETCH(bool, leftReadable);
        // The usual umask: what SQLite would create left to itself is readable by everybody.
        const mode_t previous = ::umask(022);
        // Restores the process umask even when a QVERIFY returns from the slot early.
        const auto restore = qScopeGuard([previous] { ::umask(previous); });
        // A nested folder that does not exist yet, so the service must create every level of it.
        const QString folder = m_dir->filePath(QStringLiteral("home/ana/Documents"));
        const QString path = QDir(folder).filePath(QStringLiteral("quillmar_offline.sqlite"));
        // Creates an empty database file, then widens its mode to owner read-write plus read for
        // group and others.
        if (leftReadable) {
            QVERIFY(QDir().mkpath(folder));
            {
                RawFile file(path);
                QVERIFY(file.exec(QStringLiteral("PRAGMA user_version = 0")));
            }
            QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                    QFileDevice::ReadGroup | QFileDevice::ReadOther));
        }

        QuillmarLocalDatabase db(folder);
        // A write in WAL mode makes SQLite create the -wal and -shm files next to the database;
        // the loop below then checks all three.
        test::waitFor(db.insert<Outbox>(fullOperation(QStringLiteral("a"), at(9, 0, 0))));
        QCOMPARE(test::waitFor(db.select<Outbox>()).size(), 1);
        constexpr QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                    QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                    QFileDevice::WriteOther | QFileDevice::ExeOther;
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            QVERIFY2(QFileInfo::exists(path + suffix), qPrintable(path + suffix));
            const QFileDevice::Permissions permissions = QFile::permissions(path + suffix);
            QVERIFY2(!(permissions & others),
                     qPrintable(suffix + QStringLiteral(": 0x") + QString::number(int(permissions), 16)));
            // Narrowing the mode must not take away the owner's write access.
            QVERIFY(permissions & QFileDevice::WriteOwner);
        }
#else
        QSKIP("file modes are a Unix matter");
#endif
    }

    void oneWorkerPerFileAnsweringOnTheCallersThread()
    {
        QTemporaryDir other;
        QString firstName;
        {
            // Two objects on the same folder report one connection name, that is one shared worker
            // and connection, while a different folder gets its own.
            QuillmarLocalDatabase first(m_dir->path());
            QuillmarLocalDatabase second(m_dir->path());
            QuillmarLocalDatabase elsewhere(other.path());
            QCOMPARE(second.connectionName(), first.connectionName());
            QVERIFY(elsewhere.connectionName() != first.connectionName());
            firstName = first.connectionName();

            test::waitFor(first.insert<Outbox>(fullOperation(QStringLiteral("a"), at(9, 0, 0))));
            QThread *resumedOn = nullptr;
            qsizetype seen = 0;
            // The coroutine must resume after co_await on the thread that awaited, not on the
            // worker thread; the thread comparison below checks this.
            test::waitFor([&]() -> QCoro::Task<> {
                seen = (co_await second.select<Outbox>()).size();
                resumedOn = QThread::currentThread();
            }());
            QCOMPARE(seen, 1);
            QCOMPARE(resumedOn, QThread::currentThread());
        }
        // The last user stopped the worker; the next opening gets a fresh one on the same file.
        QuillmarLocalDatabase reopened(m_dir->path());
        // Once every user on the folder is destroyed, a new object gets a different connection
        // name and still reads the committed row from the file.
        QVERIFY(reopened.connectionName() != firstName);
        QCOMPARE(test::waitFor(reopened.select<Outbox>()).size(), 1);
    }

    void insertWithoutRequiredColumnIsRefusedBeforeSqlite_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // One row for each NOT NULL column without a default across the three tables. status,
        // attempts and resolved are left out because they have defaults.
        const std::pair<const char *, QStringList> required[] = {
            {"cached_documents", {"cache_key", "payload", "fetched_at"}},
            {"outbox_operations", {"id", "method", "path", "body", "created_at"}},
            {"sync_conflicts", {"operation_id", "message", "local_payload", "detected_at"}},
        };
        for (const auto &[table, columns] : required)
            for (const QString &column : columns)
                QTest::addRow("%s.%s", table, qPrintable(column)) << QString::fromLatin1(table) << column;
    }

    void insertWithoutRequiredColumnIsRefusedBeforeSqlite()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QuillmarLocalDatabase db(m_dir->path());
        CachedDocumentsCompanion document{.cacheKey = QStringLiteral("/api/x"),
                                          .payload = QByteArray("{}"),
                                          .revision = local_db::nullValue<QString>(),
                                          .fetchedAt = at(9, 0, 0)};
        OutboxOperationsCompanion operation = fullOperation(QStringLiteral("op"), at(9, 0, 0));
        SyncConflictsCompanion conflict = conflictWrite(QStringLiteral("op"), QStringLiteral("m"), at(9, 0, 0));
        // Maps a column name to the field it clears. Assigning {} makes the field absent rather
        // than null, as the debug output test shows.
        const QHash<QString, std::function<void()>> drop = {
            {"cache_key", [&] { document.cacheKey = {}; }},
            {"payload", [&] { document.payload = {}; }},
            {"fetched_at", [&] { document.fetchedAt = {}; }},
            {"id", [&] { operation.id = {}; }},
            {"method", [&] { operation.method = {}; }},
            {"path", [&] { operation.path = {}; }},
            {"body", [&] { operation.body = {}; }},
            {"created_at", [&] { operation.createdAt = {}; }},
            {"operation_id", [&] { conflict.operationId = {}; }},
            {"message", [&] { conflict.message = {}; }},
            {"local_payload", [&] { conflict.localPayload = {}; }},
            {"detected_at", [&] { conflict.detectedAt = {}; }},
        };
        // Every data row's column has an entry here. An unknown name would make value() return an
        // empty std::function, which throws std::bad_function_call when called.
        drop.value(column)();

        QString error;
        // An upsert needs every required column too, since it may insert.
        if (table == QLatin1String("cached_documents"))
            error = errorOf(db.insertOrUpdate<Cache>(document)); // an upsert is an insert too
        else if (table == QLatin1String("outbox_operations"))
            error = errorOf(db.insert<Outbox>(operation));
        else
            error = errorOf(db.insert<Conflicts>(conflict));
        // SQLite would say "NOT NULL constraint failed"; this refusal names the absent column.
        QVERIFY2(error.contains(QStringLiteral("\"%1\" is absent").arg(column)), qPrintable(error));
        // The message must name the table as well as the column.
        QVERIFY2(error.contains(table), qPrintable(error));

        // The refusal must not reach SQLite: after opening completes, the table is still empty.
        test::waitFor(db.opened());
        RawFile file(db.filePath());
        QCOMPARE(file.value(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 0);
    }

    void defaultsAndTheResolvedCheck()
    {
        QuillmarLocalDatabase db(m_dir->path());
        OutboxOperationsCompanion operation = fullOperation(QStringLiteral("op"), at(9, 0, 0));
        // Leaving status and attempts absent lets the column DEFAULTs fill them: 'pending' and 0.
        operation.status = {};
        operation.attempts = {};
        test::waitFor(db.insert<Outbox>(operation));
        test::waitFor(db.insert<Conflicts>(conflictWrite(QStringLiteral("op"), QStringLiteral("m"), at(9, 0, 0))));

        const auto stored = test::waitFor(db.selectByKey<Outbox>(QStringLiteral("op")));
        QVERIFY(stored);
        QCOMPARE(stored->status, QStringLiteral("pending"));
        QCOMPARE(stored->attempts, 0);
        QCOMPARE(stored->idempotencyKey, std::optional<QString>(QStringLiteral("op")));
        QCOMPARE(stored->lastError, std::nullopt);
        // resolved was never written, so its DEFAULT 0 reads back as false.
        QCOMPARE(test::waitFor(db.selectByKey<Conflicts>(QStringLiteral("op")))->resolved, false);
        // A key with no row gives nullopt, not an error.
        QCOMPARE(test::waitFor(db.selectByKey<Outbox>(QStringLiteral("nobody"))), std::nullopt);

        RawFile file(db.filePath());
        QCOMPARE(file.value(QStringLiteral("SELECT resolved FROM sync_conflicts")).toInt(), 0);
        // The CHECK constraint admits only 0 and 1, so 2 is refused while 1 passes.
        QVERIFY(!file.exec(QStringLiteral("UPDATE sync_conflicts SET resolved = 2")));
        QVERIFY(file.exec(QStringLiteral("UPDATE sync_conflicts SET resolved = 1")));
    }

    void insertOrUpdateTouchesOnlyPresentColumns()
    {
        QuillmarLocalDatabase db(m_dir->path());
        SyncConflictsCompanion first = conflictWrite(QStringLiteral("op"), QStringLiteral("first"), at(9, 0, 0));
        first.resolved = true;
        test::waitFor(db.insertOrUpdate<Conflicts>(first)); // no row yet: inserted
        // This upsert leaves resolved absent, so the stored true survives while every present
        // field replaces the first row's value.
        test::waitFor(
            db.insertOrUpdate<Conflicts>({.operationId = QStringLiteral("op"),
                                          .message = QStringLiteral("second"),
                                          .localPayload = QStringLiteral("{}"),
                                          .remotePayload = std::optional<QString>(QStringLiteral("{\"id\":9}")),
                                          .detectedAt = at(10, 0, 0)}));
        const SyncConflict conflict = *test::waitFor(db.selectByKey<Conflicts>(QStringLiteral("op")));
        // The last member, accountId, was never written and reads as null.
        QCOMPARE(conflict, (SyncConflict{QStringLiteral("op"), QStringLiteral("second"), QStringLiteral("{}"),
                                         QStringLiteral("{\"id\":9}"), at(10, 0, 0), true, std::nullopt}));

        const auto document = [](local_db::ColumnValue<std::optional<QString>> revision) {
            return CachedDocumentsCompanion{.cacheKey = QStringLiteral("/api/x"),
                                            .payload = QByteArray("{}"),
                                            .revision = revision,
                                            .fetchedAt = at(9, 0, 0)};
        };
        const auto revision = [&] { return test::waitFor(db.selectByKey<Cache>(QStringLiteral("/api/x")))->revision; };
        test::waitFor(db.insertOrUpdate<Cache>(document(std::optional<QString>(QStringLiteral("12")))));
        // An absent revision keeps the stored '12'; only an explicit null, as in the next write,
        // clears it.
        test::waitFor(db.insertOrUpdate<Cache>(document({})));
        QCOMPARE(revision(), std::optional<QString>(QStringLiteral("12")));
        test::waitFor(db.insertOrUpdate<Cache>(document(local_db::nullValue<QString>())));
        QCOMPARE(revision(), std::nullopt);
    }

    // Timestamps are stored as whole seconds since the epoch. Milliseconds are dropped, not
    // rounded, so 30.999 s is stored as 30 s. A UTC input reads back as the same instant in local
    // time.
    void dateTimesAreWholeSecondsReadBackAsLocalTime()
    {
        QuillmarLocalDatabase db(m_dir->path());
        test::waitFor(db.insert<Outbox>(fullOperation(QStringLiteral("a"), at(10, 20, 30, 100))));
        test::waitFor(db.insert<Outbox>(fullOperation(QStringLiteral("b"), at(10, 20, 30, 999))));
        // The same instant as row b, expressed in UTC.
        auto late = fullOperation(QStringLiteral("c"), at(10, 20, 30, 999).toUTC());
        late.nextAttemptAt = std::optional<QDateTime>(at(10, 25, 0, 500));
        test::waitFor(db.insert<Outbox>(late));

        const auto rows = test::waitFor(db.select<Outbox>());
        QCOMPARE(rows.size(), 3);
        for (const OutboxOperation &row : rows) {
            QCOMPARE(row.createdAt, at(10, 20, 30));
            QCOMPARE(row.createdAt.timeSpec(), Qt::LocalTime);
        }
        // The test takes index 2 to be 'c', the third row written. Its 25:00.500 next attempt
        // keeps only the whole seconds.
        QCOMPARE(rows[2].nextAttemptAt, std::optional<QDateTime>(at(10, 25, 0)));

        RawFile file(db.filePath());
        const QVariantList stored = file.rows(QStringLiteral("SELECT created_at FROM outbox_operations"));
        // The raw column holds the integer seconds, the same for all three rows.
        QCOMPARE(stored, QVariantList(3, at(10, 20, 30).toSecsSinceEpoch()));
    }

    void filteredOrderedSelectAndUpdate()
    {
        QuillmarLocalDatabase db(m_dir->path());
        // b and c get minutes 1 and 2, d shares minute 2 with c, and a has the latest time, minute
        // 3. This gives one tie to order.
        for (const auto &[id, minute] : {std::pair{"a", 3}, {"b", 1}, {"c", 2}, {"d", 2}})
            test::waitFor(db.insert<Outbox>(fullOperation(QString::fromLatin1(id), at(9, minute, 0))));
        const int changed = test::waitFor(
            db.update<Outbox>(Outbox::id.equals(QStringLiteral("a")), {.status = QStringLiteral("retry")}));
        QCOMPARE(changed, 1);
        // A filter that matches nothing changes 0 rows and is not an error.
        QCOMPARE(test::waitFor(db.update<Outbox>(Outbox::id.equals(QStringLiteral("zz")), {.attempts = qint64(3)})), 0);

        const auto ids = [](const QList<OutboxOperation> &rows) {
            QStringList out;
            for (const auto &row : rows)
                out.append(row.id);
            return out;
        };
        // Equal times keep the order they were written in, both ways.
        QCOMPARE(ids(test::waitFor(db.select<Outbox>(std::nullopt, Outbox::createdAt.ascending()))),
                 QStringList({"b", "c", "d", "a"}));
        QCOMPARE(ids(test::waitFor(db.select<Outbox>(std::nullopt, Outbox::createdAt.descending()))),
                 QStringList({"a", "c", "d", "b"}));
        // A filter and an order combine. 'a' now has status retry, so it drops out while c and d
        // keep their written order.
        QCOMPARE(ids(test::waitFor(db.select<Outbox>(Outbox::status.equals(QStringLiteral("pending")),
                                                     Outbox::createdAt.descending()))),
                 QStringList({"c", "d", "b"}));
        // deleteAll empties the table without a filter.
        test::waitFor(db.deleteAll<Outbox>());
        QCOMPARE(test::waitFor(db.select<Outbox>()).size(), 0);
    }

    void transactionIsAllOrNothing()
    {
        QuillmarLocalDatabase db(m_dir->path());
        // The third insert repeats key 'a', so the batch fails with SQLite's UNIQUE error. The
        // select below shows that the first two inserts were rolled back.
        const QString duplicate = errorOf(db.transaction([](LocalDatabaseExecutor &tx) {
            tx.insert<Outbox>(fullOperation(QStringLiteral("a"), at(9, 0, 0)));
            tx.insert<Outbox>(fullOperation(QStringLiteral("b"), at(9, 0, 0)));
            tx.insert<Outbox>(fullOperation(QStringLiteral("a"), at(9, 1, 0)));
        }));
        QVERIFY2(duplicate.contains(QStringLiteral("UNIQUE")), qPrintable(duplicate));
        QCOMPARE(test::waitFor(db.select<Outbox>()).size(), 0);

        // The caller's own exception comes back as it was thrown, after the rollback.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, test::waitFor(db.transaction([](LocalDatabaseExecutor &tx) {
                                     tx.insert<Outbox>(fullOperation(QStringLiteral("a"), at(9, 0, 0)));
                                     throw std::logic_error("changed my mind");
                                 })));
        QCOMPARE(test::waitFor(db.select<Outbox>()).size(), 0);

        // The lambda's return value becomes the task's result. Inside the transaction, select sees
        // the uncommitted row, and the upsert on the same key replaces it instead of adding one,
        // which gives the count of 1.
        const qsizetype count = test::waitFor(db.transaction([](LocalDatabaseExecutor &tx) {
            tx.insert<Outbox>(fullOperation(QStringLiteral("a"), at(9, 0, 0)));
            tx.insertOrUpdate<Outbox>({.id = QStringLiteral("a"),
                                       .method = QStringLiteral("PATCH"),
                                       .path = QStringLiteral("/api/x"),
                                       .body = QStringLiteral("{}"),
                                       .createdAt = at(9, 0, 0)});
            return tx.select<Outbox>().size();
        }));
        QCOMPARE(count, 1);
        QCOMPARE(test::waitFor(db.selectByKey<Outbox>(QStringLiteral("a")))->method, QStringLiteral("PATCH"));
    }

    // The answer cache's payload travels as UTF-8 bytes yet stays TEXT in the file: what this
    // version writes reads the same to an earlier one (and to any SQLite tool), and rows that an
    // earlier version wrote, binding a QString, read back byte for byte.
    void utf8PayloadStaysTextBothWays()
    {
        // Accented characters are multi-byte in UTF-8, so a byte/character mix-up would change the
        // stored length or the content.
        const QByteArray accented =
            QStringLiteral(R"({"nom":"Élève Kouassi","montant":"25 000 FCFA","note":"très bien"})").toUtf8();
        QuillmarLocalDatabase db(m_dir->path());
        test::waitFor(db.insertOrUpdate<Cache>({.cacheKey = QStringLiteral("/api/new"),
                                                .payload = accented,
                                                .revision = local_db::nullValue<QString>(),
                                                .fetchedAt = at(9, 0, 0)}));
        test::waitFor(db.insertOrUpdate<Cache>(
            {.cacheKey = QStringLiteral("/api/updated"), .payload = QByteArray("{}"), .fetchedAt = at(9, 0, 0)}));
        // The update path must bind the payload as text too, like the upsert.
        test::waitFor(db.update<Cache>(Cache::cacheKey.equals(QStringLiteral("/api/updated")), {.payload = accented}));

        RawFile file(db.filePath());
        // Both rows written through the service hold TEXT, not BLOB.
        QCOMPARE(file.rows(QStringLiteral("SELECT typeof(payload) FROM cached_documents ORDER BY cache_key")),
                 QVariantList({QStringLiteral("text"), QStringLiteral("text")}));
        // An earlier version read the column as text.
        QCOMPARE(
            file.value(QStringLiteral("SELECT payload FROM cached_documents WHERE cache_key = '/api/new'")).toString(),
            QString::fromUtf8(accented));

        const QString insert =
            QStringLiteral("INSERT INTO cached_documents (cache_key, payload, fetched_at) VALUES (?, ?, 0)");
        // The first row is bound as a QString and stored as TEXT. The second is bound as a
        // QByteArray, which the QSQLITE driver stores as a BLOB, and the service must still read
        // back the same bytes.
        QVERIFY(file.exec(insert, {QStringLiteral("/api/old"), QString::fromUtf8(accented)}));
        QVERIFY(file.exec(insert, {QStringLiteral("/api/blob"), accented}));
        QCOMPARE(file.value(QStringLiteral("SELECT typeof(payload) FROM cached_documents WHERE cache_key = "
                                           "'/api/old'")),
                 QVariant(QStringLiteral("text")));
        // Every row, whatever its storage class, reads back as exactly the original bytes.
        for (const char *key : {"/api/new", "/api/updated", "/api/old", "/api/blob"}) {
            const auto row = test::waitFor(db.selectByKey<Cache>(QString::fromLatin1(key)));
            QVERIFY2(row, key);
            QCOMPARE(row->payload, accented);
        }
        // A filter on the column compares text with text.
        QCOMPARE(test::waitFor(db.select<Cache>(Cache::payload.equals(accented))).size(), 3);
    }

    void writeRecordsCompareHashAndDescribeTheirColumns()
    {
        // Only the key is present; every other field is absent.
        const CachedDocumentsCompanion absent{.cacheKey = QStringLiteral("k")};
        CachedDocumentsCompanion null = absent;
        null.revision = local_db::nullValue<QString>();
        CachedDocumentsCompanion same = absent;
        QCOMPARE(same, absent);
        QCOMPARE(qHash(same), qHash(absent));
        QVERIFY(null != absent);
        // An explicit null and an absent field differ both in equality and in hash.
        QVERIFY(qHash(null) != qHash(absent));

        QString text;
        // Prints through QDebug into a string, so the test can compare the exact description of
        // present, null and absent fields.
        QDebug(&text) << null;
        QCOMPARE(text.trimmed(), QStringLiteral("CachedDocumentsCompanion(cacheKey: Value(k), payload: absent, "
                                                "revision: Value(null), fetchedAt: absent)"));
        const CachedDocument row{QStringLiteral("k"), QByteArray("{}"), std::nullopt, at(9, 0, 0)};
        // A copy of a read row hashes the same as the original.
        QCOMPARE(qHash(row), qHash(CachedDocument(row)));
        // toJson writes date-times as milliseconds since the epoch, unlike the whole seconds
        // stored in the file.
        QCOMPARE(row.toJson().dump(), std::string(R"({"cacheKey":"k","payload":"{}","revision":null,"fetchedAt":)") +
                                          std::to_string(at(9, 0, 0).toMSecsSinceEpoch()) + "}");
    }

private:
    // Held by pointer so that cleanup can delete the folder between tests and init can create a
    // new one.
    std::unique_ptr<QTemporaryDir> m_dir;
};

// Test entry point without a GUI application. The moc include supplies the Q_OBJECT code for a
// class declared in a .cpp file.
QTEST_GUILESS_MAIN(TestLocalDatabase)
#include "test_local_database.moc"
