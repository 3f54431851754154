#include "services/local_database.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QPromise>
#include <QtCore/QStandardPaths>
#include <QtCore/QThread>
#include <QtSql/QSqlDatabase>
#include <QtSql/QSqlError>
#include <QtSql/QSqlQuery>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <bit>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

LocalDatabaseError::LocalDatabaseError(const char *message) : std::runtime_error(message) {}

LocalDatabaseError::LocalDatabaseError(const std::string &message) : std::runtime_error(message) {}

LocalDatabaseError::LocalDatabaseError(const QString &message) : std::runtime_error(message.toStdString()) {}

LocalDatabaseError::~LocalDatabaseError() = default;

namespace local_db {

namespace {

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw LocalDatabaseError(QStringLiteral("%1: %2").arg(what, error.text()));
}

QString quoted(const char *name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

// A column as the select reads it: UTF-8 text as its bytes (old rows and new alike are TEXT).
QString selected(const ColumnSpec &column)
{
    if (column.kind == ColumnKind::Utf8)
        return QStringLiteral("CAST(%1 AS BLOB)").arg(quoted(column.name));
    return quoted(column.name);
}

// The value bound for a column: UTF-8 bytes are stored as the TEXT they are, never as a BLOB, so
// that the file reads the same to every version and tool.
QString placeholder(const ColumnSpec &column)
{
    return column.kind == ColumnKind::Utf8 ? QStringLiteral("CAST(? AS TEXT)") : QStringLiteral("?");
}

// The process sets SQLite's temporary folder once, before its first opening.
std::atomic_bool g_temporaryFolderSet{false};

// The file holds pupils' names and families' details. Its folder is made when missing (a fresh
// account may have no documents folder at all), and the file is the owner's alone before SQLite
// touches it: SQLite gives its "-wal" and "-shm" files the mode of the database file. Files left
// readable by an earlier version are closed to others again.
void prepareFile(const QString &path)
{
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QDir().mkpath(folder))
        throw LocalDatabaseError(QStringLiteral("cannot create the folder %1 of the local database").arg(folder));
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    if (!info.exists()) {
        QFile file(path);
        // An empty file is an empty database to SQLite. Another opening may win the race: the
        // file is then there, and gets its mode below like any existing one.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerOnly) && !QFileInfo::exists(path))
            throw LocalDatabaseError(
                QStringLiteral("cannot create the local database %1: %2").arg(path, file.errorString()));
    }
#ifndef Q_OS_WIN
    // (On Windows the documents folder is the user's own through its access list.)
    constexpr QFileDevice::Permissions asSeenByOwner = ownerOnly | QFileDevice::ReadUser | QFileDevice::WriteUser;
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        const QString file = path + suffix;
        if (QFileInfo::exists(file) && (QFile::permissions(file) & ~asSeenByOwner) &&
            !QFile::setPermissions(file, ownerOnly))
            throw LocalDatabaseError(QStringLiteral("cannot make %1 private to its owner").arg(file));
    }
#endif
}

enum class Statement : quint32 { Select, Insert, Upsert, Update, Delete, CountColumns, DataVersion };

// Column sets are bit masks in the shape's code.
constexpr int kMaxColumns = 16;

quint32 bit(int column)
{
    return quint32(1) << column;
}

// The place of a present column among the bound values: the present columns go in column order.
int positionIn(quint32 columns, int column)
{
    return std::popcount(columns & (bit(column) - 1));
}

// What a statement does to which columns: the key of its prepared form. It is made of indexes
// alone, so that finding the prepared statement of a call builds no text.
struct Shape {
    const TableSpec *table = nullptr;
    quint32 code = 0;

    bool operator==(const Shape &other) const = default;
};

size_t qHash(const Shape &shape, size_t seed = 0)
{
    return qHashMulti(seed, quintptr(shape.table), shape.code);
}

// `where` and `order` are column indexes, or -1 for none.
Shape shapeOf(const TableSpec &table, Statement kind, quint32 columns = 0, int where = -1, int order = -1,
              bool descending = false)
{
    if (table.columnCount > kMaxColumns)
        throw LocalDatabaseError(QStringLiteral("the table \"%1\" has more columns than a statement key holds")
                                     .arg(QLatin1String(table.name)));
    return {&table, quint32(kind) | quint32(where + 1) << 3 | quint32(order + 1) << 8 |
                        quint32(descending ? 1 : 0) << 13 | columns << 14};
}

} // namespace

