/*
 * Builds the application's root QML item over a fake server, a temporary database folder and the
 * given protected storage. The constructor starts the server and installs a client factory. Each
 * call of that factory makes a fresh SqliteOfflineStore and keeps it in `store`.
 */
#include "support/root_fixture.h"

#include "app/quillmar_app_state.h"
#include "services/api_client.h"

#include <QtCore/QDebug>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickWindow>

RootFixture::RootFixture(std::shared_ptr<ProtectedStorage> protectedStorage, QSize size)
    : storage(std::move(protectedStorage)), tokens(std::make_shared<SecureTokenStore>(storage)), harness(size)
{
    if (!server.start())
        qFatal("the fake server could not listen on 127.0.0.1");
    // The lambda captures this, so the destructor clears the factory once the fixture is going.
    QuillmarAppState::setClientFactory([this] {
        store = std::make_shared<SqliteOfflineStore>(databaseFolder);
        return std::make_unique<ApiClient>(ApiClientOptions{server.baseUrl(), tokens, store, std::chrono::seconds(5)});
    });
}

RootFixture::~RootFixture()
{
    delete item.data();
    QuillmarAppState::setClientFactory({});
}

bool RootFixture::create()
{
    QQmlComponent component(harness.engine());
    component.setData("import Quillmar\nQuillmarApp { anchors.fill: parent }\n", QUrl());
    item = qobject_cast<QQuickItem *>(component.create());
    if (!item) {
        qWarning().noquote() << component.errorString();
        return false;
    }
    // The harness's own scene is hidden and disabled so that its navigator and hosts do not sit
    // over the root or take its input.
    harness.scene()->setVisible(false);
    harness.scene()->setEnabled(false);
    item->setParentItem(harness.window()->contentItem());
    return true;
}

QuillmarAppState *RootFixture::state() const
{
    // Dereferences `item`, so a successful create() must come first.
    return item->property("appState").value<QuillmarAppState *>();
}
