#pragma once

#include "quillmar_export.h"
#include "services/local_database_tables.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <type_traits>

// Every failure of the local database: an opening that failed, a refused write, a failed statement.
class QUILLMAR_EXPORT LocalDatabaseError : public std::runtime_error {
public:
    explicit LocalDatabaseError(const char *message);
    explicit LocalDatabaseError(const std::string &message);
    explicit LocalDatabaseError(const QString &message);
    ~LocalDatabaseError() override;
};

namespace local_db {
struct Connection;
class Worker;
struct Opening;
} // namespace local_db

// The statements of the typed query layer, run synchronously on the database worker. An instance
// exists only inside a job of QuillmarLocalDatabase (a statement or a transaction): use it there
// and nowhere else, and touch nothing of the UI thread from that job.
class QUILLMAR_EXPORT LocalDatabaseExecutor {
public:
    template <typename Table>
    QList<typename Table::Row> select(std::optional<local_db::Condition> where = {},
                                      std::optional<local_db::Ordering> order = {})
    {
        QList<typename Table::Row> rows;
        for (const local_db::RawRow &raw : selectRows(Table::spec(), where, order))
            rows.append(Table::fromRow(raw));
        return rows;
    }

    template <typename Table> std::optional<typename Table::Row> selectByKey(const typename Table::Key &key)
    {
        const local_db::Condition byKey{Table::spec().primaryKey, local_db::sqlValue(key)};
        const QList<local_db::RawRow> raw = selectRows(Table::spec(), byKey, std::nullopt);
        if (raw.isEmpty())
            return std::nullopt;
        return Table::fromRow(raw.first());
    }

    // Refused before SQLite when a NOT NULL column without a default is absent.
    template <typename Table> void insert(const typename Table::Companion &write)
    {
        insertRow(Table::spec(), write.toColumns(), false);
    }

    // Inserts, or updates exactly the present columns of the row with the same primary key.
    template <typename Table> void insertOrUpdate(const typename Table::Companion &write)
    {
        insertRow(Table::spec(), write.toColumns(), true);
    }

    // Sets the present columns in the rows where the condition holds; returns how many changed.
    template <typename Table> int update(const local_db::Condition &where, const typename Table::Companion &write)
    {
        return updateRows(Table::spec(), where, write.toColumns());
    }

    template <typename Table> void deleteAll() { deleteRows(Table::spec()); }

    // Each distinct combination of the columns of `mask` (bit i: column i) once, its values in
    // column order followed by the number of rows that hold it: a count that reads a few rows
    // however large the table.
    template <typename Table> QList<local_db::RawRow> countByColumns(quint32 mask)
    {
        return countColumnRows(Table::spec(), mask);
    }

    // SQLite's data version of the file: it moves when another connection (another process on
    // the same file) commits a change, never for this connection's own.
    qint64 dataVersion();

private:
    friend class QuillmarLocalDatabase;
    explicit LocalDatabaseExecutor(local_db::Connection &connection) : m_connection(connection) {}

    QList<local_db::RawRow> selectRows(const local_db::TableSpec &table,
                                       const std::optional<local_db::Condition> &where,
                                       const std::optional<local_db::Ordering> &order);
    void insertRow(const local_db::TableSpec &table, const local_db::ColumnValues &values, bool upsert);
    int updateRows(const local_db::TableSpec &table, const local_db::Condition &where,
                   const local_db::ColumnValues &values);
    void deleteRows(const local_db::TableSpec &table);
    QList<local_db::RawRow> countColumnRows(const local_db::TableSpec &table, quint32 mask);

    local_db::Connection &m_connection;
};

// The local SQLite database: answer cache, outbox and conflict journal.
//
// One worker thread per database file owns the file's one connection; every QuillmarLocalDatabase
// on the same file shares it, and it runs every statement and transaction in submission order.
// Opening starts at construction as the worker's first job for this instance; every later
// operation waits for it and fails with its error when it failed. Each operation completes on the
// thread that awaits it, and fails with LocalDatabaseError.
class QUILLMAR_EXPORT QuillmarLocalDatabase {
public:
    static constexpr int kSchemaVersion = 2;
    static constexpr const char *kFileName = "quillmar_offline.sqlite";
    static constexpr const char *kDatabaseName = "quillmar_offline";