// The worker thread's side of one file: the Qt SQL connection and its prepared statements.
struct Connection {
    QString name;
    QString path;
    QSqlDatabase database;
    bool ready = false;
    QHash<Shape, std::shared_ptr<QSqlQuery>> statements;

    // The statement of this shape, prepared on first use from the text that `sql` returns, then
    // kept for the life of the connection: the store repeats a handful of shapes.
    template <typename Text> QSqlQuery &prepared(const Shape &shape, Text &&sql)
    {
        auto found = statements.constFind(shape);
        if (found != statements.constEnd())
            return **found;
        auto query = std::make_shared<QSqlQuery>(database);
        query->setForwardOnly(true);
        if (!query->prepare(sql()))
            fail(QStringLiteral("cannot prepare statement"), query->lastError());
        statements.insert(shape, query);
        return *query;
    }

    static void execute(QSqlQuery &query)
    {
        if (!query.exec()) {
            const QSqlError error = query.lastError();
            query.finish();
            fail(QStringLiteral("statement failed"), error);
        }
    }

    // Statements that are not worth keeping (pragmas, schema).
    QSqlQuery once(const QString &sql)
    {
        QSqlQuery query(database);
        if (!query.exec(sql))
            fail(QStringLiteral("cannot open the local database"), query.lastError());
        return query;
    }

    void open();
    void createSchema();
    void close();
};

void Connection::open()
{
    if (ready)
        return;
    prepareFile(path);
    if (!database.isValid())
        database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    database.setDatabaseName(path);
    if (!database.open()) {
        const QSqlError error = database.lastError();
        close();
        fail(QStringLiteral("cannot open the local database %1").arg(path), error);
    }
    try {
        if (!g_temporaryFolderSet.exchange(true)) {
            // PRAGMA takes no bound parameters: the folder goes in as a quoted literal. It comes
            // from the system, and doubling the quotes keeps any path a single literal. SQLite
            // keeps its default folder when this one is refused.
            const QString folder = QDir::toNativeSeparators(QDir::tempPath());
            if (!folder.isEmpty()) {
                QString literal = folder;
                literal.replace(QLatin1Char('\''), QLatin1String("''"));
                QSqlQuery(database).exec(QStringLiteral("PRAGMA temp_store_directory = '%1'").arg(literal));
            }
        }
        // WAL lets reads and writes overlap cheaply; FULL syncs every commit so that a queued
        // change the user was told about survives a power cut.
        once(QStringLiteral("PRAGMA journal_mode = WAL"));
        once(QStringLiteral("PRAGMA synchronous = FULL"));
        createSchema();
    } catch (...) {
        close();
        throw;
    }
    ready = true;
}

void Connection::createSchema()
{
    if (!database.transaction())
        fail(QStringLiteral("cannot open the local database"), database.lastError());
    try {
        QSqlQuery version = once(QStringLiteral("PRAGMA user_version"));
        const int found = version.next() ? version.value(0).toInt() : 0;
        version.finish();
        if (found == 0) {
            for (const TableSpec *table : QuillmarLocalDatabase::tables())
                once(table->createStatement());
            once(QStringLiteral("PRAGMA user_version = %1").arg(QuillmarLocalDatabase::kSchemaVersion));
        } else if (found == 1) {
            // The first version did not say whose a queued change or a conflict is, nor in which
            // school it was made: the columns come empty, and the session attributes the rows
            // to an account when one signs in (see SessionController::claimLocalStore).
            once(QStringLiteral(R"(ALTER TABLE "outbox_operations" ADD COLUMN "account_id" TEXT NULL)"));
            once(QStringLiteral(R"(ALTER TABLE "outbox_operations" ADD COLUMN "establishment_id" INTEGER NULL)"));
            once(QStringLiteral(R"(ALTER TABLE "sync_conflicts" ADD COLUMN "account_id" TEXT NULL)"));
            once(QStringLiteral("PRAGMA user_version = %1").arg(QuillmarLocalDatabase::kSchemaVersion));
        } else if (found != QuillmarLocalDatabase::kSchemaVersion) {
            throw LocalDatabaseError(QStringLiteral("the local database %1 has schema version %2; this version "
                                                    "of the application reads only version %3")
                                         .arg(path)
                                         .arg(found)
                                         .arg(QuillmarLocalDatabase::kSchemaVersion));
        }
        if (!database.commit())
            fail(QStringLiteral("cannot open the local database"), database.lastError());
    } catch (...) {
        database.rollback();
        throw;
    }
}

