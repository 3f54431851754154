/*
 * Describes the three tables as constant column arrays and turns each array into its CREATE TABLE
 * text. It converts between the record types and the QVariant forms the executor binds and reads.
 * On a write, a companion's toColumns sends each present field through sqlValue, tagged with its
 * column index. On a read, a RawRow holds one value per column in array order, and fromRow
 * rebuilds the row record with the *From readers. Each table therefore relies on four lists
 * agreeing on one index per column: the ColumnSpec array, the Column handles, the put calls and
 * the fromRow positions.
 */
#include "services/local_database_tables.h"

#include "services/local_database.h"

#include <QtCore/QDebug>
#include <QtCore/QHashFunctions>

using namespace local_db;

namespace {

// The array order sets the column indices 0 to 3. These match CachedDocumentsTable's handles, the
// put indices and fromRow. Entries are name, kind, nullable, default literal and CHECK text.
constexpr ColumnSpec kCachedDocumentsColumns[] = {
    {"cache_key", ColumnKind::Text, false, nullptr, nullptr},
    {"payload", ColumnKind::Utf8, false, nullptr, nullptr},
    {"revision", ColumnKind::Text, true, nullptr, nullptr},
    {"fetched_at", ColumnKind::DateTime, false, nullptr, nullptr},
};

// Only status (default 'pending') and attempts (default 0) have defaults here, so these are the
// only NOT NULL columns an insert may leave absent. The default literal is pasted verbatim into
// the CREATE statement.
constexpr ColumnSpec kOutboxOperationsColumns[] = {
    {"id", ColumnKind::Text, false, nullptr, nullptr},
    {"method", ColumnKind::Text, false, nullptr, nullptr},
    {"path", ColumnKind::Text, false, nullptr, nullptr},
    {"body", ColumnKind::Text, false, nullptr, nullptr},
    {"idempotency_key", ColumnKind::Text, true, nullptr, nullptr},
    {"entity_key", ColumnKind::Text, true, nullptr, nullptr},
    {"base_revision", ColumnKind::Text, true, nullptr, nullptr},
    {"status", ColumnKind::Text, false, "'pending'", nullptr},
    {"attempts", ColumnKind::Integer, false, "0", nullptr},
    {"last_error", ColumnKind::Text, true, nullptr, nullptr},
    {"created_at", ColumnKind::DateTime, false, nullptr, nullptr},
    {"next_attempt_at", ColumnKind::DateTime, true, nullptr, nullptr},
    {"account_id", ColumnKind::Text, true, nullptr, nullptr},
    {"establishment_id", ColumnKind::Integer, true, nullptr, nullptr},
};

// resolved is stored as INTEGER, and its CHECK text is appended verbatim after the DEFAULT, which
// keeps it to the 0/1 that sqlValue(bool) produces.
constexpr ColumnSpec kSyncConflictsColumns[] = {
    {"operation_id", ColumnKind::Text, false, nullptr, nullptr},
    {"message", ColumnKind::Text, false, nullptr, nullptr},
    {"local_payload", ColumnKind::Text, false, nullptr, nullptr},
    {"remote_payload", ColumnKind::Text, true, nullptr, nullptr},
    {"detected_at", ColumnKind::DateTime, false, nullptr, nullptr},
    {"resolved", ColumnKind::Boolean, false, "0", "CHECK (\"resolved\" IN (0, 1))"},
    {"account_id", ColumnKind::Text, true, nullptr, nullptr},
};

// Double-quotes a name for use as an SQL identifier, e.g. fetched_at becomes "fetched_at".
QString quoted(const char *name)
{
    return QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"');
}

// Maps only Text and Utf8 to TEXT. Integer, DateTime and Boolean become INTEGER, since dates are
// bound as whole seconds and flags as 0/1.
const char *sqlType(ColumnKind kind)
{
    return kind == ColumnKind::Text || kind == ColumnKind::Utf8 ? "TEXT" : "INTEGER";
}

// Present columns go out in column order, whatever order the fields were filled in.
template <typename T> void put(ColumnValues &out, int index, const ColumnValue<T> &column)
{
    // For a nullable column, a present std::nullopt still appends an entry, and sqlValue(optional)
    // turns it into an invalid QVariant, i.e. NULL. Only absent fields are skipped.
    if (column.present())
        out.append({index, sqlValue(column.value())});
}

// The leading true/false flag makes an empty optional hash differently from the engaged case,
// which mixes in the flag and then the value.
template <typename T> size_t hashOf(const std::optional<T> &value, size_t seed)
{
    return value ? qHashMulti(seed, true, *value) : qHash(false, seed);
}

// Three cases: absent hashes 0, present non-optional mixes 1 with the value, and present optional
// recurses with seed ^ 1, so an absent field and a present NULL start from different seeds.
template <typename T> size_t hashOf(const ColumnValue<T> &column, size_t seed)
{
    if (!column.present())
        return qHash(0, seed);
    // This requires-expression selects the optional branch only when T itself is a std::optional,
    // i.e. for nullable columns.
    if constexpr (requires { column.value().has_value(); })
        return hashOf(column.value(), seed ^ 1u);
    else
        return qHashMulti(seed, 1, column.value());
}

// ISO text is used only for the debug texts; JSON carries milliseconds and SQL carries seconds.
QString dateText(const QDateTime &time)
{
    return time.toString(Qt::ISODate);
}

// Empty gives the literal "null". QDateTime gives ISO text, qint64 gives digits, and anything else
// is returned as it stands, so T is expected to be QString.
template <typename T> QString text(const std::optional<T> &value)
{
    if (!value)
        return QStringLiteral("null");
    if constexpr (std::is_same_v<T, QDateTime>)
        return dateText(*value);
    else if constexpr (std::is_same_v<T, qint64>)
        return QString::number(*value);
    else
        return *value;
}

QString text(const QString &value)
{
    return value;
}
QString text(const QByteArray &value)
{
    return QString::fromUtf8(value);
}
QString text(const QDateTime &value)
{
    return dateText(value);
}
QString text(qint64 value)
{
    return QString::number(value);
}
QString text(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// For example, an absent revision prints "absent", while a present std::nullopt prints
// "Value(null)".
template <typename T> QString text(const ColumnValue<T> &column)
{
    return column.present() ? QStringLiteral("Value(%1)").arg(text(column.value())) : QStringLiteral("absent");
}

// "Name(field: value, …)" over (field, text) pairs.
QDebug describe(QDebug debug, const char *type, std::initializer_list<std::pair<const char *, QString>> fields)
{
    // The saver restores the caller's spacing and quoting once this returns, undoing the
    // nospace/noquote set for this text.
    QDebugStateSaver saver(debug);
    debug.nospace().noquote() << type << '(';
    bool first = true;
    for (const auto &[name, value] : fields) {
        // The separator is skipped before the first field, e.g. {{"a","1"},{"b","2"}} under type X
        // prints X(a: 1, b: 2).
        debug << (first ? "" : ", ") << name << ": " << value;
        first = false;
    }
    debug << ')';
    return debug;
}

// An empty optional becomes a JSON null rather than an absent key.
Json jsonText(const std::optional<QString> &value)
{
    return value ? Json(json::toStd(*value)) : Json(nullptr);
}

// Milliseconds since the epoch, unlike the whole seconds stored in SQL.
Json jsonTime(const std::optional<QDateTime> &value)
{
    return value ? Json(value->toMSecsSinceEpoch()) : Json(nullptr);
}

} // namespace

namespace local_db {

// Each column is emitted as name, type, then NULL or NOT NULL, then any DEFAULT, then any CHECK.
// For example, resolved becomes "resolved" INTEGER NOT NULL DEFAULT 0 followed by its CHECK
// clause.
QString TableSpec::createStatement() const
{
    QStringList parts;
    for (int i = 0; i < columnCount; ++i) {
        const ColumnSpec &c = columns[i];
        QString definition = quoted(c.name) + QLatin1Char(' ') + QLatin1String(sqlType(c.kind)) +
                             QLatin1String(c.nullable ? " NULL" : " NOT NULL");
        if (c.defaultLiteral)
            definition += QLatin1String(" DEFAULT ") + QLatin1String(c.defaultLiteral);
        if (c.check)
            definition += QLatin1Char(' ') + QLatin1String(c.check);
        parts.append(definition);
    }
    // The key clause names one column, columns[primaryKey], so composite keys cannot be expressed.
    parts.append(QStringLiteral("PRIMARY KEY (%1)").arg(quoted(columns[primaryKey].name)));
    // IF NOT EXISTS makes rerunning this on an existing file a no-op for a table that is already
    // there, whatever its columns.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(quoted(name), parts.join(QStringLiteral(", ")));
}

QVariant sqlValue(const QString &text)
{
    // Qt binds a null QString as SQL NULL; a present text is never NULL.
    return QVariant(text.isNull() ? QString(QLatin1String("")) : text);
}

QVariant sqlValue(const QByteArray &utf8)
{
    // Like text: a null array would be bound as NULL.
    return QVariant(utf8.isNull() ? QByteArray("") : utf8);
}

QVariant sqlValue(qint64 number)
{
    return QVariant(number);
}

// Stored as qint64 1 or 0, the only values the resolved CHECK accepts.
QVariant sqlValue(bool flag)
{
    return QVariant(qint64(flag ? 1 : 0));
}

// The LocalDatabaseError thrown here happens while a companion is converted, before any statement
// runs. Truncation example: 1 700 ms stores 1, and -1 700 ms stores -1.
QVariant sqlValue(const QDateTime &time)
{
    if (!time.isValid())
        throw LocalDatabaseError("invalid date-time for a date-time column");
    // Whole seconds, the fraction dropped (towards zero, also before 1970).
    return QVariant(qint64(time.toMSecsSinceEpoch() / 1000));
}

// A NULL reads as an empty string; nullable columns reach this only through nullableFrom, which
// catches NULL first.
QString textFrom(const QVariant &value)
{
    return value.toString();
}

QByteArray utf8From(const QVariant &value)
{
    // The select reads these columns as bytes; text (a value read some other way) is encoded back.
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return value.toString().toUtf8();
}

// Non-numeric values read as 0 through toLongLong.
qint64 integerFrom(const QVariant &value)
{
    return value.toLongLong();
}

// Reads whole seconds back, so a written time of 12:00:00.750 reads as 12:00:00.000 and no longer
// compares equal to the original QDateTime.
QDateTime dateTimeFrom(const QVariant &value)
{
    return QDateTime::fromSecsSinceEpoch(value.toLongLong());
}

// Any nonzero integer reads as true.
bool booleanFrom(const QVariant &value)
{
    return value.toLongLong() != 0;
}

} // namespace local_db

// ---- table specs and row mapping ----

const TableSpec &CachedDocumentsTable::spec()
{
    // The function-local static is built once, on first call. The count comes from std::size, so
    // an added array entry is counted automatically. The primary key is index 0, cache_key.
    static const TableSpec table{"cached_documents", kCachedDocumentsColumns, int(std::size(kCachedDocumentsColumns)),
                                 0};
    return table;
}

CachedDocument CachedDocumentsTable::fromRow(const RawRow &v)
{
    // The positions follow kCachedDocumentsColumns; only v[2], the nullable revision, goes through
    // nullableFrom.
    return {textFrom(v[0]), utf8From(v[1]), nullableFrom(v[2], textFrom), dateTimeFrom(v[3])};
}

const TableSpec &OutboxOperationsTable::spec()
{
    // The primary key is index 0, the id column.
    static const TableSpec table{"outbox_operations", kOutboxOperationsColumns,
                                 int(std::size(kOutboxOperationsColumns)), 0};
    return table;
}

OutboxOperation OutboxOperationsTable::fromRow(const RawRow &v)
{
    // Entries 7 (status) and 8 (attempts) are read directly because they are NOT NULL, and their
    // defaults fill them when an insert leaves them absent.
    return {textFrom(v[0]),
            textFrom(v[1]),
            textFrom(v[2]),
            textFrom(v[3]),
            nullableFrom(v[4], textFrom),
            nullableFrom(v[5], textFrom),
            nullableFrom(v[6], textFrom),
            textFrom(v[7]),
            integerFrom(v[8]),
            nullableFrom(v[9], textFrom),
            dateTimeFrom(v[10]),
            nullableFrom(v[11], dateTimeFrom),
            nullableFrom(v[12], textFrom),
            nullableFrom(v[13], integerFrom)};
}

const TableSpec &SyncConflictsTable::spec()
{
    // The primary key is index 0, operation_id.
    static const TableSpec table{"sync_conflicts", kSyncConflictsColumns, int(std::size(kSyncConflictsColumns)), 0};
    return table;
}

SyncConflict SyncConflictsTable::fromRow(const RawRow &v)
{
    // v[5] goes through booleanFrom, so any stored nonzero value reads as true.
    return {textFrom(v[0]),
            textFrom(v[1]),
            textFrom(v[2]),
            nullableFrom(v[3], textFrom),
            dateTimeFrom(v[4]),
            booleanFrom(v[5]),
            nullableFrom(v[6], textFrom)};
}

// ---- write records ----

ColumnValues CachedDocumentsCompanion::toColumns() const
{
    // rowId has no column in the spec, so it is never put and is never written. Only the four
    // table fields are emitted.
    ColumnValues out;
    put(out, 0, cacheKey);
    put(out, 1, payload);
    put(out, 2, revision);
    put(out, 3, fetchedAt);
    return out;
}

ColumnValues OutboxOperationsCompanion::toColumns() const
{
    // The indices 0 to 13 must match kOutboxOperationsColumns, since insertRow and updateRows bind
    // by these indices.
    ColumnValues out;
    put(out, 0, id);
    put(out, 1, method);
    put(out, 2, path);
    put(out, 3, body);
    put(out, 4, idempotencyKey);
    put(out, 5, entityKey);
    put(out, 6, baseRevision);
    put(out, 7, status);
    put(out, 8, attempts);
    put(out, 9, lastError);
    put(out, 10, createdAt);
    put(out, 11, nextAttemptAt);
    put(out, 12, accountId);
    put(out, 13, establishmentId);
    return out;
}

ColumnValues SyncConflictsCompanion::toColumns() const
{
    // Indices 0 to 6 follow kSyncConflictsColumns; rowId is again not emitted.
    ColumnValues out;
    put(out, 0, operationId);
    put(out, 1, message);
    put(out, 2, localPayload);
    put(out, 3, remotePayload);
    put(out, 4, detectedAt);
    put(out, 5, resolved);
    put(out, 6, accountId);
    return out;
}

// ---- JSON forms (camel-case keys, dates in milliseconds) ----

Json CachedDocument::toJson() const
{
    // The payload bytes go into the JSON as a string, and fetchedAt goes in as milliseconds.
    return Json{{"cacheKey", json::toStd(cacheKey)},
                {"payload", payload.toStdString()},
                {"revision", jsonText(revision)},
                {"fetchedAt", fetchedAt.toMSecsSinceEpoch()}};
}

Json OutboxOperation::toJson() const
{
    // A missing establishmentId becomes a JSON null, like the optional texts.
    return Json{{"id", json::toStd(id)},
                {"method", json::toStd(method)},
                {"path", json::toStd(path)},
                {"body", json::toStd(body)},
                {"idempotencyKey", jsonText(idempotencyKey)},
                {"entityKey", jsonText(entityKey)},
                {"baseRevision", jsonText(baseRevision)},
                {"status", json::toStd(status)},
                {"attempts", attempts},
                {"lastError", jsonText(lastError)},
                {"createdAt", createdAt.toMSecsSinceEpoch()},
                {"nextAttemptAt", jsonTime(nextAttemptAt)},
                {"accountId", jsonText(accountId)},
                {"establishmentId", establishmentId ? Json(*establishmentId) : Json(nullptr)}};
}

Json SyncConflict::toJson() const
{
    return Json{{"operationId", json::toStd(operationId)},
                {"message", json::toStd(message)},
                {"localPayload", json::toStd(localPayload)},
                {"remotePayload", jsonText(remotePayload)},
                {"detectedAt", detectedAt.toMSecsSinceEpoch()},
                {"resolved", resolved},
                {"accountId", jsonText(accountId)}};
}

// ---- hashing ----

size_t qHash(const CachedDocument &row, size_t seed)
{
    // Optional fields are first folded through hashOf so that an empty value differs from an
    // engaged one, and the results are then mixed with the plain fields.
    return qHashMulti(seed, row.cacheKey, row.payload, hashOf(row.revision, seed), row.fetchedAt);
}

size_t qHash(const OutboxOperation &row, size_t seed)
{
    return qHashMulti(seed, row.id, row.method, row.path, row.body, hashOf(row.idempotencyKey, seed),
                      hashOf(row.entityKey, seed), hashOf(row.baseRevision, seed), row.status, row.attempts,
                      hashOf(row.lastError, seed), row.createdAt, hashOf(row.nextAttemptAt, seed),
                      hashOf(row.accountId, seed), hashOf(row.establishmentId, seed));
}

size_t qHash(const SyncConflict &row, size_t seed)
{
    return qHashMulti(seed, row.operationId, row.message, row.localPayload, hashOf(row.remotePayload, seed),
                      row.detectedAt, row.resolved, hashOf(row.accountId, seed));
}

// rowId takes part in the hash because the defaulted operator== also compares it, which keeps hash
// and equality in agreement.
size_t qHash(const CachedDocumentsCompanion &w, size_t seed)
{
    return qHashMulti(seed, hashOf(w.rowId, seed), hashOf(w.cacheKey, seed), hashOf(w.payload, seed),
                      hashOf(w.revision, seed), hashOf(w.fetchedAt, seed));
}

size_t qHash(const OutboxOperationsCompanion &w, size_t seed)
{
    return qHashMulti(seed, hashOf(w.rowId, seed), hashOf(w.id, seed), hashOf(w.method, seed), hashOf(w.path, seed),
                      hashOf(w.body, seed), hashOf(w.idempotencyKey, seed), hashOf(w.entityKey, seed),
                      hashOf(w.baseRevision, seed), hashOf(w.status, seed), hashOf(w.attempts, seed),
                      hashOf(w.lastError, seed), hashOf(w.createdAt, seed), hashOf(w.nextAttemptAt, seed),
                      hashOf(w.accountId, seed), hashOf(w.establishmentId, seed));
}

size_t qHash(const SyncConflictsCompanion &w, size_t seed)
{
    return qHashMulti(seed, hashOf(w.rowId, seed), hashOf(w.operationId, seed), hashOf(w.message, seed),
                      hashOf(w.localPayload, seed), hashOf(w.remotePayload, seed), hashOf(w.detectedAt, seed),
                      hashOf(w.resolved, seed), hashOf(w.accountId, seed));
}

// ---- debug texts ----

QDebug operator<<(QDebug debug, const CachedDocument &r)
{
    // The payload is decoded from UTF-8 for display; plain QString fields are passed as they are.
    return describe(debug, "CachedDocument",
                    {{"cacheKey", r.cacheKey},
                     {"payload", text(r.payload)},
                     {"revision", text(r.revision)},
                     {"fetchedAt", text(r.fetchedAt)}});
}

QDebug operator<<(QDebug debug, const OutboxOperation &r)
{
    return describe(debug, "OutboxOperation",
                    {{"id", r.id},
                     {"method", r.method},
                     {"path", r.path},
                     {"body", r.body},
                     {"idempotencyKey", text(r.idempotencyKey)},
                     {"entityKey", text(r.entityKey)},
                     {"baseRevision", text(r.baseRevision)},
                     {"status", r.status},
                     {"attempts", text(r.attempts)},
                     {"lastError", text(r.lastError)},
                     {"createdAt", text(r.createdAt)},
                     {"nextAttemptAt", text(r.nextAttemptAt)},
                     {"accountId", text(r.accountId)},
                     {"establishmentId", text(r.establishmentId)}});
}

QDebug operator<<(QDebug debug, const SyncConflict &r)
{
    return describe(debug, "SyncConflict",
                    {{"operationId", r.operationId},
                     {"message", r.message},
                     {"localPayload", r.localPayload},
                     {"remotePayload", text(r.remotePayload)},
                     {"detectedAt", text(r.detectedAt)},
                     {"resolved", text(r.resolved)},
                     {"accountId", text(r.accountId)}});
}

// Each field goes through text(ColumnValue), so the output shows absent, present, and present-NULL
// separately.
QDebug operator<<(QDebug debug, const CachedDocumentsCompanion &w)
{
    return describe(debug, "CachedDocumentsCompanion",
                    {{"cacheKey", text(w.cacheKey)},
                     {"payload", text(w.payload)},
                     {"revision", text(w.revision)},
                     {"fetchedAt", text(w.fetchedAt)}});
}

QDebug operator<<(QDebug debug, const OutboxOperationsCompanion &w)
{
    return describe(debug, "OutboxOperationsCompanion",
                    {{"id", text(w.id)},
                     {"method", text(w.method)},
                     {"path", text(w.path)},
                     {"body", text(w.body)},
                     {"idempotencyKey", text(w.idempotencyKey)},
                     {"entityKey", text(w.entityKey)},
                     {"baseRevision", text(w.baseRevision)},
                     {"status", text(w.status)},
                     {"attempts", text(w.attempts)},
                     {"lastError", text(w.lastError)},
                     {"createdAt", text(w.createdAt)},
                     {"nextAttemptAt", text(w.nextAttemptAt)},
                     {"accountId", text(w.accountId)},
                     {"establishmentId", text(w.establishmentId)}});
}

QDebug operator<<(QDebug debug, const SyncConflictsCompanion &w)
{
    return describe(debug, "SyncConflictsCompanion",
                    {{"operationId", text(w.operationId)},
                     {"message", text(w.message)},
                     {"localPayload", text(w.localPayload)},
                     {"remotePayload", text(w.remotePayload)},
                     {"detectedAt", text(w.detectedAt)},
                     {"resolved", text(w.resolved)},
                     {"accountId", text(w.accountId)}});
}