    // The file lies in `folder`, or in the user's documents folder when `folder` is empty.
    explicit QuillmarLocalDatabase(const QString &folder = {});
    ~QuillmarLocalDatabase();
    QuillmarLocalDatabase(const QuillmarLocalDatabase &) = delete;
    QuillmarLocalDatabase &operator=(const QuillmarLocalDatabase &) = delete;

    // The tables, in the order they are created.
    static QList<const local_db::TableSpec *> tables();

    QString filePath() const { return m_filePath; }
    // Name of the Qt SQL connection that serves this database (shared with the file's other users).
    QString connectionName() const;

    // Completes when the opening succeeded; fails with its error otherwise.
    QCoro::Task<> opened();

    template <typename Table>
    QCoro::Task<QList<typename Table::Row>> select(std::optional<local_db::Condition> where = {},
                                                   std::optional<local_db::Ordering> order = {})
    {
        return run([where, order](LocalDatabaseExecutor &db) { return db.select<Table>(where, order); });
    }

    template <typename Table> QCoro::Task<std::optional<typename Table::Row>> selectByKey(typename Table::Key key)
    {
        return run([key](LocalDatabaseExecutor &db) { return db.selectByKey<Table>(key); });
    }

    template <typename Table> QCoro::Task<> insert(typename Table::Companion write)
    {
        return run([write](LocalDatabaseExecutor &db) { db.insert<Table>(write); });
    }

    template <typename Table> QCoro::Task<> insertOrUpdate(typename Table::Companion write)
    {
        return run([write](LocalDatabaseExecutor &db) { db.insertOrUpdate<Table>(write); });
    }

    template <typename Table> QCoro::Task<int> update(local_db::Condition where, typename Table::Companion write)
    {
        return run([where, write](LocalDatabaseExecutor &db) { return db.update<Table>(where, write); });
    }

    template <typename Table> QCoro::Task<> deleteAll()
    {
        return run([](LocalDatabaseExecutor &db) { db.deleteAll<Table>(); });
    }

    // Runs `work` on the worker inside one transaction: committed when it returns, rolled back
    // when it throws (the exception then reaches the awaiting caller). Its result is returned.
    template <typename Work> auto transaction(Work work) { return run(std::move(work), true); }

    // Runs `work` on the worker outside a transaction, for reads: its result is returned.
    template <typename Work> auto query(Work work) { return run(std::move(work), false); }

private:
    template <typename Work> auto run(Work work, bool inTransaction = false)
    {
        using Result = std::invoke_result_t<Work &, LocalDatabaseExecutor &>;
        if constexpr (std::is_void_v<Result>)
            return runVoid(std::function<void(LocalDatabaseExecutor &)>(std::move(work)), inTransaction);
        else
            return runValue<Result>(std::move(work), inTransaction);
    }

    QCoro::Task<> runVoid(std::function<void(LocalDatabaseExecutor &)> job, bool inTransaction);

    template <typename Result, typename Work> QCoro::Task<Result> runValue(Work work, bool inTransaction)
    {
        auto result = std::make_shared<std::optional<Result>>();
        // Named, not written inside the co_await: GCC 12 destroys a lambda temporary of a co_await
        // expression twice.
        std::function<void(LocalDatabaseExecutor &)> job =
            [work = std::move(work), result](LocalDatabaseExecutor &db) mutable { result->emplace(work(db)); };
        co_await runVoid(std::move(job), inTransaction);
        co_return std::move(**result);
    }

    // Queues the job behind every earlier one. The future always finishes normally and the job's
    // exception, if any, is left in `failure`: a QFuture that carries an exception is cancelled
    // before it finishes, which resumes its awaiter too early.
    QFuture<void> submit(std::function<void(LocalDatabaseExecutor &)> job, bool inTransaction,
                         std::shared_ptr<std::exception_ptr> failure);

    QString m_filePath;
    std::shared_ptr<local_db::Worker> m_worker;
    std::shared_ptr<local_db::Opening> m_opening;
};