void Connection::close()
{
    ready = false;
    statements.clear();
    if (database.isValid()) {
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }
}

// What the opening of one QuillmarLocalDatabase came to. Written and read on the worker only.
struct Opening {
    std::exception_ptr error;
};

// One thread per file, running its jobs one after the other, in submission order.
class Worker final : public QThread {
public:
    Worker(const QString &path, const QString &connectionName)
    {
        m_connection.path = path;
        m_connection.name = connectionName;
        setObjectName(connectionName);
    }

    ~Worker() override
    {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        wait();
    }

    QString connectionName() const { return m_connection.name; }
    Connection &connection() { return m_connection; } // on the worker thread only

    bool alive() const
    {
        std::lock_guard lock(m_mutex);
        return !m_stopping && !m_finished;
    }

    // False when the thread no longer runs jobs.
    bool post(std::function<void()> job)
    {
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping || m_finished)
                return false;
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_one();
        return true;
    }

protected:
    void run() override
    {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                // Stopping still drains the queue: every submitted job completes its promise.
                if (m_jobs.empty())
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            job();
        }
        m_connection.close();
        std::lock_guard lock(m_mutex);
        m_finished = true;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    bool m_stopping = false;
    bool m_finished = false;
    Connection m_connection;
};

namespace {

// The workers of the process by file; a worker that stopped is replaced by a new one.
std::shared_ptr<Worker> workerFor(const QString &path)
{
    static std::mutex mutex;
    static std::map<QString, std::weak_ptr<Worker>> workers;
    static int created = 0;

    std::lock_guard lock(mutex);
    std::weak_ptr<Worker> &slot = workers[path];
    if (auto existing = slot.lock(); existing && existing->alive())
        return existing;
    const QString name =
        QStringLiteral("%1-%2").arg(QLatin1String(QuillmarLocalDatabase::kDatabaseName)).arg(++created);
    auto worker = std::make_shared<Worker>(path, name);
    worker->start();
    slot = worker;
    return worker;
}

QString filePathIn(const QString &folder)
{
    const QString base =
        folder.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : folder;
    return QDir::cleanPath(QFileInfo(QDir(base), QLatin1String(QuillmarLocalDatabase::kFileName)).absoluteFilePath());
}

} // namespace

} // namespace local_db

using namespace local_db;

// ---- executor ----

QList<RawRow> LocalDatabaseExecutor::selectRows(const TableSpec &table, const std::optional<Condition> &where,
                                                const std::optional<Ordering> &order)
{
    const Shape shape = shapeOf(table, Statement::Select, 0, where ? where->column : -1, order ? order->column : -1,
                                order && order->descending);
    QSqlQuery &query = m_connection.prepared(shape, [&] {
        QStringList columns;
        for (int i = 0; i < table.columnCount; ++i)
            columns.append(selected(table.column(i)));
        QString sql = QStringLiteral("SELECT %1 FROM %2").arg(columns.join(QStringLiteral(", ")), quoted(table.name));
        if (where) {
            const ColumnSpec &column = table.column(where->column);
            sql += QStringLiteral(" WHERE %1 = %2").arg(quoted(column.name), placeholder(column));
        }
        if (order) {
            // Ties come in insertion order, so that equal times keep the order they were written in.
            sql += QStringLiteral(" ORDER BY %1 %2, rowid ASC")
                       .arg(quoted(table.column(order->column).name),
                            order->descending ? QStringLiteral("DESC") : QStringLiteral("ASC"));
        }
        return sql;
    });
    if (where)
        query.bindValue(0, where->value);
    Connection::execute(query);
    QList<RawRow> rows;
    while (query.next()) {
        RawRow row;
        row.reserve(table.columnCount);
        for (int i = 0; i < table.columnCount; ++i)
            row.append(query.value(i));
        rows.append(std::move(row));
    }
    query.finish();
    return rows;
}

