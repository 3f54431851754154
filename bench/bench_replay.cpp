// Changes queued while the server is unreachable and replayed by SyncApi::syncPending against
// the loopback fake server, against as many bare sequential QNetworkAccessManager POSTs of the
// same bodies to the same server. Rounds of 200 changes alternate which side goes first; both
// sides are warmed alike (one request each on an open connection) before the first round.
//
// Then a week offline as the application lives it, with its session: 2,000 changes queued one
// after another (each until the session counts it, as the pending badge shows it), whether the
// last 200 cost what the first 200 did, their replay by the session against as many bare POSTs,
// and how long an event posted to the GUI thread waits while the replay runs.
//
//   bench_replay [folder]     (the databases go in folder, default the temporary folder)
#include "child_runs.h"
#include "services/api_client.h"
#include "services/offline_store.h"
#include "services/pupils_api.h"
#include "services/secure_token_store.h"
#include "services/sync_api.h"
#include "support/fake_server.h"
#include "support/memory_protected_storage.h"
#include "support/session_fixture.h"
#include "support/wait_for.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

constexpr int kRounds = 7;
constexpr int kChanges = 200;
const QString kPath = QStringLiteral("/api/notes");

Json bodyOf(int i)
{
    return Json{{"student_id", 100 + i % 30},      {"subject_id", 1 + i % 6}, {"score", 10 + i % 10},
                {"evaluation_date", "2026-03-02"}, {"period", "Trimestre 2"}, {"comment", "Bon travail"}};
}

double millis(const QElapsedTimer &clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

QCoro::Task<double> timeBare(QNetworkAccessManager &network, QUrl url, int count)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", "Bearer bench-token");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        const QByteArray body = json::dump(bodyOf(i));
        std::unique_ptr<QNetworkReply> reply(network.post(request, body));
        co_await qCoro(reply.get()).waitForFinished();
        reply->readAll();
    }
    co_return millis(clock);
}

} // namespace

// Queues `kChanges` changes while the server is away; none of it is timed.
bool queueOffline(FakeServer &server, ApiClient &client)
{
    server.goOffline();
    for (int i = 0; i < kChanges; ++i) {
        if (!test::waitFor(client.pupils().createModuleRecord(kPath, bodyOf(i))).queued) {
            std::fprintf(stderr, "change %d was not queued\n", i);
            return false;
        }
    }
    if (!server.goOnline()) {
        std::fprintf(stderr, "the fake server could not listen again\n");
        return false;
    }
    return true;
}

std::optional<double> timeReplay(FakeServer &server, ApiClient &client)
{
    server.clearRequests();
    QElapsedTimer clock;
    clock.start();
    const OfflineSyncResult result = test::waitFor(client.sync().syncPending());
    const double ms = millis(clock);
    if (result.synced != kChanges || result.pending != 0 || server.countTo(kPath) != kChanges) {
        std::fprintf(stderr, "replay incomplete: %d synced, %d pending, %d received\n", result.synced, result.pending,
                     server.countTo(kPath));
        return std::nullopt;
    }
    return ms;
}

int benchReplay(const QString &base)
{
    FakeServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the fake server could not listen on 127.0.0.1\n");
        return 1;
    }
    server.routeJson("POST", kPath, 201, Json{{"data", {{"id", 1}}}, {"meta", Json::object()}});

    QTemporaryDir folder(base);
    if (!folder.isValid())
        return 1;
    auto tokens = std::make_shared<SecureTokenStore>(std::make_shared<MemoryProtectedStorage>());
    auto store = std::make_shared<SqliteOfflineStore>(folder.path());
    ApiClient client(ApiClientOptions{server.baseUrl(), tokens, store, std::chrono::seconds(5)});
    test::waitFor(tokens->saveTokens(QStringLiteral("bench-token"), QStringLiteral("bench-refresh")));
    test::waitFor(tokens->saveActiveEstablishmentId(1));
    QNetworkAccessManager network;
    const QUrl url(server.baseUrl() + kPath);

    QList<double> replays, bares;
    for (int round = 0; round < kRounds; ++round) {
        if (!queueOffline(server, client))
            return 1;
        // After the server came back, each side opens its connection with one request.
        test::waitFor(client.pupils().createModuleRecord(kPath, bodyOf(0)));
        test::waitFor(timeBare(network, url, 1));
        std::optional<double> replay;
        if (round % 2 == 0) {
            replay = timeReplay(server, client);
            bares.append(test::waitFor(timeBare(network, url, kChanges)));
        } else {
            bares.append(test::waitFor(timeBare(network, url, kChanges)));
            replay = timeReplay(server, client);
        }
        if (!replay)
            return 1;
        replays.append(*replay);
    }

    const bench::Comparison c = bench::compare(replays, bares);
    std::printf("replay of %d changes, %d rounds (medians): syncPending %.1f ms, bare POSTs %.1f ms, ratio %.2fx "
                "(per-round quartiles %.2f-%.2f)\n",
                kChanges, kRounds, c.ours, c.reference, c.ratio, c.spreadLow, c.spreadHigh);
    bench::reportGoal("replay <= 1.10x bare POSTs",
                      QByteArray::number(c.ours, 'f', 1) + " vs " + QByteArray::number(c.reference, 'f', 1) +
                          " ms per " + QByteArray::number(kChanges),
                      c, 1.10);
    return 0;
}

