// One signed-in GET through ApiClient against the loopback fake server, against a bare
// QNetworkAccessManager GET of the same path on the same server. Prints the mean of each and
// their ratio.
#include "services/api_client.h"
#include "services/offline_store.h"
#include "services/secure_token_store.h"
#include "support/api_client_test_access.h"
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


namespace {

constexpr int kWarmUp = 50;
constexpr int kRounds = 1000;

QCoro::Task<double> timeClient(ApiClient &client)
{
    for (int i = 0; i < kWarmUp; ++i)
        co_await ApiClientTestAccess::send(client, QStringLiteral("GET"), QStringLiteral("/api/dashboard"));
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRounds; ++i)
        co_await ApiClientTestAccess::send(client, QStringLiteral("GET"), QStringLiteral("/api/dashboard"));
    co_return static_cast<double>(clock.nsecsElapsed()) / kRounds / 1000.0;
}

QCoro::Task<double> timeBare(QNetworkAccessManager &network, QUrl url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer bench-token");
    for (int i = 0; i < kWarmUp; ++i) {
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        co_await qCoro(reply.get()).waitForFinished();
        reply->readAll();
    }
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kRounds; ++i) {
        std::unique_ptr<QNetworkReply> reply(network.get(request));
        co_await qCoro(reply.get()).waitForFinished();
        reply->readAll();
    }
    co_return static_cast<double>(clock.nsecsElapsed()) / kRounds / 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    FakeServer server;
    if (!server.start())
        return 1;
    Json metrics = Json::array();
    for (int i = 0; i < 8; ++i)
        metrics.push_back({{"key", "metric_" + std::to_string(i)}, {"value", i * 10}});
    server.answer(QStringLiteral("/api/dashboard"), FakeReply::ok({{"metrics", metrics}}));

    QTemporaryDir folder;
    auto tokens = std::make_shared<SecureTokenStore>(std::make_shared<MemoryProtectedStorage>());
    test::waitFor(tokens->saveTokens(QStringLiteral("bench-token"), QStringLiteral("bench-refresh")));
    test::waitFor(tokens->saveActiveEstablishmentId(1));
    ApiClient client(ApiClientOptions{server.baseUrl(), tokens, std::make_shared<SqliteOfflineStore>(folder.path()),
                                      ApiClient::kRequestTimeout});
    QNetworkAccessManager network;

    const double bare = test::waitFor(timeBare(network, QUrl(server.baseUrl() + QStringLiteral("/api/dashboard"))));
    const double piped = test::waitFor(timeClient(client));
    std::printf("signed-in GET, %d rounds: bare QNetworkAccessManager %.1f us, ApiClient %.1f us, ratio %.2fx\n",
                kRounds, bare, piped, piped / bare);
    return 0;
}