qint64 LocalDatabaseExecutor::dataVersion()
{
    // Of no table: a shape no table's statement can have.
    const Shape shape{nullptr, quint32(Statement::DataVersion)};
    QSqlQuery &query = m_connection.prepared(shape, [] { return QStringLiteral("PRAGMA data_version"); });
    Connection::execute(query);
    const qint64 version = query.next() ? query.value(0).toLongLong() : 0;
    query.finish();
    return version;
}

QList<RawRow> LocalDatabaseExecutor::countColumnRows(const TableSpec &table, quint32 mask)
{
    QList<int> chosen;
    for (int i = 0; i < table.columnCount; ++i) {
        if (mask & bit(i))
            chosen.append(i);
    }
    if (chosen.isEmpty())
        throw LocalDatabaseError(QStringLiteral("a count by no column of \"%1\"").arg(QLatin1String(table.name)));
    QSqlQuery &query = m_connection.prepared(shapeOf(table, Statement::CountColumns, mask), [&] {
        QStringList columns;
        for (const int i : std::as_const(chosen))
            columns.append(selected(table.column(i)));
        return QStringLiteral("SELECT %1, COUNT(*) FROM %2 GROUP BY %1")
            .arg(columns.join(QStringLiteral(", ")), quoted(table.name));
    });
    Connection::execute(query);
    const qsizetype width = chosen.size() + 1;
    QList<RawRow> rows;
    while (query.next()) {
        RawRow row;
        row.reserve(width);
        for (qsizetype i = 0; i < width; ++i)
            row.append(query.value(int(i)));
        rows.append(std::move(row));
    }
    query.finish();
    return rows;
}

namespace {

// The present columns of a write as a mask; a column given twice is refused.
quint32 columnsOf(const TableSpec &table, const ColumnValues &values)
{
    quint32 columns = 0;
    for (const auto &[index, value] : values) {
        if (index < 0 || index >= table.columnCount || (columns & bit(index)))
            throw LocalDatabaseError(QStringLiteral("write to \"%1\" refused: column %2 is unknown or given twice")
                                         .arg(QLatin1String(table.name))
                                         .arg(index));
        columns |= bit(index);
    }
    return columns;
}

} // namespace

