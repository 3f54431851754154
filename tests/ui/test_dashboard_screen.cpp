// The dashboard frame as a real view: sidebar or bottom bar by the window's width.
#include "models/row_list_model.h"
#include "support/dashboard_view.h"
#include "support/fake_api.h"
#include "support/fake_local_notification_service.h"
#include "support/fake_push_messaging_client.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"

#include "services/pupils_api.h"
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
    void establishmentSwitchRenewsTheOpenTabsAndTheGreeting();
    void switchReadBackFailureStillRenewsTheTabs();
    void accountMenuStaysInsideTheWindow();
    void quickActionLabelIsNotCut_data();
    void quickActionLabelIsNotCut();
};

void DashboardScreenTest::sidebarFromEightHundredForty_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("sidebar");
    // The two rows check the breakpoint from both sides: 839 gives the bottom bar and 840 the
    // sidebar.
    QTest::newRow("839") << 839 << false;
    QTest::newRow("840") << 840 << true;
}

void DashboardScreenTest::sidebarFromEightHundredForty()
{
    QFETCH(int, width);
    QFETCH(bool, sidebar);
    // Signed in with the ROLE_ENSEIGNANT role; the title is still "Tableau de bord" for it.
    SessionFixture s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_ENSEIGNANT")});
    QmlHarness harness(QSize(width, 800));
    QQuickItem *screen = harness.createScreen(QStringLiteral("DashboardScreen"),
                                              {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
    QVERIFY(screen);
    QVERIFY(harness.waitForFrame());
    QQuickItem *side = harness.find(QStringLiteral("desktopSidebar"));
    QQuickItem *bar = harness.find(QStringLiteral("bottomBar"));
    // Both items exist at either width and only their visibility switches, so both must be found
    // before the comparisons.
    QVERIFY(side && bar);
    QCOMPARE(side->isVisible(), sidebar);
    QCOMPARE(bar->isVisible(), !sidebar);
    QCOMPARE(harness.find(QStringLiteral("dashboardTitle"))->property("text").toString(),
             QStringLiteral("Tableau de bord"));
    QmlHarness::verifyNoWarnings();
}

namespace {

QString sidebarSyncLabel(QmlHarness &harness)
{
    // Dereferences the found item without a check, so it needs a window wide enough for the
    // sidebar (840 or more); the tests use 1280.
    return harness.find(QStringLiteral("sidebarSync"))->property("label").toString();
}

QString syncIcon(QmlHarness &harness)
{
    // Also dereferences directly, so the sync button icon must exist in the current layout.
    return harness.find(QStringLiteral("syncButtonIcon"))->property("name").toString();
}

} // namespace

void DashboardScreenTest::syncStatesFollowTheConnectionAndTheQueue()
{
    SessionFixture s;
    QmlHarness harness(QSize(1280, 800));
    QVERIFY(dashboardFor(harness, s));
    // Online with nothing queued, the sidebar reports synced data and the button shows the refresh
    // icon.
    QCOMPARE(sidebarSyncLabel(harness), QStringLiteral("Données synchronisées"));
    QCOMPARE(syncIcon(harness), QStringLiteral("refresh"));

    // A message written without a connection waits in the queue; the next refresh finds the
    // server unreachable and shows the cached dashboard. (The replay itself is tested with the
    // session controller.)
    s.fixture.server.goOffline();
    // After goOffline, sending the message to recipient 12 with no subject must come back with
    // queued set rather than failing.
    QVERIFY(
        test::waitFor(s.session.api().pupils().sendMessage(QStringLiteral("Réunion demain"), 12, std::nullopt)).queued);
    test::waitFor(s.session.refreshDashboard());
    // The refresh fails offline, but the queued message is still counted as one pending operation.
    QCOMPARE(s.session.pendingOperations(), 1);
    // Offline, what waits is still counted.
    QTRY_COMPARE_WITH_TIMEOUT(sidebarSyncLabel(harness),
                              QStringLiteral("Mode hors ligne · 1 opération(s) à synchroniser"), 2000);
    QCOMPARE(syncIcon(harness), QStringLiteral("cloud_off"));
    // Offline with work waiting, the sidebar sync entry is highlighted.
    QVERIFY(harness.find(QStringLiteral("sidebarSync"))->property("highlighted").toBool());

    QmlHarness::verifyNoWarnings();
}

void DashboardScreenTest::failedWebHandoffShowsItsSnackBar()
{
    SessionFixture s;
    // The web handoff endpoint answers 503 with an error body carrying a message.
    s.fixture.server.answer("/api/auth/web-handoff",
                            FakeReply::json(503,
                                            Json{{"error", {{"code", "unavailable"}, {"message", "Maintenance"}}}}));
    QmlHarness harness(QSize(1280, 800));
    QVERIFY(dashboardFor(harness, s));
    QVERIFY(harness.click(harness.find(QStringLiteral("sidebarWebPortal"))));
    // The snack bar shows a fixed connection message rather than the server's own "Maintenance"
    // text; the wait allows up to 5000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(harness.snackBars().current(),
                              QStringLiteral("Impossible d’ouvrir le portail web. Vérifiez votre connexion."), 5000);
    // Exactly one request was sent, so the failure is not retried.
    QCOMPARE(s.fixture.server.countTo(QStringLiteral("/api/auth/web-handoff")), 1);
    QmlHarness::verifyNoWarnings();
}

namespace {

// The matricule prefixes of the pupils that the "Élèves" tab lists ("PAL" or "STM" in the seeded
// data set); empty until the tab's screen has loaded.
QStringList listedSchools(QmlHarness &harness)
{
    // The tab host exposes its loaded page through "page"; every step tolerates null, so the
    // result is empty before the tab has loaded.
    auto *host = harness.find(QStringLiteral("dashboardTabPage1"));
    auto *page = host ? host->property("page").value<QQuickItem *>() : nullptr;
    auto *state = page ? page->findChild<QObject *>(QStringLiteral("studentsState")) : nullptr;
    // An empty list is also returned while the state is loading, so callers only see a result once
    // the rows have settled.
    if (!state || state->property("loading").toBool())
        return {};
    QStringList schools;
    const auto *rows = state->property("students").value<RowListModel *>();
    for (int row = 0; rows && row < rows->count(); ++row) {
        // The prefix is the text before the first hyphen, so a matricule such as "PAL-12" gives
        // "PAL".
        const QString prefix = rows->get(row).value(QStringLiteral("matricule")).toString().section(u'-', 0, 0);
        // Each prefix is kept once, in the order it first appears.
        if (!schools.contains(prefix))
            schools.append(prefix);
    }
    return schools;
}

} // namespace

void DashboardScreenTest::establishmentSwitchRenewsTheOpenTabsAndTheGreeting()
{
    // A real SessionController over FakeApi replaces SessionFixture here, so login and the
    // establishment switch go through the fake server's accounts and data.
    ClientFixture f;
    FakeApi api(f.server);
    // The push service runs on the Linux platform with fake messaging and local notification
    // clients.
    PushNotificationService push(PushPlatform::Linux, std::nullopt, std::make_shared<FakePushMessagingClient>(),
                                 std::make_shared<FakeLocalNotificationService>());
    SessionController session(*f.client, &push);
    const FakeAccount &director = api.accounts().first(); // the administrator of both schools
    QVERIFY(test::waitFor(session.login(director.email, director.password)));

    QmlHarness harness(QSize(1280, 800));
    QVERIFY(harness.createScreen(QStringLiteral("DashboardScreen"),
                                 {{QStringLiteral("session"), QVariant::fromValue(&session)}}));
    QVERIFY(harness.waitForFrame());
    QQuickItem *greeting = harness.find(QStringLiteral("homeGreeting"));
    QVERIFY(greeting);
    QCOMPARE(greeting->property("text").toString(), QStringLiteral("Bienvenue, Mireille Assi"));
    QVERIFY(harness.click(harness.find(QStringLiteral("sidebarItem1"))));
    // Opens tab 1 through the sidebar and waits up to 15 s for its pupil list to show only the
    // first school.
    QTRY_COMPARE_WITH_TIMEOUT(listedSchools(harness), QStringList{QStringLiteral("PAL")}, 15000);

    // The account reads back under another name in the other school, so the greeting can only
    // be right if it follows the user the session holds now.
    api.data()["users"][0]["first_name"] = "Mireille-Rose";
    QVERIFY(harness.click(harness.find(QStringLiteral("accountButton"))));
    QQuickItem *other = harness.find(QStringLiteral("accountEntry2"));
    QVERIFY(other);
    // Waits for the menu entry to be visible with a height above zero before clicking it.
    QTRY_VERIFY_WITH_TIMEOUT(other->isVisible() && other->height() > 0, 2000);
    QCOMPARE(other->property("text").toString(), QStringLiteral("Collège Saint-Michel"));
    QVERIFY(harness.click(other));

    // After the switch, the same tab reloads and lists only the other school's pupils.
    QTRY_COMPARE_WITH_TIMEOUT(listedSchools(harness), QStringList{QStringLiteral("STM")}, 15000);
    QCOMPARE(session.user()->establishment->name, QStringLiteral("Collège Saint-Michel"));
    // The greeting item found before the switch now reads the edited name, so it is updated in
    // place from the session's current user.
    QCOMPARE(greeting->property("text").toString(), QStringLiteral("Bienvenue, Mireille-Rose Assi"));
    QmlHarness::verifyNoWarnings();
}

void DashboardScreenTest::switchReadBackFailureStillRenewsTheTabs()
{
    ClientFixture f;
    FakeApi api(f.server);
    PushNotificationService push(PushPlatform::Linux, std::nullopt, std::make_shared<FakePushMessagingClient>(),
                                 std::make_shared<FakeLocalNotificationService>());
    SessionController session(*f.client, &push);
    const FakeAccount &director = api.accounts().first();
    QVERIFY(test::waitFor(session.login(director.email, director.password)));

    QmlHarness harness(QSize(1280, 800));
    QVERIFY(harness.createScreen(QStringLiteral("DashboardScreen"),
                                 {{QStringLiteral("session"), QVariant::fromValue(&session)}}));
    QVERIFY(harness.waitForFrame());
    QVERIFY(harness.click(harness.find(QStringLiteral("sidebarItem1"))));
    QTRY_COMPARE_WITH_TIMEOUT(listedSchools(harness), QStringList{QStringLiteral("PAL")}, 15000);

    // The server takes the switch, then the account cannot be read back: from now on every
    // request goes out under the other school, so no tab may keep acting on this one's pupils.
    f.server.answerNext(QStringLiteral("/api/me"),
                        FakeReply::json(500, Json{{"error", {{"code", "api_error"}, {"message", "Erreur serveur"}}}}));
    auto *frame = harness.find<QObject>(QStringLiteral("dashboardScreenState"));
    QVERIFY(frame);
    // Calls the frame state's chooseAccountEntry directly with "establishment:2" instead of going
    // through the menu.
    QMetaObject::invokeMethod(frame, "chooseAccountEntry", Q_ARG(QString, QStringLiteral("establishment:2")));
    // Waits until the session is no longer busy and holds an error message, meaning the read-back
    // failed.
    QTRY_VERIFY_WITH_TIMEOUT(!session.busy() && session.errorMessage(), 5000);
    // Even after that failure, the open tab is reloaded and lists only the other school's pupils.
    QTRY_COMPARE_WITH_TIMEOUT(listedSchools(harness), QStringList{QStringLiteral("STM")}, 15000);
    QmlHarness::verifyNoWarnings();
}

void DashboardScreenTest::accountMenuStaysInsideTheWindow()
{
    ClientFixture f;
    FakeApi api(f.server);
    PushNotificationService push(PushPlatform::Linux, std::nullopt, std::make_shared<FakePushMessagingClient>(),
                                 std::make_shared<FakeLocalNotificationService>());
    SessionController session(*f.client, &push);
    const FakeAccount &director = api.accounts().first(); // two establishments, long names
    QVERIFY(test::waitFor(session.login(director.email, director.password)));

    QmlHarness harness(QSize(1280, 800));
    QVERIFY(harness.createScreen(QStringLiteral("DashboardScreen"),
                                 {{QStringLiteral("session"), QVariant::fromValue(&session)}}));
    QVERIFY(harness.waitForFrame());
    QVERIFY(harness.click(harness.find(QStringLiteral("accountButton"))));
    QQuickItem *longest = harness.find(QStringLiteral("accountEntry1"));
    QVERIFY(longest);
    QTRY_VERIFY_WITH_TIMEOUT(longest->isVisible() && longest->height() > 0, 2000);
    QVERIFY(harness.waitForFrame());
    // Entry 1 holds the longest establishment name, the hardest case for the width checks below.
    QCOMPARE(longest->property("text").toString(), QStringLiteral("Complexe scolaire Les Palmiers"));

    auto *menu = harness.find<QObject>(QStringLiteral("accountMenu"));
    QVERIFY(menu);
    const qreal menuRight = menu->property("x").toReal() + menu->property("width").toReal();
    // The menu's right edge must not pass the 1280-wide window.
    QVERIFY(menuRight <= 1280);
    // Every text is drawn whole inside the menu, so inside the window: a name wider than the
    // menu would run past its edge.
    for (int i = 0; i < 6; ++i) {
        QQuickItem *entry = harness.find(QStringLiteral("accountEntry%1").arg(i));
        QVERIFY(entry);
        if (entry->property("divider").toBool())
            continue;
        auto *text = entry->findChild<QQuickItem *>(QStringLiteral("accountEntryText"));
        QVERIFY(text);
        // implicitWidth is the text's full natural width, not its laid-out width, so a name that
        // would be cut or elided still makes the check fail.
        const QRectF drawn = text->mapRectToScene(QRectF(0, 0, text->implicitWidth(), text->height()));
        const QRectF box = entry->mapRectToScene(QRectF(0, 0, entry->width(), entry->height()));
        // The failure message prints the entry's text, which shows which entry ran past the edge.
        QVERIFY2(drawn.left() >= box.left() && drawn.right() <= box.right() && box.right() <= 1280,
                 qPrintable(text->property("text").toString()));
    }
    QmlHarness::verifyNoWarnings();
}

void DashboardScreenTest::quickActionLabelIsNotCut_data()
{
    QTest::addColumn<QString>("label");
    // The longest labels of the role tables: one long word, and two words.
    QTest::newRow("one long word") << QStringLiteral("Autorisations");
    QTest::newRow("two words") << QStringLiteral("Tous les modules");
    QTest::newRow("short") << QStringLiteral("Notes");
}

void DashboardScreenTest::quickActionLabelIsNotCut()
{
    QFETCH(QString, label);
    QmlHarness harness(QSize(1280, 800));
    // The label is passed as an initial property while the icon stays fixed.
    QQuickItem *card =
        harness.createItem("DesktopQuickAction { iconName: \"verified_user\" }", {{QStringLiteral("label"), label}});
    QVERIFY(card);
    QVERIFY(harness.waitForFrame());
    // The card's width is fixed at 184, so long labels must fit inside that width.
    QCOMPARE(card->width(), 184.0);
    auto *text = card->findChild<QQuickItem *>(QStringLiteral("quickActionLabel"));
    QVERIFY(text);
    QCOMPARE(text->property("text").toString(), label);
    // The label must not be truncated, and its content must fit the text item on both axes within
    // 0.5 px, which also catches wrapped lines that grow taller than the item.
    QVERIFY(!text->property("truncated").toBool());
    QVERIFY(text->property("contentWidth").toReal() <= text->width() + 0.5);
    QVERIFY(text->property("contentHeight").toReal() <= text->height() + 0.5);
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(DashboardScreenTest)
#include "test_dashboard_screen.moc"
