// The dashboard frame as a real view: sidebar or bottom bar by the window's width.
#include "support/qml_harness.h"
#include "support/session_fixture.h"

#include "support/wait_for.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

class DashboardScreenTest : public QObject {
    Q_OBJECT

private slots:
    void sidebarFromEightHundredForty_data();
    void sidebarFromEightHundredForty();
    void syncStatesFollowTheConnectionAndTheQueue();
    void failedWebHandoffShowsItsSnackBar();
};

void DashboardScreenTest::sidebarFromEightHundredForty_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sidebar");
    QTest::newRow("839") << 839 << false;
    QTest::newRow("840") << 840 << true;
}

void DashboardScreenTest::sidebarFromEightHundredForty()
{
    QFETCH(int, width);
    QFETCH(bool, sidebar);
    SessionFixture s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_ENSEIGNANT")});
    QmlHarness harness(QSize(width, 800));
    QQuickItem *screen = harness.createScreen(QStringLiteral("DashboardScreen"),
                                              {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
    QVERIFY(screen);
    QVERIFY(harness.waitForFrame());
    QQuickItem *side = harness.find(QStringLiteral("desktopSidebar"));
    QQuickItem *bar = harness.find(QStringLiteral("bottomBar"));
    QVERIFY(side && bar);
    QCOMPARE(side->isVisible(), sidebar);
    QCOMPARE(bar->isVisible(), !sidebar);
    QCOMPARE(harness.find(QStringLiteral("dashboardTitle"))->property("text").toString(),
             QStringLiteral("Tableau de bord"));
    QmlHarness::verifyNoWarnings();
}

namespace {

QQuickItem *dashboardFor(QmlHarness &harness, SessionFixture &s)
{
    QQuickItem *screen = harness.createScreen(QStringLiteral("DashboardScreen"),
                                              {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
    if (screen)
        harness.waitForFrame();
    return screen;
}

QString sidebarSyncLabel(QmlHarness &harness)
{
    return harness.find(QStringLiteral("sidebarSync"))->property("label").toString();
}

QString syncIcon(QmlHarness &harness)
{
    return harness.find(QStringLiteral("syncButtonIcon"))->property("name").toString();
}

} // namespace

void DashboardScreenTest::syncStatesFollowTheConnectionAndTheQueue()
{
    SessionFixture s;
    QmlHarness harness(QSize(1280, 800));
    QVERIFY(dashboardFor(harness, s));
    QCOMPARE(sidebarSyncLabel(harness), QStringLiteral("Données synchronisées"));
    QCOMPARE(syncIcon(harness), QStringLiteral("refresh"));

    // A message written without a connection waits in the queue; the next refresh finds the
    // server unreachable and shows the cached dashboard. (The replay itself is tested with the
    // session controller.)
    s.fixture.server.goOffline();
    QVERIFY(test::waitFor(s.session.api().sendMessage(QStringLiteral("Réunion demain"), 12, std::nullopt)));
    test::waitFor(s.session.refreshDashboard());
    QCOMPARE(s.session.pendingOperations(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(sidebarSyncLabel(harness), QStringLiteral("Mode hors ligne"), 2000);
    QCOMPARE(syncIcon(harness), QStringLiteral("cloud_off"));
    QVERIFY(harness.find(QStringLiteral("sidebarSync"))->property("highlighted").toBool());

    QmlHarness::verifyNoWarnings();
}

void DashboardScreenTest::failedWebHandoffShowsItsSnackBar()
{
    SessionFixture s;
    s.fixture.server.answer("/api/auth/web-handoff",
                            FakeReply::json(503, Json{{"error", {{"code", "unavailable"}, {"message", "Maintenance"}}}}));
    QmlHarness harness(QSize(1280, 800));
    QVERIFY(dashboardFor(harness, s));
    QVERIFY(harness.click(harness.find(QStringLiteral("sidebarWebPortal"))));
    QTRY_COMPARE_WITH_TIMEOUT(SnackBars::instance()->current(),
                              QStringLiteral("Impossible d’ouvrir le portail web. Vérifiez votre connexion."), 5000);
    QCOMPARE(s.fixture.server.countTo(QStringLiteral("/api/auth/web-handoff")), 1);
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(DashboardScreenTest)
#include "test_dashboard_screen.moc"
