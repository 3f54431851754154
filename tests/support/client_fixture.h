#pragma once

#include "services/api_client.h"
#include "services/offline_store.h"
#include "services/secure_token_store.h"
#include "support/fake_server.h"
#include "support/memory_protected_storage.h"

#include <QtCore/QTemporaryDir>

#include <chrono>
#include <memory>

// A signed-in client against a fresh fake server, with its own token store and database folder.
struct ClientFixture {
    explicit ClientFixture(std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // Stores a sign-in: tokens and, when given, the active establishment.
    void signIn(const QString &access = QStringLiteral("access-1"),
                const QString &refresh = QStringLiteral("refresh-1"),
                std::optional<qint64> establishment = std::nullopt);

    QTemporaryDir folder;
    FakeServer server;
    std::shared_ptr<MemoryProtectedStorage> storage = std::make_shared<MemoryProtectedStorage>();
    std::shared_ptr<SecureTokenStore> tokens = std::make_shared<SecureTokenStore>(storage);
    std::shared_ptr<SqliteOfflineStore> store;
    std::unique_ptr<ApiClient> client;
};