namespace {

using Clock = std::chrono::steady_clock;

// Posts an event to the GUI thread every few milliseconds from a thread of its own, and records
// how long each one waited there: what a key press or a click waits for while the GUI thread is
// busy elsewhere.
class InputProbe : public QObject {
public:
    void start()
    {
        m_waits.clear();
        m_running = true;
        m_poster = std::thread([this] {
            while (m_running) {
                QCoreApplication::postEvent(this, new Stamped());
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        });
    }

    // The waits, in milliseconds, of every event posted since start.
    QList<double> stop()
    {
        m_running = false;
        m_poster.join();
        QCoreApplication::sendPostedEvents(this, kStamped);
        return m_waits;
    }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() != kStamped)
            return QObject::event(event);
        const auto waited = Clock::now() - static_cast<Stamped *>(event)->posted;
        m_waits.append(std::chrono::duration<double, std::milli>(waited).count());
        return true;
    }

private:
    static constexpr auto kStamped = static_cast<QEvent::Type>(QEvent::User + 1);
    struct Stamped : QEvent {
        Stamped() : QEvent(kStamped) {}
        Clock::time_point posted = Clock::now();
    };

    std::atomic<bool> m_running = false;
    std::thread m_poster;
    QList<double> m_waits;
};

// Runs the event loop until the session counts `count` changes waiting, at most `timeoutMs`.
bool waitForPending(SessionController &session, int count, int timeoutMs)
{
    if (session.pendingOperations() == count)
        return true;
    QEventLoop loop;
    const QMetaObject::Connection counted =
        QObject::connect(&session, &SessionController::syncStateChanged, &loop, [&] {
            if (session.pendingOperations() == count)
                loop.quit();
        });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(counted);
    return session.pendingOperations() == count;
}

struct WeekRound {
    double firstMsPerChange = 0; // the first kSample changes queued
    double lastMsPerChange = 0;  // the last kSample
    double replayMs = 0;
    double bareMs = 0;
    double worstWaitMs = 0; // the longest wait of a posted event during the replay
    double p99WaitMs = 0;   // the wait that 99 in 100 of them stayed under
};

constexpr int kWeekChanges = 2000;
constexpr int kSample = 200;
constexpr int kWeekRounds = 3;

// Queues kWeekChanges changes through the session's client while the server is away, each one
// timed until the session counts it.
bool queueWeek(SessionFixture &s, WeekRound &round)
{
    s.fixture.server.goOffline();
    QElapsedTimer clock;
    double first = 0;
    double last = 0;
    for (int i = 0; i < kWeekChanges; ++i) {
        clock.start();
        if (!test::waitFor(s.fixture.client->pupils().createModuleRecord(kPath, bodyOf(i))).queued) {
            std::fprintf(stderr, "change %d was not queued\n", i);
            return false;
        }
        if (!waitForPending(s.session, i + 1, 15000)) {
            std::fprintf(stderr, "the session counted %d changes, not %d\n", s.session.pendingOperations(), i + 1);
            return false;
        }
        const double ms = millis(clock);
        if (i < kSample)
            first += ms;
        else if (i >= kWeekChanges - kSample)
            last += ms;
    }
    round.firstMsPerChange = first / kSample;
    round.lastMsPerChange = last / kSample;
    if (!s.fixture.server.goOnline()) {
        std::fprintf(stderr, "the fake server could not listen again\n");
        return false;
    }
    return true;
}

