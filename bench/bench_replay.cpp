// Changes queued while the server is unreachable and replayed by SyncApi::syncPending against
// the loopback fake server, against as many bare sequential QNetworkAccessManager POSTs of the
// same bodies to the same server. Rounds of 200 changes alternate which side goes first; both
// sides are warmed alike (one request each on an open connection) before the first round.
//
//   bench_replay [folder]     (the database goes in folder, default the temporary folder)
#include "child_runs.h"
#include "services/api_client.h"
#include "services/offline_store.h"
#include "services/pupils_api.h"
#include "services/secure_token_store.h"
#include "services/sync_api.h"
#include "support/fake_server.h"
#include "support/memory_protected_storage.h"
#include "support/wait_for.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <cstdio>
#include <memory>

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

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);

    FakeServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the fake server could not listen on 127.0.0.1\n");
        return 1;
    }
    server.routeJson("POST", kPath, 201, Json{{"data", {{"id", 1}}}, {"meta", Json::object()}});

    QTemporaryDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench-XXXXXX") : QString());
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
    bench::reportGoal("replay <= 1.5x bare POSTs",
                      QByteArray::number(c.ours, 'f', 1) + " vs " + QByteArray::number(c.reference, 'f', 1) +
                          " ms per " + QByteArray::number(kChanges),
                      c, 1.5);
    return 0;
}
