// What the dashboard and the start-up screen say about the changes kept on this device, against a
// loopback server: the count follows the queue, a server answer ends the offline state, conflicts
// stay named, and a long replay shows how far it has got.
#include "app/quillmar_app_state.h"
#include "controllers/session_controller.h"
#include "services/api_client.h"
#include "services/offline_store.h"
#include "services/pupils_api.h"
#include "services/secure_token_store.h"
#include "services/sync_api.h"
#include "support/qml_harness.h"
#include "support/root_fixture.h"
#include "support/session_fixture.h"
#include "support/wait_for.h"

#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <memory>

namespace {

const Json kSent = Json{{"id", 1}};

// The signed-in dashboard of SessionFixture in a wide window, where the sidebar and the status
// card show the sync state.
struct Dashboard {
    Dashboard()
    {
        server().answer("/api/messages", FakeReply::ok(kSent));
        screen = harness.createScreen(QStringLiteral("DashboardScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        harness.waitForFrame();
    }

    FakeServer &server() { return s.fixture.server; }
    ApiClient &api() { return s.session.api(); }
    QString text(const char *name, const char *property = "text") const
    {
        QQuickItem *item = harness.find(QLatin1String(name));
        return item ? item->property(property).toString() : QStringLiteral("<missing %1>").arg(QLatin1String(name));
    }
    QString sidebarLabel() const { return text("sidebarSync", "label"); }
    QString statusText() const { return text("desktopStatusText"); }
    bool bannerShown() const
    {
        QQuickItem *banner = harness.find(QStringLiteral("syncBanner"));
        return banner && banner->isVisible();
    }
    QString bannerText() const { return text("syncBannerText"); }

    void queueMessages(int count)
    {
        for (int i = 0; i < count; ++i)
            test::waitFor(api().pupils().sendMessage(QStringLiteral("Réunion %1").arg(i), 12, std::nullopt));
    }

    SessionFixture s;
    QmlHarness harness{QSize(1280, 800)};
    QQuickItem *screen = nullptr;
};

OfflineMutation queuedMessage(int index)
{
    OfflineMutation mutation;
    mutation.id = QStringLiteral("op-%1").arg(index);
    mutation.method = QStringLiteral("POST");
    mutation.path = QStringLiteral("/api/messages");
    mutation.body = Json{{"content", "Réunion"}, {"recipient_id", 12}};
    mutation.createdAt = QDateTime::currentDateTime().addSecs(index - 10);
    mutation.idempotencyKey = mutation.id;
    return mutation;
}

Json userData()
{
    return Json{{"id", 7},
                {"identifier", "awa@ecole.test"},
                {"first_name", "Awa"},
                {"roles", {"ROLE_ADMIN"}},
                {"establishment", {{"id", 5}, {"name", "École"}}},
                {"establishments", {{{"id", 5}, {"name", "École"}}}}};
}

// The application's root over its own server and storage, as the module's entry builds it.
struct Root : RootFixture {
    Root() : RootFixture(std::make_shared<MemoryProtectedStorage>(), QSize(1280, 800)) {}
};

} // namespace

class SyncIndicatorsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QmlHarness::verifyNoWarnings(); }

    void pendingCountFollowsTheQueue();
    void serverAnswerEndsTheOfflineState();
    void conflictStaysNamedAfterARefresh();
    void replayFromTheSyncButtonShowsItsProgress();
    void startupReplayShowsProgressThenReloadsTheDashboard();
};

