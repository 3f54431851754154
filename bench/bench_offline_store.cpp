// Figures for the offline store: the cost of the worker, Qt SQL and the coroutine hop over bare
// SQLite for one cache write and read, and whether queueing changes stays linear.

#include "services/local_database.h"
#include "services/offline_store.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>

#include <qcoro/qcorotask.h>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr int kRounds = 5;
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
    return Json{
        {"data", rows},
        {"meta",
         {{"pagination", {{"page", 1}, {"total_pages", 3}, {"total_items", rows.size()}}}, {"revision", 7}}}};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The same statements on a bare connection with the store's pragmas, and the same JSON coding.
class BareCache {
public:
    explicit BareCache(const QString &path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
        exec("PRAGMA journal_mode = WAL");
        exec("PRAGMA synchronous = FULL");
        exec(CachedDocumentsTable::spec().createStatement().toUtf8().constData());
    }
    ~BareCache() { sqlite3_close(m_db); }

    void write(const std::string &key, const Json &document)
    {
        const QByteArray payload = json::dump(document);
        sqlite3_stmt *statement = prepare("INSERT INTO \"cached_documents\" (\"cache_key\", \"payload\", "
                                          "\"revision\", \"fetched_at\") VALUES (?, ?, "
                                          "?, ?) ON CONFLICT(\"cache_key\") DO UPDATE SET \"payload\" = "
                                          "excluded.\"payload\", \"revision\" = "
                                          "excluded.\"revision\", \"fetched_at\" = excluded.\"fetched_at\"");
        sqlite3_bind_text(statement, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 2, payload.constData(), int(payload.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(statement, 3, "7", 1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(statement, 4, QDateTime::currentSecsSinceEpoch());
        if (sqlite3_step(statement) != SQLITE_DONE)
            qFatal("bare write failed: %s", sqlite3_errmsg(m_db));
        sqlite3_finalize(statement);
    }

    std::optional<Json> read(const std::string &key)
    {
        sqlite3_stmt *statement = prepare(
            "SELECT \"cache_key\", \"payload\", \"revision\", \"fetched_at\" FROM \"cached_documents\" WHERE "
            "\"cache_key\" = ?");
        sqlite3_bind_text(statement, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
        std::optional<Json> document;
        if (sqlite3_step(statement) == SQLITE_ROW) {
            const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, 1));
            document = json::parse(QByteArray(text, sqlite3_column_bytes(statement, 1)));
        }
        sqlite3_finalize(statement);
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
};

double processCpuMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e6 + double(now.tv_nsec) / 1e3;
}

// Microseconds per call of `step` over one round: wall clock, and CPU time of all threads (which
// the other programs of a busy machine disturb less).
struct Timing {
    double wall;
    double cpu;
};

template <typename Step> Timing timedBoth(Step &&step)
{
    QElapsedTimer timer;
    const double cpuStart = processCpuMicroseconds();
    timer.start();
    for (int i = 0; i < kIterationsPerRound; ++i)
        step(i);
    return {double(timer.nsecsElapsed()) / kIterationsPerRound / 1000.0,
            (processCpuMicroseconds() - cpuStart) / kIterationsPerRound};
}

template <typename Step> double timed(Step &&step)
{
    return timedBoth(step).wall;
}

void benchCache(const QString &folder)
{
    const Json document = documentOfAbout(20 * 1024);
    const QString key = QStringLiteral("/api/students");
    const std::string bareKey = key.toStdString();
    SqliteOfflineStore store(folder);
    BareCache bare(folder + QStringLiteral("/bare.sqlite"));
    QCoro::waitFor(store.database().opened());

    // writeCache takes its document by value: a caller that keeps the answer pays for a copy, one
    // that is done with it moves it in. The copies are made outside the timed loops and timed apart.
    std::vector<Json> copies;
    const auto refill = [&] { copies.assign(kIterationsPerRound, document); };
    const auto storeWriteRead = [&](int i) {
        QCoro::waitFor(store.writeCache(key, std::move(copies[i])));
        if (!QCoro::waitFor(store.readCache(key)))
            qFatal("store lost the document");
    };
    const auto bareWriteRead = [&](int) {
        bare.write(bareKey, document);
        if (!bare.read(bareKey))
            qFatal("bare connection lost the document");
    };
    const auto storeWrite = [&](int i) { QCoro::waitFor(store.writeCache(key, std::move(copies[i]))); };
    const auto storeRead = [&](int) { QCoro::waitFor(store.readCache(key)); };
    const auto bareWrite = [&](int) { bare.write(bareKey, document); };
    const auto bareRead = [&](int) { bare.read(bareKey); };
    const auto hop = [&](int) { QCoro::waitFor(store.database().opened()); };
    const auto copy = [&](int) { Json spare = document; };

    refill(); // warm-up: prepared statements, page cache
    timed(storeWriteRead);
    timed(bareWriteRead);
    std::vector<double> both, bareBoth, bothCpu, bareBothCpu, writes, bareWrites, reads, bareReads, hops,
        copiesUs;
    for (int round = 0; round < kRounds; ++round) {
        refill();
        const Timing storeTiming = timedBoth(storeWriteRead);
        const Timing bareTiming = timedBoth(bareWriteRead);
        both.push_back(storeTiming.wall);
        bothCpu.push_back(storeTiming.cpu);
        bareBoth.push_back(bareTiming.wall);
        bareBothCpu.push_back(bareTiming.cpu);
        refill();
        writes.push_back(timed(storeWrite));
        bareWrites.push_back(timed(bareWrite));
        reads.push_back(timed(storeRead));
        bareReads.push_back(timed(bareRead));
        hops.push_back(timed(hop));
        copiesUs.push_back(timed(copy));
    }
    const double storeUs = median(both), bareUs = median(bareBoth), copyUs = median(copiesUs);
    std::printf("(b) writeCache + readCache of a %zu-byte document (median of %d rounds of %d)\n",
                std::size_t(json::dump(document).size()), kRounds, kIterationsPerRound);
    std::printf("    store:            %8.1f us per write+read (document moved in)\n", storeUs);
    std::printf("    bare sqlite3:     %8.1f us per write+read (same statements, pragmas and JSON coding)\n",
                bareUs);
    std::printf("    ratio:            %8.2f x (goal <= 2)\n", storeUs / bareUs);
    std::printf("    CPU time:         %8.1f vs %.1f us, ratio %.2f x\n", median(bothCpu),
                median(bareBothCpu), median(bothCpu) / median(bareBothCpu));
    std::printf("    caller's copy:    %8.1f us per document (ratio %.2f x when the caller copies)\n", copyUs,
                (storeUs + copyUs) / bareUs);
    std::printf("    parts: write %.1f vs %.1f us, read %.1f vs %.1f us, empty job round trip %.1f us\n",
                median(writes), median(bareWrites), median(reads), median(bareReads), median(hops));
}

// The outbox's queueing as the change-by-change algorithm writes it: read all, append, rewrite all.
QCoro::Task<> rewriteEnqueue(SqliteOfflineStore &store, OfflineMutation mutation)
{
    QList<OfflineMutation> outbox = co_await store.readOutbox();
    for (const OfflineMutation &entry : outbox)
        if (entry.id == mutation.id)
            co_return;
    outbox.append(mutation);
    co_await store.writeOutbox(std::move(outbox));
}

template <typename Enqueue> void benchQueue(const QString &folder, const char *label, Enqueue enqueue)
{
    constexpr int kChanges = 1000;
    SqliteOfflineStore store(folder);
    QCoro::waitFor(store.database().opened());
    std::vector<double> hundreds;
    QElapsedTimer total, slice;
    total.start();
    slice.start();
    for (int i = 0; i < kChanges; ++i) {
        OfflineMutation m;
        m.id = QStringLiteral("quillmar-bench-%1").arg(i);
        m.method = QStringLiteral("POST");
        m.path = QStringLiteral("/api/attendance/bulk");
        m.body = Json{{"student_id", i}, {"status", "present"}, {"date", "2024-03-05"}};
        m.createdAt = QDateTime::currentDateTime();
        m.idempotencyKey = m.id;
        QCoro::waitFor(enqueue(store, std::move(m)));
        if ((i + 1) % 100 == 0) {
            hundreds.push_back(double(slice.nsecsElapsed()) / 1e6);
            slice.restart();
        }
    }
    const double totalMs = double(total.nsecsElapsed()) / 1e6;
    if (QCoro::waitFor(store.readOutbox()).size() != kChanges)
        qFatal("queued changes were lost");
    std::printf("    %-22s total %8.1f ms; per hundred: first %6.1f ms, last %6.1f ms (last/first %.2f)\n",
                label, totalMs, hundreds.front(), hundreds.back(), hundreds.back() / hundreds.front());
    std::printf("    %-22s each hundred:", "");
    for (double ms : hundreds)
        std::printf(" %.1f", ms);
    std::printf("\n");
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir cacheFolder, queueFolder, rewriteFolder;
    if (!cacheFolder.isValid() || !queueFolder.isValid() || !rewriteFolder.isValid())
        qFatal("no temporary folder");
    std::printf("database files under %s\n", qPrintable(QDir::tempPath()));

    benchCache(cacheFolder.path());

    std::printf("(c) queueing 1,000 changes one after another\n");
    if (argc > 1 && QByteArrayView(argv[1]) == "--cache-only")
        return 0;
    benchQueue(queueFolder.path(), "enqueue:", [](SqliteOfflineStore &store, OfflineMutation m) {
        return store.enqueue(std::move(m));
    });
    benchQueue(rewriteFolder.path(),
               "read+rewrite (compare):", [](SqliteOfflineStore &store, OfflineMutation m) {
                   return rewriteEnqueue(store, std::move(m));
               });
    return 0;
}
