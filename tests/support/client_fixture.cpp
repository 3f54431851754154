/*
 * Builds a client against a freshly started fake server, with a token store over in-memory
 * protected storage and an SQLite offline store in a temporary folder; signIn seeds the tokens
 * through that store.
 */
#include "support/client_fixture.h"

#include <QtTest/QTest>

#include "support/wait_for.h"

ClientFixture::ClientFixture(std::chrono::milliseconds timeout)
{
    if (!server.start())
        qFatal("the fake server could not listen on 127.0.0.1");
    store = std::make_shared<SqliteOfflineStore>(folder.path());
    client = std::make_unique<ApiClient>(ApiClientOptions{server.baseUrl(), tokens, store, timeout});
}

void ClientFixture::signIn(const QString &access, const QString &refresh, std::optional<qint64> establishment)
{
    test::waitFor(tokens->saveTokens(access, refresh));
    if (establishment)
        test::waitFor(tokens->saveActiveEstablishmentId(*establishment));
}
