// Signing out from the dashboard while changes wait in the outbox: the user is asked first, in
// French, how many changes signing out would delete.
#include "services/account_api.h"
#include "services/offline_store.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/wait_for.h"
#include "widgets/dialogs/dialogs.h"

#include <QtTest/QtTest>

namespace {

// Builds one outbox entry that creates a pupil through a POST to /api/students. The index makes
// the id unique, so queuedPupil(9) gives "op-9", which is the id the late-change row looks for
// after sign-out. The same id is reused as the idempotency key.
OfflineMutation queuedPupil(int index)
{
    OfflineMutation mutation;
    mutation.id = QStringLiteral("op-%1").arg(index);
    mutation.method = QStringLiteral("POST");
    mutation.path = QStringLiteral("/api/students");
    mutation.body = Json{{"last_name", "Kofi"}, {"class_id", 2}};
    // Each index adds one second to the creation time, so entries made in a loop keep their queue
    // order by timestamp.
    mutation.createdAt = QDateTime::currentDateTime().addSecs(index);
    mutation.idempotencyKey = mutation.id;
    return mutation;
}

} // namespace

class SignOutTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every data row, so any QML warning logged during that row fails it.
    void cleanup() { QmlHarness::verifyNoWarnings(); }
    void asksBeforeDeletingUnsentChanges_data();
    void asksBeforeDeletingUnsentChanges();
};

// Each row fixes how many changes are queued, whether the server answers, which dialog button is
// pressed, the exact question text (empty skips the text check), the expected sign-out outcome,
// how many pupil POSTs the server must receive, and whether a change is queued while the dialog is
// open.
void SignOutTest::asksBeforeDeletingUnsentChanges_data()
{
    QTest::addColumn<int>("queued");
    QTest::addColumn<bool>("online");
    QTest::addColumn<QString>("choice"); // the dialog button pressed; empty: no dialog expected
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("signedOut");
    QTest::addColumn<int>("delivered");   // queued changes the server received
    QTest::addColumn<bool>("lateChange"); // a change is queued while the question is on screen

    // With an empty outbox, logout goes through without a dialog, so the empty choice skips every
    // dialog check below.
    QTest::newRow("nothing to lose: no question") << 0 << true << QString() << QString() << true << 0 << false;
    QTest::newRow("cancel keeps everything")
        << 1 << true << "signOutCancel"
        << QStringLiteral("1 modification n’a pas encore été envoyée au serveur. Si vous vous déconnectez "
                          "maintenant, elle sera supprimée de cet ordinateur.")
        << false << 0 << false;
    QTest::newRow("confirmed") << 2 << true << "signOutConfirm"
                               << QStringLiteral("2 modifications n’ont pas encore été envoyées au serveur. Si "
                                                 "vous vous déconnectez maintenant, elles seront supprimées de cet "
                                                 "ordinateur.")
                               << true << 0 << false;
    // The question counted one change: the one queued after it is not deleted with it.
    QTest::newRow("confirmed, a change queued meanwhile stays")
        << 1 << true << "signOutConfirm" << QString() << true << 0 << true;
    // Synchronising first sends both queued POSTs before signing out, so the server must count
    // exactly two.
    QTest::newRow("synchronised first") << 2 << true << "signOutSynchronize" << QString() << true << 2 << false;
    // Offline, the dialog is still expected, but the synchronise button must be hidden, because
    // its visibility is compared against `online`.
    QTest::newRow("offline: cancel, nothing offered to synchronise")
        << 1 << false << "signOutCancel" << QString() << false << 0 << false;
}

void SignOutTest::asksBeforeDeletingUnsentChanges()
{
    QFETCH(int, queued);
    QFETCH(bool, online);
    QFETCH(QString, choice);
    QFETCH(QString, question);
    QFETCH(bool, signedOut);
    QFETCH(int, delivered);
    QFETCH(bool, lateChange);

    SessionFixture s;
    FakeServer &server = s.fixture.server;
    // Every queued creation is answered with success, so synchronising can empty the outbox.
    server.answer("/api/students", FakeReply::ok(Json{{"id", 1}}));
    // Each enqueue is awaited, so the outbox holds exactly `queued` entries before the screen
    // exists.
    for (int i = 1; i <= queued; ++i)
        test::waitFor(s.fixture.store->enqueue(queuedPupil(i)));
    // The dashboard refresh is awaited after the server goes offline, so the session already
    // reports offline when the dashboard and its dialog are built.
    if (!online) {
        server.goOffline();
        test::waitFor(s.session.refreshDashboard());
        QVERIFY(s.session.offline());
    }
    QmlHarness harness(QSize(1280, 800));
    QVERIFY(harness.createScreen(QStringLiteral("DashboardScreen"),
                                 {{QStringLiteral("session"), QVariant::fromValue(&s.session)}}));
    QVERIFY(harness.waitForFrame());

    QVERIFY(harness.click(harness.find(QStringLiteral("sidebarLogout"))));
    if (!choice.isEmpty()) {
        // The dialog appears asynchronously after the click, so its lookup is polled for up to 3
        // s.
        QTRY_VERIFY_WITH_TIMEOUT(harness.find(QStringLiteral("signOutDialog")), 3000);
        QVERIFY(harness.waitForFrame());
        if (!question.isEmpty())
            QCOMPARE(harness.find(QStringLiteral("signOutDialogText"))->property("text").toString(), question);
        // The synchronise choice is offered only while the session is online.
        QCOMPARE(harness.find(QStringLiteral("signOutSynchronize"))->isVisible(), online);
        QVERIFY(s.session.user()); // nothing happens before the answer
        // This change is queued after the dialog has counted the outbox, so it must survive a
        // confirmed sign-out.
        if (lateChange)
            test::waitFor(s.fixture.store->enqueue(queuedPupil(9)));
        QVERIFY(harness.click(harness.find(choice)));
    }

    // On sign-out, the outbox must be empty except for "op-9" when a change was queued late.
    if (signedOut) {
        QTRY_VERIFY_WITH_TIMEOUT(!s.session.user(), 5000);
        const QList<OfflineMutation> kept = test::waitFor(s.fixture.store->readOutbox());
        QCOMPARE(kept.size(), lateChange ? 1 : 0);
        if (lateChange)
            QCOMPARE(kept[0].id, QStringLiteral("op-9"));
    } else {
        // The dialog must close first. The extra 200 ms wait leaves time for any delayed sign-out
        // step to show before the user, the outbox, the stored session and the absence of a logout
        // call are checked.
        QTRY_COMPARE_WITH_TIMEOUT(harness.dialogs().openCount(), 0, 3000);
        QTest::qWait(200);
        QVERIFY(s.session.user());
        QCOMPARE(test::waitFor(s.fixture.store->readOutbox()).size(), queued);
        QVERIFY(test::waitFor(s.session.api().account().hasSession()));
        QCOMPARE(server.countTo(QStringLiteral("/api/auth/logout")), 0);
    }
    // Only POSTs count, because GETs of the pupil list may also reach this path.
    int posted = 0; // the pupils page may read the list; only the queued creations count
    for (const RecordedRequest &request : server.requestsTo(QStringLiteral("/api/students")))
        posted += request.method == "POST" ? 1 : 0;
    QCOMPARE(posted, delivered);
}

QTEST_MAIN(SignOutTest)
#include "test_sign_out.moc"