void SyncIndicatorsTest::pendingCountFollowsTheQueue()
{
    Dashboard d;
    QVERIFY(d.screen);
    QCOMPARE(d.statusText(), QStringLiteral("Synchronisé"));

    // Queued by a screen, without a replay or a refresh of the session.
    d.server().goOffline();
    d.queueMessages(1);
    QTRY_COMPARE_WITH_TIMEOUT(d.s.session.pendingOperations(), 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(d.sidebarLabel(), QStringLiteral("1 opération(s) à synchroniser"), 2000);
    QCOMPARE(d.statusText(), QStringLiteral("1 opération(s) en attente"));
    QVERIFY(d.bannerShown());
    QCOMPARE(d.bannerText(), QStringLiteral("1 modification(s) en attente."));
    d.queueMessages(1);
    QTRY_COMPARE_WITH_TIMEOUT(d.sidebarLabel(), QStringLiteral("2 opération(s) à synchroniser"), 2000);
}

void SyncIndicatorsTest::serverAnswerEndsTheOfflineState()
{
    Dashboard d;
    QVERIFY(d.screen);
    d.server().goOffline();
    test::waitFor(d.s.session.refreshDashboard()); // the cached dashboard
    QVERIFY(d.s.session.offline());
    d.queueMessages(1);
    QTRY_COMPARE_WITH_TIMEOUT(d.sidebarLabel(), QStringLiteral("Mode hors ligne · 1 opération(s) à synchroniser"),
                              2000);

    // Back online, the replay from the sidebar is the only request: its answer is enough.
    QVERIFY(d.server().goOnline());
    QVERIFY(d.harness.click(d.harness.find(QStringLiteral("sidebarSync"))));
    QTRY_COMPARE_WITH_TIMEOUT(d.server().countTo(QStringLiteral("/api/messages")), 1, 3000);
    QTRY_COMPARE_WITH_TIMEOUT(d.sidebarLabel(), QStringLiteral("Données synchronisées"), 3000);
    QVERIFY(!d.s.session.offline());
    QCOMPARE(d.statusText(), QStringLiteral("Synchronisé"));
    QCOMPARE(d.server().countTo(QStringLiteral("/api/dashboard")), 1); // the restore's only
}

void SyncIndicatorsTest::conflictStaysNamedAfterARefresh()
{
    Dashboard d;
    QVERIFY(d.screen);
    d.server().goOffline();
    test::waitFor(d.api().sync().createRegistration(2, QStringLiteral("CM2"), 4, QStringLiteral("Awa Kone"),
                                                    QStringLiteral("inscription")));
    QVERIFY(d.server().goOnline());
    d.server().answer("/api/registrations",
                      FakeReply::json(409, Json{{"error",
                                                 {{"code", "registration_conflict"},
                                                  {"message", "Cet élève a déjà une inscription active."}}}}));
    test::waitFor(d.s.session.syncOfflineChanges());
    QCOMPARE(d.s.session.conflictCount(), 1);
    QCOMPARE(d.s.session.pendingOperations(), 0);

    // A refresh replays nothing and the conflict is still to be decided: the home keeps saying so.
    test::waitFor(d.s.session.refreshDashboard());
    QTRY_VERIFY_WITH_TIMEOUT(d.bannerShown(), 2000);
    QCOMPARE(d.bannerText(), QStringLiteral("1 modification(s) a verifier."));
    QCOMPARE(d.s.session.conflictCount(), 1);
}

void SyncIndicatorsTest::replayFromTheSyncButtonShowsItsProgress()
{
    Dashboard d;
    QVERIFY(d.screen);
    d.server().goOffline();
    d.queueMessages(3);
    QVERIFY(d.server().goOnline());
    d.server().delay(QStringLiteral("/api/messages"), 500);

    QVERIFY(d.harness.click(d.harness.find(QStringLiteral("sidebarSync"))));
    QTRY_COMPARE_WITH_TIMEOUT(d.sidebarLabel(), QStringLiteral("Synchronisation : 1 / 3"), 3000);
    // The home's banner says it too once the replay has lasted more than a moment.
    QTRY_COMPARE_WITH_TIMEOUT(d.bannerText(), QStringLiteral("Synchronisation : 2 / 3"), 3000);
    QTRY_COMPARE_WITH_TIMEOUT(d.sidebarLabel(), QStringLiteral("Données synchronisées"), 5000);
    QCOMPARE(d.server().countTo(QStringLiteral("/api/messages")), 3);
    QCOMPARE(d.s.session.syncProgressText(), QString());
}

void SyncIndicatorsTest::startupReplayShowsProgressThenReloadsTheDashboard()
{
    int posted = 0;
    Root r;
    test::waitFor(r.tokens->saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
    {
        // Three changes queued in an earlier run of the application.
        SqliteOfflineStore earlier(r.folder.path());
        for (int i = 1; i <= 3; ++i)
            test::waitFor(earlier.enqueue(queuedMessage(i)));
    }
    r.server.answer("/api/me", FakeReply::ok(Json{{"user", userData()}}));
    r.server.answer("/api/devices", FakeReply::ok(Json::object()));
    r.server.route("POST", QStringLiteral("/api/messages"), [&posted](const RecordedRequest &) {
        ++posted;
        FakeReply reply = FakeReply::ok(kSent);
        reply.delayMs = 500;
        return reply;
    });
    // The server counts what it received: each change adds one pupil.
    r.server.route("GET", QStringLiteral("/api/dashboard"), [&posted](const RecordedRequest &) {
        return FakeReply::ok(Json{{"metrics", {{"students", 41 + posted}}}});
    });

    QVERIFY(r.create());
    const auto progress = [&r] {
        QQuickItem *text = r.harness.find(QStringLiteral("startupProgressText"));
        return text && text->isVisible() ? text->property("text").toString() : QString();
    };
    QTRY_COMPARE_WITH_TIMEOUT(progress(), QStringLiteral("Synchronisation : 1 / 3"), 3000);
    QCOMPARE(r.state()->home(), QuillmarAppState::Home::Startup);

    QTRY_COMPARE_WITH_TIMEOUT(r.state()->home(), QuillmarAppState::Home::Dashboard, 5000);
    SessionController *session = r.state()->session();
    QCOMPARE(posted, 3);
    QCOMPARE(session->dashboard()->metric(QStringLiteral("students")), std::optional<double>(44));
    QCOMPARE(session->pendingOperations(), 0);
}

QTEST_MAIN(SyncIndicatorsTest)
#include "test_sync_indicators.moc"