bool replayWeek(SessionFixture &s, InputProbe &probe, WeekRound &round)
{
    FakeServer &server = s.fixture.server;
    server.clearRequests();
    probe.start();
    QElapsedTimer clock;
    clock.start();
    test::waitFor(s.session.syncOfflineChanges());
    round.replayMs = millis(clock);
    const QList<double> waits = probe.stop();
    round.worstWaitMs = waits.isEmpty() ? 0 : *std::max_element(waits.begin(), waits.end());
    round.p99WaitMs = bench::quantile(waits, 0.99);
    if (s.session.pendingOperations() != 0 || server.countTo(kPath) != kWeekChanges) {
        std::fprintf(stderr, "week replay incomplete: %d still counted, %d received\n", s.session.pendingOperations(),
                     server.countTo(kPath));
        return false;
    }
    return true;
}

bench::Comparison ofRounds(const QList<WeekRound> &rounds, double WeekRound::*ours, double WeekRound::*reference)
{
    QList<double> a, b;
    for (const WeekRound &round : rounds) {
        a.append(round.*ours);
        b.append(round.*reference);
    }
    return bench::compare(a, b);
}

} // namespace

int benchWeek(const QString &base)
{
    // The session's database goes where the other benchmarks' go: a real disk.
    QTemporaryDir folder(base);
    if (!folder.isValid())
        return 1;
    qputenv("TMPDIR", QFile::encodeName(folder.path()));
    SessionFixture s;
    FakeServer &server = s.fixture.server;
    server.routeJson("POST", kPath, 201, Json{{"data", {{"id", 1}}}, {"meta", Json::object()}});
    QNetworkAccessManager network;
    const QUrl url(server.baseUrl() + kPath);
    InputProbe probe;

    QList<WeekRound> rounds;
    for (int r = 0; r < kWeekRounds; ++r) {
        WeekRound round;
        if (!queueWeek(s, round))
            return 1;
        test::waitFor(timeBare(network, url, 1));
        if (r % 2 == 0) {
            if (!replayWeek(s, probe, round))
                return 1;
            round.bareMs = test::waitFor(timeBare(network, url, kWeekChanges));
        } else {
            round.bareMs = test::waitFor(timeBare(network, url, kWeekChanges));
            if (!replayWeek(s, probe, round))
                return 1;
        }
        rounds.append(round);
        std::printf("week round %d: queueing %.2f ms per change (first %d) and %.2f (last %d); replay %.0f ms, bare "
                    "%.0f ms; posted events waited at most %.1f ms, 99%% of them under %.1f ms\n",
                    r + 1, round.firstMsPerChange, kSample, round.lastMsPerChange, kSample, round.replayMs,
                    round.bareMs, round.worstWaitMs, round.p99WaitMs);
    }

    const bench::Comparison queueing = ofRounds(rounds, &WeekRound::lastMsPerChange, &WeekRound::firstMsPerChange);
    bench::reportGoal("queueing 2,000 changes linear: last 200 <= 1.25x the first",
                      QByteArray::number(queueing.ours, 'f', 2) + " vs " +
                          QByteArray::number(queueing.reference, 'f', 2) + " ms a change",
                      queueing, 1.25);
    const bench::Comparison replay = ofRounds(rounds, &WeekRound::replayMs, &WeekRound::bareMs);
    bench::reportGoal("replay of 2,000 changes <= 1.10x bare POSTs",
                      QByteArray::number(replay.ours, 'f', 0) + " vs " + QByteArray::number(replay.reference, 'f', 0) +
                          " ms",
                      replay, 1.10);
    // Against the bound itself: a ratio of 1 is a wait of 100 ms.
    QList<double> worst, bound;
    for (const WeekRound &round : rounds) {
        worst.append(round.worstWaitMs);
        bound.append(100);
    }
    bench::Comparison answer = bench::compare(worst, bound);
    answer.ours = *std::max_element(worst.begin(), worst.end());
    answer.ratio = answer.ours / 100;
    bench::reportGoal("input answered within 100 ms during that replay",
                      "longest wait " + QByteArray::number(answer.ours, 'f', 1) + " ms", answer, 1.0);
    return 0;
}

int main(int argc, char *argv[])
{
    // A window's GUI thread: the session and its views run on one.
    QGuiApplication application(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench-XXXXXX") : QString();
    if (const int failed = benchReplay(base))
        return failed;
    return benchWeek(base);
}
