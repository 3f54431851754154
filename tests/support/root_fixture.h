#pragma once

#include "services/offline_store.h"
#include "services/protected_storage.h"
#include "services/secure_token_store.h"
#include "support/fake_server.h"
#include "support/memory_protected_storage.h"
#include "support/qml_harness.h"

#include <QtCore/QPointer>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickItem>

#include <memory>

class QuillmarAppState;

// The application's root built the way the module's entry builds it, over its own loopback
// server, database folder and protected storage. The root's client is made when the root asks for
// it, so a test may move `databaseFolder` before `create()`.
struct RootFixture {
    explicit RootFixture(std::shared_ptr<ProtectedStorage> storage = std::make_shared<MemoryProtectedStorage>(),
                         QSize size = QSize(1280, 720));
    ~RootFixture();
    RootFixture(const RootFixture &) = delete;
    RootFixture &operator=(const RootFixture &) = delete;

    // Creates the root in the harness's window, in place of the harness's own scene (the root
    // brings its own navigator, snack bar and dialog hosts).
    bool create();
    QuillmarAppState *state() const;

    QTemporaryDir folder;
    QString databaseFolder = folder.path(); // where the root's client keeps its database
    FakeServer server;
    std::shared_ptr<ProtectedStorage> storage;
    std::shared_ptr<SecureTokenStore> tokens;
    std::shared_ptr<SqliteOfflineStore> store; // the root client's, once it is made
    QmlHarness harness;
    QPointer<QQuickItem> item;
};
