// The compose dialogs as real views opened from the record list: their send rules, what they
// send, and the snack bars afterwards.
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

namespace {

// One recipient with id 12 and identifier "kofi"; pickRecipient types "kofi" and then waits for
// recipientId 12, so both values must stay in step with this entry.
Json recipients()
{
    return Json::array(
        {{{"id", 12}, {"first_name", "Kofi"}, {"last_name", "Mensah"}, {"identifier", "kofi"}, {"profile", "Parent"}}});
}

struct ComposeFixture {
    ComposeFixture(const QString &key, const Json &people) : harness(QSize(900, 800))
    {
        // All stubs are registered before createScreen, so the screen's first requests already get
        // these replies; reference-data supplies the recipient list that the dialogs offer.
        s.fixture.server.answer("/api/reference-data", FakeReply::ok(Json{{"recipients", people}}));
        // Messages and deliveries answer empty arrays so the list shows its empty state, which
        // each test waits for before it presses the floating action.
        s.fixture.server.answer("/api/messages", FakeReply::ok(Json::array()));
        s.fixture.server.answer("/api/notification-deliveries", FakeReply::ok(Json::array()));
        // The broadcast test reads only the body this path receives, so an empty object is enough
        // as its reply.
        s.fixture.server.answer("/api/notification-events", FakeReply::ok(Json::object()));
        screen = harness.createScreen(QStringLiteral("ModuleListScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)},
                                       {QStringLiteral("moduleKey"), key}});
    }

    QQuickItem *find(const char *name) const { return harness.find(QString::fromLatin1(name)); }

    // Types a name into the recipient field and picks the suggestion that the dialog shows.
    bool pickRecipient(const char *stateName)
    {
        // The dialog's state object is looked up by object name; a missing state or failed typing
        // returns false, so the caller's QVERIFY fails instead of touching a null pointer.
        QObject *state = harness.find<QObject>(QString::fromLatin1(stateName));
        if (!state || !harness.typeText(find("lookupInput"), QStringLiteral("kofi")))
            return false;
        QQuickItem *row = nullptr;
        // Several lookupRow items can exist at once; only one that is visible with a width above
        // zero counts, and the last such item in findAll order is the one clicked. Polling stops
        // when a row appears or kWaitMs runs out.
        const bool shown = QTest::qWaitFor(
            [&] {
            for (QObject *object : harness.findAll(QStringLiteral("lookupRow"))) {
                auto *item = qobject_cast<QQuickItem *>(object);
                if (item && item->isVisible() && item->width() > 0)
                    row = item;
            }
            return row != nullptr;
            },
            test::kWaitMs);
        if (!shown || !harness.click(row))
            return false;
        // The click alone does not prove the choice took effect: this waits until the state's
        // recipientId equals 12 as a qint64, the id from recipients().
        return QTest::qWaitFor([&] { return state->property("recipientId") == QVariant(qint64(12)); }, test::kWaitMs);
    }

    // The body of the last POST to the path.
    Json lastBody(const QString &path) const
    {
        // Stays a null Json when no POST reached the path; each later POST overwrites the earlier
        // one, so the last one wins.
        Json body;
        for (const RecordedRequest &request : s.fixture.server.requestsTo(path)) {
            if (request.method == "POST")
                body = request.json();
        }
        return body;
    }

    // Declared before harness, so it is built first and destroyed last; the screen is handed a
    // pointer to s.session.
    SessionFixture s;
    QmlHarness harness;
    // Null when createScreen fails; the tests check it before using the screen.
    QQuickItem *screen = nullptr;
};

} // namespace

class ComposeDialogsTest : public QObject {
    Q_OBJECT

private slots:
    void messageNeedsRecipientAndTextAndLeavesBlankSubjectOut();
    void broadcastSendsChannelsInTheirOrder();
    void noRecipients();
};

