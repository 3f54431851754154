// 1,000 changes queued while the server is unreachable and replayed by ApiClient::syncPending
// against the loopback fake server, against 1,000 bare sequential QNetworkAccessManager POSTs of
// the same bodies to the same server. Prints both times and their ratio; the phases of the
// replay (outbox read, sends, outbox rewrite) are timed apart to show where the time goes.
#include "services/api_client.h"
#include "services/offline_store.h"
#include "services/secure_token_store.h"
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

constexpr int kChanges = 1000;
const QString kPath = QStringLiteral("/api/notes");

Json bodyOf(int i)
{
    return Json{{"student_id", 100 + i % 30}, {"subject_id", 1 + i % 6}, {"score", 10 + i % 10},
                {"evaluation_date", "2026-03-02"}, {"period", "Trimestre 2"}, {"comment", "Bon travail"}};
}

double millis(const QElapsedTimer &clock)
{
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

QCoro::Task<double> timeBare(QNetworkAccessManager &network, QUrl url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Content-Type", "application/json");
    request.setRawHeader("Authorization", "Bearer bench-token");
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kChanges; ++i) {
        const QByteArray body = json::dump(bodyOf(i));
        std::unique_ptr<QNetworkReply> reply(network.post(request, body));
        co_await qCoro(reply.get()).waitForFinished();
        reply->readAll();
    }
    co_return millis(clock);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);

    FakeServer server;
    if (!server.start()) {
        std::fprintf(stderr, "the fake server could not listen on 127.0.0.1\n");
        return 1;
    }
    server.routeJson("POST", kPath, 201, Json{{"data", {{"id", 1}}}, {"meta", Json::object()}});

    QTemporaryDir folder;
    auto tokens = std::make_shared<SecureTokenStore>(std::make_shared<MemoryProtectedStorage>());
    auto store = std::make_shared<SqliteOfflineStore>(folder.path());
    ApiClient client(ApiClientOptions{server.baseUrl(), tokens, store, std::chrono::seconds(5)});
    test::waitFor(tokens->saveTokens(QStringLiteral("bench-token"), QStringLiteral("bench-refresh")));
    test::waitFor(tokens->saveActiveEstablishmentId(1));

    server.goOffline();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kChanges; ++i) {
        if (!test::waitFor(client.createModuleRecord(kPath, bodyOf(i)))) {
            std::fprintf(stderr, "change %d was not queued\n", i);
            return 1;
        }
    }
    const double enqueueMs = millis(clock);
    if (!server.goOnline()) {
        std::fprintf(stderr, "the fake server could not listen again\n");
        return 1;
    }
    // One request first, so that neither side pays for the first connection.
    test::waitFor(client.createModuleRecord(kPath, bodyOf(0)));
    server.clearRequests();

    clock.restart();
    const QList<OfflineMutation> outbox = test::waitFor(store->readOutbox());
    const double readMs = millis(clock);

    clock.restart();
    const OfflineSyncResult result = test::waitFor(client.syncPending());
    const double replayMs = millis(clock);
    if (result.synced != kChanges || result.pending != 0 || server.countTo(kPath) != kChanges) {
        std::fprintf(stderr, "replay incomplete: %d synced, %d pending, %d received\n", result.synced, result.pending,
                     server.countTo(kPath));
        return 1;
    }

    // The rewrite alone, of an outbox as large as the one the run started with.
    clock.restart();
    test::waitFor(store->writeOutbox(outbox));
    const double rewriteMs = millis(clock);
    test::waitFor(store->writeOutbox({}));

    QNetworkAccessManager network;
    const QUrl url(server.baseUrl() + kPath);
    test::waitFor(timeBare(network, url)); // warm-up run of the same size
    const double bareMs = test::waitFor(timeBare(network, url));

    std::printf("queued %d changes offline:      %9.1f ms (%.1f us each)\n", kChanges, enqueueMs, enqueueMs * 1000 / kChanges);
    std::printf("replay by syncPending:          %9.1f ms (%.1f us each)\n", replayMs, replayMs * 1000 / kChanges);
    std::printf("  of which, measured apart: outbox read %.1f ms, outbox rewrite of %d entries %.1f ms\n", readMs,
                static_cast<int>(outbox.size()), rewriteMs);
    std::printf("bare sequential POSTs:          %9.1f ms (%.1f us each)\n", bareMs, bareMs * 1000 / kChanges);
    std::printf("ratio replay / bare:            %9.2f (goal <= 1.50)\n", replayMs / bareMs);
    return 0;
}
