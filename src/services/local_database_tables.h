#pragma once

// The three tables of the local database: their column specs (from which the schema text is
// made), their row records and their write records ("companions").

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QByteArray>
#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <optional>
#include <utility>

class QDebug;

namespace local_db {

// Utf8 is TEXT in the file, like Text, but travels as the UTF-8 bytes SQLite stores: bound and read
// as QByteArray, so a large JSON document is never widened to UTF-16 and back on its way. Rows
// keep the text type whoever wrote them.
enum class ColumnKind { Text, Utf8, Integer, DateTime, Boolean };

struct ColumnSpec {
    const char *name;
    ColumnKind kind;
    bool nullable;
    const char *defaultLiteral; // nullptr: no default
    const char *check;          // nullptr: no CHECK constraint
};

struct TableSpec {
    const char *name;
    const ColumnSpec *columns;
    int columnCount;
    int primaryKey; // index of the one-column primary key

    const ColumnSpec &column(int index) const { return columns[index]; }
    // "CREATE TABLE IF NOT EXISTS" with the quoted names, the columns in order and the key clause.
    QUILLMAR_EXPORT QString createStatement() const;
};

// The values bound for SQL: text as QString, UTF-8 text as QByteArray, integers, dates (whole
// seconds) and booleans (0/1) as qint64, NULL as an invalid QVariant.
QUILLMAR_EXPORT QVariant sqlValue(const QString &text);
QUILLMAR_EXPORT QVariant sqlValue(const QByteArray &utf8);
QUILLMAR_EXPORT QVariant sqlValue(qint64 number);
QUILLMAR_EXPORT QVariant sqlValue(bool flag);
QUILLMAR_EXPORT QVariant sqlValue(const QDateTime &time); // throws LocalDatabaseError when invalid
template <typename T> QVariant sqlValue(const std::optional<T> &value)
{
    return value ? sqlValue(*value) : QVariant();
}

// One column of a row as read from SQLite, in the row record's types.
QUILLMAR_EXPORT QString textFrom(const QVariant &value);
QUILLMAR_EXPORT QByteArray utf8From(const QVariant &value);
QUILLMAR_EXPORT qint64 integerFrom(const QVariant &value);
QUILLMAR_EXPORT QDateTime dateTimeFrom(const QVariant &value); // local time
QUILLMAR_EXPORT bool booleanFrom(const QVariant &value);
template <typename T> std::optional<T> nullableFrom(const QVariant &value, T (*read)(const QVariant &))
{
    if (value.isNull())
        return std::nullopt;
    return read(value);
}

// "column = value", the only filter the store needs.
struct Condition {
    int column;
    QVariant value;
};

struct Ordering {
    int column;
    bool descending = false;
};

// A typed handle on one column, for filters and orderings.
template <typename T> struct Column {
    int index;

    Condition equals(const T &value) const { return {index, sqlValue(value)}; }
    Ordering ascending() const { return {index, false}; }
    Ordering descending() const { return {index, true}; }
};

// One column of a write record: absent (not written) or present with a value. For a nullable
// column T is std::optional<…>, and a present std::nullopt writes NULL.
template <typename T> class ColumnValue {
public:
    ColumnValue() = default;
    ColumnValue(T value) : m_value(std::move(value)) {} // NOLINT: implicit on purpose

    static ColumnValue absent() { return {}; }

    bool present() const { return m_value.has_value(); }
    const T &value() const { return *m_value; }

    bool operator==(const ColumnValue &other) const = default;

private:
    std::optional<T> m_value;
};

// A present NULL for a nullable column.
template <typename T> ColumnValue<std::optional<T>> nullValue()
{
    return ColumnValue<std::optional<T>>(std::optional<T>());
}

// The present columns of a write record, by column index, as bound values.
using ColumnValues = QList<std::pair<int, QVariant>>;
using RawRow = QVariantList; // one value per column, in column order

} // namespace local_db

// ---- "cached_documents" ----

struct QUILLMAR_EXPORT CachedDocument {
    QString cacheKey;
    QByteArray payload; // the JSON text, UTF-8
    std::optional<QString> revision;
    QDateTime fetchedAt;

    bool operator==(const CachedDocument &other) const = default;
    Json toJson() const;
};

struct QUILLMAR_EXPORT CachedDocumentsCompanion {
    local_db::ColumnValue<qint64> rowId{};
    local_db::ColumnValue<QString> cacheKey{};
    local_db::ColumnValue<QByteArray> payload{};
    local_db::ColumnValue<std::optional<QString>> revision{};
    local_db::ColumnValue<QDateTime> fetchedAt{};

    bool operator==(const CachedDocumentsCompanion &other) const = default;
    local_db::ColumnValues toColumns() const;
};

struct QUILLMAR_EXPORT CachedDocumentsTable {
    using Row = CachedDocument;
    using Companion = CachedDocumentsCompanion;
    using Key = QString;

    static constexpr local_db::Column<QString> cacheKey{0};
    static constexpr local_db::Column<QByteArray> payload{1};
    static constexpr local_db::Column<std::optional<QString>> revision{2};
    static constexpr local_db::Column<QDateTime> fetchedAt{3};

    static const local_db::TableSpec &spec();
    static Row fromRow(const local_db::RawRow &values);
};

// ---- "outbox_operations" ----

struct QUILLMAR_EXPORT OutboxOperation {
    QString id;
    QString method;
    QString path;
    QString body;
    std::optional<QString> idempotencyKey;
    std::optional<QString> entityKey;
    std::optional<QString> baseRevision;
    QString status;
    qint64 attempts = 0;
    std::optional<QString> lastError;
    QDateTime createdAt;
    std::optional<QDateTime> nextAttemptAt;
    std::optional<QString> accountId;
    std::optional<qint64> establishmentId;