void LocalDatabaseExecutor::insertRow(const TableSpec &table, const ColumnValues &values, bool upsert)
{
    const quint32 present = columnsOf(table, values);
    for (int i = 0; i < table.columnCount; ++i) {
        const ColumnSpec &column = table.column(i);
        if (!(present & bit(i)) && !column.nullable && !column.defaultLiteral)
            throw LocalDatabaseError(QStringLiteral("insert into \"%1\" refused: the required column \"%2\" is absent")
                                         .arg(QLatin1String(table.name), QLatin1String(column.name)));
    }
    const Shape shape = shapeOf(table, upsert ? Statement::Upsert : Statement::Insert, present);
    QSqlQuery &query = m_connection.prepared(shape, [&] {
        QStringList names;
        QStringList marks;
        QStringList updates;
        for (int i = 0; i < table.columnCount; ++i) {
            if (!(present & bit(i)))
                continue;
            const QString name = quoted(table.column(i).name);
            names.append(name);
            marks.append(placeholder(table.column(i)));
            if (i != table.primaryKey)
                updates.append(QStringLiteral("%1 = excluded.%1").arg(name));
        }
        QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(quoted(table.name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        if (upsert) {
            sql += QStringLiteral(" ON CONFLICT(%1) DO ").arg(quoted(table.column(table.primaryKey).name));
            sql += updates.isEmpty() ? QStringLiteral("NOTHING")
                                     : QStringLiteral("UPDATE SET ") + updates.join(QStringLiteral(", "));
        }
        return sql;
    });
    for (const auto &[index, value] : values)
        query.bindValue(positionIn(present, index), value);
    Connection::execute(query);
    query.finish();
}

int LocalDatabaseExecutor::updateRows(const TableSpec &table, const Condition &where, const ColumnValues &values)
{
    if (values.isEmpty())
        return 0;
    const quint32 present = columnsOf(table, values);
    const Shape shape = shapeOf(table, Statement::Update, present, where.column);
    QSqlQuery &query = m_connection.prepared(shape, [&] {
        QStringList sets;
        for (int i = 0; i < table.columnCount; ++i) {
            const ColumnSpec &column = table.column(i);
            if (present & bit(i))
                sets.append(QStringLiteral("%1 = %2").arg(quoted(column.name), placeholder(column)));
        }
        const ColumnSpec &key = table.column(where.column);
        return QStringLiteral("UPDATE %1 SET %2 WHERE %3 = %4")
            .arg(quoted(table.name), sets.join(QStringLiteral(", ")), quoted(key.name), placeholder(key));
    });
    for (const auto &[index, value] : values)
        query.bindValue(positionIn(present, index), value);
    query.bindValue(int(values.size()), where.value);
    Connection::execute(query);
    const int changed = query.numRowsAffected();
    query.finish();
    return changed;
}

void LocalDatabaseExecutor::deleteRows(const TableSpec &table)
{
    QSqlQuery &query = m_connection.prepared(shapeOf(table, Statement::Delete),
                                             [&] { return QStringLiteral("DELETE FROM %1").arg(quoted(table.name)); });
    Connection::execute(query);
    query.finish();
}

// ---- database ----

QuillmarLocalDatabase::QuillmarLocalDatabase(const QString &folder)
    : m_filePath(filePathIn(folder)), m_worker(workerFor(m_filePath)), m_opening(std::make_shared<Opening>())
{
    Worker *worker = m_worker.get();
    auto opening = m_opening;
    const bool posted = m_worker->post([worker, opening] {
        try {
            worker->connection().open();
        } catch (...) {
            opening->error = std::current_exception();
        }
    });
    if (!posted)
        m_opening->error = std::make_exception_ptr(LocalDatabaseError("the database worker has stopped"));
}

QuillmarLocalDatabase::~QuillmarLocalDatabase() = default;

QList<const TableSpec *> QuillmarLocalDatabase::tables()
{
    return {&CachedDocumentsTable::spec(), &OutboxOperationsTable::spec(), &SyncConflictsTable::spec()};
}

QString QuillmarLocalDatabase::connectionName() const
{
    return m_worker->connectionName();
}

QCoro::Task<> QuillmarLocalDatabase::runVoid(std::function<void(LocalDatabaseExecutor &)> job, bool inTransaction)
{
    auto failure = std::make_shared<std::exception_ptr>();
    co_await submit(std::move(job), inTransaction, failure);
    if (*failure)
        std::rethrow_exception(*failure);
}

QCoro::Task<> QuillmarLocalDatabase::opened()
{
    return run([](LocalDatabaseExecutor &) {});
}

QFuture<void> QuillmarLocalDatabase::submit(std::function<void(LocalDatabaseExecutor &)> job, bool inTransaction,
                                            std::shared_ptr<std::exception_ptr> failure)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    Worker *worker = m_worker.get();
    // The job holds neither this object nor the worker: the last owner of the worker must never
    // be the worker's own thread.
    const bool posted =
        m_worker->post([worker, opening = m_opening, job = std::move(job), promise, failure, inTransaction] {
            try {
                if (opening->error)
                    std::rethrow_exception(opening->error);
                Connection &connection = worker->connection();
                LocalDatabaseExecutor executor(connection);
                if (!inTransaction) {
                    job(executor);
                } else {
                    if (!connection.database.transaction())
                        fail(QStringLiteral("cannot begin a transaction"), connection.database.lastError());
                    try {
                        job(executor);
                        if (!connection.database.commit())
                            fail(QStringLiteral("cannot commit a transaction"), connection.database.lastError());
                    } catch (...) {
                        connection.database.rollback();
                        throw;
                    }
                }
            } catch (...) {
                *failure = std::current_exception();
            }
            promise->finish();
        });
    if (!posted) {
        *failure = std::make_exception_ptr(LocalDatabaseError("the database worker has stopped"));
        promise->finish();
    }
    return future;
}