void ComposeDialogsTest::messageNeedsRecipientAndTextAndLeavesBlankSubjectOut()
{
    ComposeFixture f(QStringLiteral("messages"), recipients());
    QVERIFY(f.screen);
    QTRY_VERIFY(f.find("moduleEmptyState") && f.find("moduleEmptyState")->isVisible());
    QVERIFY(f.harness.click(f.find("moduleFloatingAction")));
    QTRY_VERIFY(f.find("messageDialog"));
    QQuickItem *send = f.find("messageSend");
    QVERIFY(!send->isEnabled());

    // Subject and content are both spaces only. With a recipient picked, send still stays
    // disabled, so whitespace-only content counts as empty.
    QVERIFY(f.harness.typeText(f.find("messageSubject"), QStringLiteral("   ")));
    QVERIFY(f.harness.typeText(f.find("composeMessageInput"), QStringLiteral("   ")));
    QVERIFY(f.pickRecipient("messageDialogState"));
    QVERIFY(!send->isEnabled()); // spaces only
    // The expected body holds "Bonjour" without the trailing space and no subject key at all, so
    // content is trimmed and a blank subject is left out.
    QVERIFY(f.harness.typeText(f.find("composeMessageInput"), QStringLiteral("Bonjour ")));
    QTRY_VERIFY(send->isEnabled());

    // Clearing here means lastBody and the last-request check below see only the traffic caused by
    // the send.
    f.s.fixture.server.clearRequests();
    QVERIFY(f.harness.click(send));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Message envoyé."));
    QCOMPARE(f.lastBody("/api/messages"), (Json{{"recipient_id", 12}, {"content", "Bonjour"}}));
    // The last request to the path after the POST is a GET, which shows that the list reloads
    // after a send.
    QCOMPARE(f.s.fixture.server.requestsTo("/api/messages").last().method, QByteArray("GET")); // reloaded
    // A successful send closes the dialog.
    QCOMPARE(f.harness.dialogs().openCount(), 0);
    QmlHarness::verifyNoWarnings();
}

void ComposeDialogsTest::broadcastSendsChannelsInTheirOrder()
{
    ComposeFixture f(QStringLiteral("notification_deliveries"), recipients());
    QVERIFY(f.screen);
    // The deliveries module opens the notification dialog, which posts to notification-events.
    QTRY_VERIFY(f.find("moduleEmptyState") && f.find("moduleEmptyState")->isVisible());
    QVERIFY(f.harness.click(f.find("moduleFloatingAction")));
    QTRY_VERIFY(f.find("notificationDialog"));
    QQuickItem *send = f.find("notificationSend");

    QVERIFY(f.pickRecipient("notificationDialogState"));
    QVERIFY(f.harness.typeText(f.find("notificationTitle"), QStringLiteral("Sortie")));
    // A recipient and a title alone do not enable send; the message text is also required.
    QVERIFY(!send->isEnabled()); // no message yet
    QVERIFY(f.harness.typeText(f.find("composeMessageInput"), QStringLiteral("Demain à 8 h")));
    QTRY_VERIFY(send->isEnabled());
    // Push is clicked off and sms clicked on. The expected channels are internal then sms: push
    // was on before and is now gone, internal is never touched and stays on.
    QVERIFY(f.harness.click(f.find("channel_push")));
    QVERIFY(f.harness.click(f.find("channel_sms")));

    QVERIFY(f.harness.click(send));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Notification placée en diffusion."));
    const Json body = f.lastBody("/api/notification-events");
    // Compared as an exact array, so the order counts; sms was clicked last but comes after
    // internal, so the order follows the channels and not the clicks.
    QCOMPARE(body.value("channels", Json()), (Json{"internal", "sms"}));
    // Recipient ids are sent as an array, here holding only the id picked through pickRecipient.
    QCOMPARE(body.value("recipient_ids", Json()), (Json{12}));
    QCOMPARE(body.value("title", Json()), Json("Sortie"));
    QmlHarness::verifyNoWarnings();
}

void ComposeDialogsTest::noRecipients()
{
    {
        // The list holds a string instead of a recipient object, and the messages screen treats
        // this as having no recipients: it shows the snack bar and opens no dialog.
        ComposeFixture f(QStringLiteral("messages"), Json::array({"not a recipient"}));
        QTRY_VERIFY(f.find("moduleEmptyState") && f.find("moduleEmptyState")->isVisible());
        QVERIFY(f.harness.click(f.find("moduleFloatingAction")));
        QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Aucun destinataire disponible."));
        QCOMPARE(f.harness.dialogs().openCount(), 0);
    }
    {
        // With an empty list the notification dialog still opens, but send stays disabled even
        // with a title and a message because no recipient can be picked.
        ComposeFixture f(QStringLiteral("notification_deliveries"), Json::array());
        QTRY_VERIFY(f.find("moduleEmptyState") && f.find("moduleEmptyState")->isVisible());
        QVERIFY(f.harness.click(f.find("moduleFloatingAction")));
        QTRY_VERIFY(f.find("notificationDialog"));
        QVERIFY(f.harness.typeText(f.find("notificationTitle"), QStringLiteral("Sortie")));
        QVERIFY(f.harness.typeText(f.find("composeMessageInput"), QStringLiteral("Demain")));
        QVERIFY(!f.find("notificationSend")->isEnabled());
        // The dialog is dismissed and the count waited down to zero, so this scope ends with no
        // dialog open.
        f.harness.dialogs().dismiss();
        QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    }
    // Warnings are checked once, after both fixtures and their views have been destroyed.
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(ComposeDialogsTest)
#include "test_compose_dialogs.moc"