    bool operator==(const OutboxOperation &other) const = default;
    Json toJson() const;
};

struct QUILLMAR_EXPORT OutboxOperationsCompanion {
    local_db::ColumnValue<qint64> rowId{};
    local_db::ColumnValue<QString> id{};
    local_db::ColumnValue<QString> method{};
    local_db::ColumnValue<QString> path{};
    local_db::ColumnValue<QString> body{};
    local_db::ColumnValue<std::optional<QString>> idempotencyKey{};
    local_db::ColumnValue<std::optional<QString>> entityKey{};
    local_db::ColumnValue<std::optional<QString>> baseRevision{};
    local_db::ColumnValue<QString> status{};
    local_db::ColumnValue<qint64> attempts{};
    local_db::ColumnValue<std::optional<QString>> lastError{};
    local_db::ColumnValue<QDateTime> createdAt{};
    local_db::ColumnValue<std::optional<QDateTime>> nextAttemptAt{};
    local_db::ColumnValue<std::optional<QString>> accountId{};
    local_db::ColumnValue<std::optional<qint64>> establishmentId{};

    bool operator==(const OutboxOperationsCompanion &other) const = default;
    local_db::ColumnValues toColumns() const;
};

struct QUILLMAR_EXPORT OutboxOperationsTable {
    using Row = OutboxOperation;
    using Companion = OutboxOperationsCompanion;
    using Key = QString;

    static constexpr local_db::Column<QString> id{0};
    static constexpr local_db::Column<QString> method{1};
    static constexpr local_db::Column<QString> path{2};
    static constexpr local_db::Column<QString> body{3};
    static constexpr local_db::Column<std::optional<QString>> idempotencyKey{4};
    static constexpr local_db::Column<std::optional<QString>> entityKey{5};
    static constexpr local_db::Column<std::optional<QString>> baseRevision{6};
    static constexpr local_db::Column<QString> status{7};
    static constexpr local_db::Column<qint64> attempts{8};
    static constexpr local_db::Column<std::optional<QString>> lastError{9};
    static constexpr local_db::Column<QDateTime> createdAt{10};
    static constexpr local_db::Column<std::optional<QDateTime>> nextAttemptAt{11};
    static constexpr local_db::Column<std::optional<QString>> accountId{12};
    static constexpr local_db::Column<std::optional<qint64>> establishmentId{13};

    static const local_db::TableSpec &spec();
    static Row fromRow(const local_db::RawRow &values);
};

// ---- "sync_conflicts" ----

struct QUILLMAR_EXPORT SyncConflict {
    QString operationId;
    QString message;
    QString localPayload;
    std::optional<QString> remotePayload;
    QDateTime detectedAt;
    bool resolved = false;
    std::optional<QString> accountId;

    bool operator==(const SyncConflict &other) const = default;
    Json toJson() const;
};

struct QUILLMAR_EXPORT SyncConflictsCompanion {
    local_db::ColumnValue<qint64> rowId{};
    local_db::ColumnValue<QString> operationId{};
    local_db::ColumnValue<QString> message{};
    local_db::ColumnValue<QString> localPayload{};
    local_db::ColumnValue<std::optional<QString>> remotePayload{};
    local_db::ColumnValue<QDateTime> detectedAt{};
    local_db::ColumnValue<bool> resolved{};
    local_db::ColumnValue<std::optional<QString>> accountId{};

    bool operator==(const SyncConflictsCompanion &other) const = default;
    local_db::ColumnValues toColumns() const;
};

struct QUILLMAR_EXPORT SyncConflictsTable {
    using Row = SyncConflict;
    using Companion = SyncConflictsCompanion;
    using Key = QString;

    static constexpr local_db::Column<QString> operationId{0};
    static constexpr local_db::Column<QString> message{1};
    static constexpr local_db::Column<QString> localPayload{2};
    static constexpr local_db::Column<std::optional<QString>> remotePayload{3};
    static constexpr local_db::Column<QDateTime> detectedAt{4};
    static constexpr local_db::Column<bool> resolved{5};
    static constexpr local_db::Column<std::optional<QString>> accountId{6};

    static const local_db::TableSpec &spec();
    static Row fromRow(const local_db::RawRow &values);
};

// Hashes agree with operator==; the debug texts list every field (absent columns as such).
QUILLMAR_EXPORT size_t qHash(const CachedDocument &row, size_t seed = 0);
QUILLMAR_EXPORT size_t qHash(const OutboxOperation &row, size_t seed = 0);
QUILLMAR_EXPORT size_t qHash(const SyncConflict &row, size_t seed = 0);
QUILLMAR_EXPORT size_t qHash(const CachedDocumentsCompanion &write, size_t seed = 0);
QUILLMAR_EXPORT size_t qHash(const OutboxOperationsCompanion &write, size_t seed = 0);
QUILLMAR_EXPORT size_t qHash(const SyncConflictsCompanion &write, size_t seed = 0);

QUILLMAR_EXPORT QDebug operator<<(QDebug debug, const CachedDocument &row);
QUILLMAR_EXPORT QDebug operator<<(QDebug debug, const OutboxOperation &row);
QUILLMAR_EXPORT QDebug operator<<(QDebug debug, const SyncConflict &row);
QUILLMAR_EXPORT QDebug operator<<(QDebug debug, const CachedDocumentsCompanion &write);
QUILLMAR_EXPORT QDebug operator<<(QDebug debug, const OutboxOperationsCompanion &write);
QUILLMAR_EXPORT QDebug operator<<(QDebug debug, const SyncConflictsCompanion &write);
