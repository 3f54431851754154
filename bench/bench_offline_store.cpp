// Figures for the offline store: the cost of the worker, Qt SQL and the coroutine hop over bare
// SQLite for one cache write and read, whether queueing changes stays linear, and whether reading
// an answer stays as fast once a school year of answers and conflicts fills the database.

#include "child_runs.h"
#include "services/local_database.h"
#include "services/local_database_tables.h"
#include "services/offline_store.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr int kRounds = 11;
constexpr int kIterationsPerRound = 100;

Json documentOfAbout(std::size_t bytes)
{
    Json rows = Json::array();
    for (int i = 0; std::size_t(json::dump(rows).size()) < bytes - 120; ++i)
        rows.push_back(Json{{"id", i},
                            {"matricule", "MAT-2024-" + std::to_string(1000 + i)},
                            {"last_name", "Nom de famille " + std::to_string(i)},
                            {"first_name", "Prénom"},
                            {"class", {{"id", i % 12}, {"name", "6e A"}}}});
    return Json{{"data", rows},
                {"meta",
                 {{"pagination", {{"page", 1}, {"total_pages", 3}, {"total_items", rows.size()}}}, {"revision", 7}}}};
}

// The same statements on a bare connection, kept prepared, with the store's pragmas (its cache
// rows are synced like every other commit) and the same JSON coding: the least that the same work
// can cost.
class BareCache {
public:
    explicit BareCache(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
            SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL");
        exec(CachedDocumentsTable::spec().createStatement().toUtf8().constData());
        m_write = prepare("INSERT INTO \"cached_documents\" (\"cache_key\", \"payload\", \"revision\", "
                          "\"fetched_at\") VALUES (?, ?, ?, ?) ON CONFLICT(\"cache_key\") DO UPDATE SET "
                          "\"payload\" = excluded.\"payload\", \"revision\" = excluded.\"revision\", "
                          "\"fetched_at\" = excluded.\"fetched_at\"");
        m_read = prepare("SELECT \"payload\" FROM \"cached_documents\" WHERE \"cache_key\" = ?");
    }
    ~BareCache()
    {
        sqlite3_finalize(m_write);
        sqlite3_finalize(m_read);
        sqlite3_close(m_db);
    }

    void write(const std::string &key, const Json &document)
    {
        const QByteArray payload = json::dump(document);
        const std::string revision = json::dump(document["meta"]["revision"]).toStdString();
        exec("BEGIN");
        sqlite3_bind_text(m_write, 1, key.data(), int(key.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_write, 2, payload.constData(), int(payload.size()), SQLITE_STATIC);
        sqlite3_bind_text(m_write, 3, revision.data(), int(revision.size()), SQLITE_STATIC);
        sqlite3_bind_int64(m_write, 4, QDateTime::currentSecsSinceEpoch());
        if (sqlite3_step(m_write) != SQLITE_DONE)
            qFatal("bare write failed: %s", sqlite3_errmsg(m_db));
        sqlite3_reset(m_write);
        exec("COMMIT");
    }

    std::optional<Json> read(const std::string &key)
    {
        sqlite3_bind_text(m_read, 1, key.data(), int(key.size()), SQLITE_STATIC);
        std::optional<Json> document;
        if (sqlite3_step(m_read) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(m_read, 0));
            document = json::parse(QByteArray(text, sqlite3_column_bytes(m_read, 0)));
        }
        sqlite3_reset(m_read);
        return document && document->is_object() ? document : std::nullopt;
    }

private:
    void exec(const char *sql)
    {
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
    }
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            qFatal("%s: %s", sql, sqlite3_errmsg(m_db));
        return statement;
    }

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_write = nullptr;
    sqlite3_stmt *m_read = nullptr;
};

// Microseconds per call of `step` over one round.
template <typename Step> double timed(Step &&step)
{
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kIterationsPerRound; ++i)
        step(i);
    return double(timer.nsecsElapsed()) / kIterationsPerRound / 1000.0;
}

