// One signed-in GET through ApiClient against the loopback fake server, against a bare
// QNetworkAccessManager GET of the same path on the same server, in alternating rounds.
//
// The client runs as shipped: its tokens in the encrypted protected storage (with the platform's
// key vault: run it under a Secret Service, as bench/run does) and its answer cache in SQLite on
// disk, in the folder given as first argument (default: the system's temporary folder). Every
// answer differs from the one before, so that each cache write really changes pages. A round of
// the client ends only once the database worker has written and synced every row of that round:
// the rows written behind the answers are counted, not left for later.
//
//   bench_api_client [folder]
#include "child_runs.h"
#include "services/api_client.h"
#include "services/encrypted_file_storage.h"
#include "services/local_database.h"
#include "services/offline_store.h"
#include "services/platform/linux/secret_service_key_vault.h"
#include "services/secure_token_store.h"
#include "support/api_client_test_access.h"
#include "support/fake_server.h"
#include "support/wait_for.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>

#include <qcoro/qcoronetworkreply.h>

#include <cstdio>
#include <stdexcept>

namespace {

constexpr int kWarmUp = 100;
constexpr int kRounds = 21;
constexpr int kPerRound = 100;
const QString kPath = QStringLiteral("/api/dashboard");

// Microseconds per GET over one round.
QCoro::Task<double> clientRound(ApiClient &client, SqliteOfflineStore &store, int count)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i)
        co_await ApiClientTestAccess::send(client, QStringLiteral("GET"), kPath);
    // A read of the store queues the rows still waiting and comes back behind them: done when
    // every row of the round is on disk, synced.
    const std::optional<Json> last = co_await store.readCache(kPath);
    if (!last)
        throw std::runtime_error("the round left no cache row");
    co_return double(clock.nsecsElapsed()) / count / 1000.0;
}

QCoro::Task<double> bareRound(QNetworkAccessManager &network, QNetworkRequest request, int count)
{
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        co_await qCoro(reply.get()).waitForFinished();
        reply->readAll();
    }
    co_return double(clock.nsecsElapsed()) / count / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeServer server;
    if (!server.start())
        return 1;
    int served = 0;
    server.route("GET", kPath, [&served](const RecordedRequest &) {
        ++served;
        Json metrics = Json::array();
        for (int i = 0; i < 8; ++i)
            metrics.push_back({{"key", "metric_" + std::to_string(i)}, {"value", served * 10 + i}});
        return FakeReply::json(200, {{"data", {{"metrics", metrics}}}, {"meta", {{"revision", served}}}});
    });

    QTemporaryDir folder(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench-XXXXXX") : QString());
    if (!folder.isValid()) {
        std::fprintf(stderr, "no folder for the database and the protected storage\n");
        return 1;
    }
    const QString storageFolder = folder.path() + QStringLiteral("/protected");
    auto storage =
        std::make_shared<EncryptedFileStorage>(storageFolder, std::make_shared<SecretServiceKeyVault>(storageFolder));
    auto tokens = std::make_shared<SecureTokenStore>(storage);
    try {
        test::waitFor(tokens->saveTokens(QStringLiteral("bench-token"), QStringLiteral("bench-refresh")));
        test::waitFor(tokens->saveActiveEstablishmentId(1));
    } catch (const std::exception &error) {
        std::fprintf(stderr, "the protected storage is unusable (no Secret Service?): %s\n", error.what());
        return 1;
    }
    auto store = std::make_shared<SqliteOfflineStore>(folder.path());
    ApiClient client(ApiClientOptions{server.baseUrl(), tokens, store, ApiClient::kRequestTimeout});

    QNetworkAccessManager network;
    QNetworkRequest request(QUrl(server.baseUrl() + kPath));
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer bench-token");

    // Both sides warmed alike: connections open, statements prepared, the key loaded.
    test::waitFor(bareRound(network, request, kWarmUp));
    test::waitFor(clientRound(client, *store, kWarmUp));

    QList<double> bare, piped;
    for (int round = 0; round < kRounds; ++round) {
        // Each side goes first in every other round, so that neither always follows the other.
        if (round % 2 == 0) {
            bare.append(test::waitFor(bareRound(network, request, kPerRound)));
            piped.append(test::waitFor(clientRound(client, *store, kPerRound)));
        } else {
            piped.append(test::waitFor(clientRound(client, *store, kPerRound)));
            bare.append(test::waitFor(bareRound(network, request, kPerRound)));
        }
    }
    const std::optional<Json> cached = test::waitFor(store->readCache(kPath));
    if (!cached || (*cached)["meta"]["revision"].get<int>() != served) {
        std::fprintf(stderr, "the cache does not hold the last answer\n");
        return 1;
    }

    const bench::Comparison c = bench::compare(piped, bare);
    std::printf("signed-in GET, %d rounds of %d (medians): bare QNetworkAccessManager %.1f us, ApiClient %.1f us, "
                "ratio %.2fx, per-round ratios %.2f-%.2f (quartiles)\n",
                kRounds, kPerRound, c.reference, c.ours, c.ratio, c.spreadLow, c.spreadHigh);
    bench::reportGoal("signed-in GET <= 1.10x a bare GET",
                      QByteArray::number(c.ours, 'f', 0) + " vs " + QByteArray::number(c.reference, 'f', 0) + " us", c,
                      1.10);
    return 0;
}
