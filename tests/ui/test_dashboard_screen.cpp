// The dashboard frame as a real view: sidebar or bottom bar by the window's width.
#include "support/qml_harness.h"
#include "support/session_fixture.h"

#include <QtTest/QtTest>

class DashboardScreenTest : public QObject {
    Q_OBJECT

private slots:
    void sidebarFromEightHundredForty_data();
    void sidebarFromEightHundredForty();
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

QTEST_MAIN(DashboardScreenTest)
#include "test_dashboard_screen.moc"