void benchCache(const QString &folder)
{
    // One document per iteration, each with its own revision: every write changes the row.
    std::vector<Json> documents;
    for (int i = 0; i < kIterationsPerRound; ++i) {
        Json document = documentOfAbout(20 * 1024);
        document["meta"]["revision"] = i;
        documents.push_back(std::move(document));
    }
    const QString key = QStringLiteral("/api/students");
    const std::string bareKey = key.toStdString();
    SqliteOfflineStore store(folder);
    BareCache bare(folder + QStringLiteral("/bare.sqlite"));
    QCoro::waitFor(store.database().opened());

    // writeCache takes its document by value; the store's side copies it as a caller that keeps
    // its answer does, and the copy is timed with it.
    const auto storeWriteRead = [&](int i) {
        QCoro::waitFor(store.writeCache(key, documents[i]));
        if (!QCoro::waitFor(store.readCache(key)))
            qFatal("store lost the document");
    };
    const auto bareWriteRead = [&](int i) {
        bare.write(bareKey, documents[i]);
        if (!bare.read(bareKey))
            qFatal("bare connection lost the document");
    };
    const auto hop = [&](int) { QCoro::waitFor(store.database().opened()); };

    timed(storeWriteRead); // warm-up: prepared statements, page cache
    timed(bareWriteRead);
    QList<double> ours, reference, hops;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            ours.append(timed(storeWriteRead));
            reference.append(timed(bareWriteRead));
        } else {
            reference.append(timed(bareWriteRead));
            ours.append(timed(storeWriteRead));
        }
        hops.append(timed(hop));
    }
    const bench::Comparison c = bench::compare(ours, reference);
    std::printf("writeCache + readCache of a %zu-byte document, %d rounds of %d (medians)\n",
                std::size_t(json::dump(documents.front()).size()), kRounds, kIterationsPerRound);
    std::printf("    store %.1f us, bare sqlite3 %.1f us, ratio %.2fx (per-round quartiles %.2f-%.2f); "
                "an empty job's round trip to the worker %.1f us\n",
                c.ours, c.reference, c.ratio, c.spreadLow, c.spreadHigh, bench::median(hops));
    bench::reportGoal("cache write + read of 20 KB <= 1.3x bare sqlite3",
                      QByteArray::number(c.ours, 'f', 0) + " vs " + QByteArray::number(c.reference, 'f', 0) + " us", c,
                      1.3);
}

// Queues 1,000 changes one after another and compares the time of the second 500 with the
// first's: with a cost per change that does not grow with the outbox, the ratio stays near 1.
void benchQueue(const QString &folder)
{
    constexpr int kChanges = 1000;
    SqliteOfflineStore store(folder);
    QCoro::waitFor(store.database().opened());
    QList<double> halves;
    QElapsedTimer total, half;
    total.start();
    half.start();
    for (int i = 0; i < kChanges; ++i) {
        OfflineMutation m;
        m.id = QStringLiteral("quillmar-bench-%1").arg(i);
        m.method = QStringLiteral("POST");
        m.path = QStringLiteral("/api/attendance/bulk");
        m.body = Json{{"student_id", i}, {"status", "present"}, {"date", "2024-03-05"}};
        m.createdAt = QDateTime::currentDateTime();
        m.idempotencyKey = m.id;
        QCoro::waitFor(store.enqueue(std::move(m)));
        if (i + 1 == kChanges / 2 || i + 1 == kChanges) {
            halves.append(double(half.nsecsElapsed()) / 1e6);
            half.restart();
        }
    }
    const double totalMs = double(total.nsecsElapsed()) / 1e6;
    if (QCoro::waitFor(store.readOutbox()).size() != kChanges)
        qFatal("queued changes were lost");
    bench::Comparison c;
    c.ours = halves[1];
    c.reference = halves[0];
    c.ratio = c.ours / c.reference;
    c.spreadLow = c.spreadHigh = c.ratio; // one run: no spread of its own
    std::printf("queueing %d changes: %.1f ms in all; first half %.1f ms, second half %.1f ms (%.2fx)\n", kChanges,
                totalMs, halves[0], halves[1], c.ratio);
    bench::reportGoal("queueing 1,000 changes linear: 2nd half <= 1.25x the 1st",
                      QByteArray::number(totalMs, 'f', 0) + " ms in all", c, 1.25);
}

// What a school year of use leaves in the database when nothing is ever deleted: answers cached
// under `answers` paths (one in five a list page of about 20 KB, the others a record of about
// 2 KB) and `conflicts` journalled conflicts, one in ten still to decide. Written in a few
// transactions through the store's own database: the filling is not what is measured.
void fillYear(SqliteOfflineStore &store, int answers, int conflicts)
{
    const QByteArray list = json::dump(documentOfAbout(20 * 1024));
    const QByteArray record = json::dump(documentOfAbout(2 * 1024));
    const QDateTime fetched = QDateTime::currentDateTime();
    constexpr int kRowsPerTransaction = 2000;
    for (int from = 0; from < answers; from += kRowsPerTransaction) {
        const int to = std::min(answers, from + kRowsPerTransaction);
        QCoro::waitFor(store.database().transaction([&, from, to](LocalDatabaseExecutor &db) {
            for (int i = from; i < to; ++i)
                db.insertOrUpdate<CachedDocumentsTable>(
                    {.cacheKey = QStringLiteral("/api/students?page=%1&itemsPerPage=25").arg(i + 1),
                     .payload = i % 5 == 0 ? list : record,
                     .revision = std::optional<QString>(QString::number(i)),
                     .fetchedAt = fetched.addSecs(-i * 30)});
        }));
    }
    const QString body = QString::fromUtf8(json::dump(
        Json{{"student_id", 42}, {"class_id", 4}, {"registration_date", "2026-09-14"}, {"type", "inscription"}}));
    const QString existing = QString::fromUtf8(json::dump(Json{{"id", 900}, {"status", "actif"}}));
    QCoro::waitFor(store.database().transaction([&](LocalDatabaseExecutor &db) {
        for (int i = 0; i < conflicts; ++i)
            db.insertOrUpdate<SyncConflictsTable>({.operationId = QStringLiteral("year-conflict-%1").arg(i),
                                                   .message = QStringLiteral("Cet élève est déjà inscrit."),
                                                   .localPayload = body,
                                                   .remotePayload = std::optional<QString>(existing),
                                                   .detectedAt = fetched.addSecs(-i * 600),
                                                   .resolved = i % 10 != 0,
                                                   .accountId = std::optional<QString>(QStringLiteral("7"))});
    }));
}

double mebibytes(const QString &path)
{
    return double(QFileInfo(path).size()) / (1024.0 * 1024.0);
}

// Reading one answer from a store of 100 answers and from one holding a school year of them: the
// same 100 paths and documents are read on both sides, in alternating rounds.
void benchYear(const QString &smallFolder, const QString &yearFolder)
{
    constexpr int kAnswers = 20000;
    constexpr int kConflicts = 500;
    SqliteOfflineStore small(smallFolder);
    SqliteOfflineStore year(yearFolder);
    QCoro::waitFor(small.database().opened());
    QCoro::waitFor(year.database().opened());
    QElapsedTimer filling;
    filling.start();
    fillYear(small, kIterationsPerRound, 0);
    fillYear(year, kAnswers, kConflicts);
    const double fillSeconds = double(filling.nsecsElapsed()) / 1e9;

    // The first 100 paths, the same on both sides; a list page among every five of them.
    const auto reader = [](SqliteOfflineStore &store) {
        return [&store](int i) {
            const QString key = QStringLiteral("/api/students?page=%1&itemsPerPage=25").arg(i + 1);
            if (!QCoro::waitFor(store.readCache(key)))
                qFatal("the store lost %s", qPrintable(key));
        };
    };
    const auto readSmall = reader(small);
    const auto readYear = reader(year);
    timed(readSmall); // warm-up
    timed(readYear);
    QList<double> ours, reference;
    for (int round = 0; round < kRounds; ++round) {
        if (round % 2 == 0) {
            ours.append(timed(readYear));
            reference.append(timed(readSmall));
        } else {
            reference.append(timed(readSmall));
            ours.append(timed(readYear));
        }
    }
    if (QCoro::waitFor(year.readConflicts()).size() != kConflicts / 10)
        qFatal("the journal lost conflicts");
    const QString file = year.database().filePath();
    const double main = mebibytes(file);
    const double wal = mebibytes(file + QStringLiteral("-wal"));
    const bench::Comparison c = bench::compare(ours, reference);
    std::printf("a year of data: %d answers and %d conflicts written in %.1f s; database %.1f MiB, its WAL %.1f MiB\n",
                kAnswers, kConflicts, fillSeconds, main, wal);
    std::printf("    readCache among them %.1f us, among %d answers %.1f us, ratio %.2fx (per-round quartiles "
                "%.2f-%.2f)\n",
                c.ours, kIterationsPerRound, c.reference, c.ratio, c.spreadLow, c.spreadHigh);
    bench::reportGoal("a year of data: reading one answer <= 1.2x among 100",
                      QByteArray::number(c.ours, 'f', 0) + " vs " + QByteArray::number(c.reference, 'f', 0) +
                          " us; file " + QByteArray::number(main + wal, 'f', 0) + " MiB",
                      c, 1.2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The databases go in the folder given as first argument (a real disk, so that syncs cost what
    // they cost), or in the system's temporary folder.
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench-XXXXXX") : QString();
    QTemporaryDir cacheFolder(base), queueFolder(base), smallFolder(base), yearFolder(base);
    if (!cacheFolder.isValid() || !queueFolder.isValid() || !smallFolder.isValid() || !yearFolder.isValid())
        qFatal("no temporary folder");
    std::printf("database files under %s\n", qPrintable(QFileInfo(cacheFolder.path()).absolutePath()));
    benchCache(cacheFolder.path());
    benchQueue(queueFolder.path());
    benchYear(smallFolder.path(), yearFolder.path());
    return 0;
}
