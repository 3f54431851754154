// The authorizations screen as a real view over a loopback server: the list and its lines, the
// decision dialog and what it sends, and a failed load above the list.
#include "screens/activity_authorizations_screen/activity_authorizations_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtGui/QColor>
#include <QtTest/QtTest>

#include <ctime>

namespace {

// Drives the parent's activity-authorization screen through a QML harness against a fake server.
// The server answers the list path with fixed requests and accepts decisions on request 2001.
// ScreenFixture opens the screen, waits for its state object to stop loading, and finds each card
// by its title, because delegates do not come back in list order. The tests then check the card
// lines, the confirm dialog and the POST body it sends, and the reload that follows a decision.
// They also check that a failed refresh keeps the old cards, and that both buttons stay blocked
// while a decision is held unanswered.
const QString kList = QStringLiteral("/api/activity-authorizations");
const QString kDecision = QStringLiteral("/api/activity-authorizations/2001/decision");

// Three requests, one for each status branch: 2001 is pending and has every optional field, 2002
// is registered and lacks location, reason and deadline, and 2003 has no status and no start time.
// The times are in UTC, and the screen shows them one hour later under the zone set in
// initTestCase.
const Json kRequests = Json::parse(R"([
  {"id": 2001, "status": "pending_authorization", "student": {"name": "Awa Kone"},
   "activity": {"title": "Visite du musée", "starts_at": "2026-03-10T08:30:00Z", "location": "Plateau",
                "reason": "Sortie pédagogique", "deadline": "2026-03-07T18:00:00Z"}},
  {"id": 2002, "status": "registered", "student": {"name": "Yao Kone"},
   "activity": {"title": "Club de lecture", "starts_at": "2026-03-11T15:00:00Z"}},
  {"id": 2003, "student": {"name": "Yao Kone"}, "activity": {"title": "Piscine"}}
])");

// Returns a copy of the list with only the first entry's status replaced, so the reload after a
// decision on 2001 shows that card as decided. The array passed in is left unchanged.
Json decided(const Json &requests, const char *status)
{
    Json copy = requests;
    copy[0]["status"] = status;
    return copy;
}

// Owns a signed-in parent session and a 1000×900 harness. Because s is declared before harness,
// the harness is destroyed first and the session outlives every screen it was given.
struct ScreenFixture {
    explicit ScreenFixture(Json requests = kRequests)
        : s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_PARENT")}), harness(QSize(1000, 900))
    {
        // answer sets the reply the list path keeps returning until it is replaced. The decision
        // POST always succeeds with the id of 2001.
        server().answer(kList, FakeReply::ok(requests));
        server().routeJson("POST", kDecision, 200, Json{{"data", {{"id", 2001}}}});
    }

    FakeServer &server() { return s.fixture.server; }

    // Fails without waiting when the screen or its state cannot be found, so waitIdle never
    // dereferences a null state.
    bool open()
    {
        screen = harness.createScreen(QStringLiteral("ActivityAuthorizationsScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<ActivityAuthorizationsScreenState>(QStringLiteral("activityAuthorizationsState"));
        return screen && state && waitIdle();
    }
    bool waitIdle()
    {
        // Waits up to test::kWaitMs for the state to finish loading, then for one rendered frame
        // so that visibility and text reflect the new data.
        return QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) && harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    // The card whose title is `title`; delegates are not found in list order.
    QQuickItem *card(const QString &title) const
    {
        // The first card whose authorizationTitle child has exactly this text wins, and the result
        // is nullptr when none matches. findChild searches recursively, so the label can sit at
        // any depth inside the delegate.
        for (QObject *found : harness.findAll(QStringLiteral("activityAuthorizationCard"))) {
            auto *titleLabel = found->findChild<QQuickItem *>(QStringLiteral("authorizationTitle"));
            if (titleLabel && titleLabel->property("text").toString() == title)
                return qobject_cast<QQuickItem *>(found);
        }
        return nullptr;
    }
    // These three helpers accept a null card and return nullptr, false or an empty string, so a
    // missing card fails the comparison instead of crashing.
    static QQuickItem *part(QQuickItem *card, const char *name)
    {
        return card ? card->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    }
    static bool partShown(QQuickItem *card, const char *name)
    {
        QQuickItem *found = part(card, name);
        return found && found->isVisible();
    }
    static QString partText(QQuickItem *card, const char *name)
    {
        QQuickItem *found = part(card, name);
        return found ? found->property("text").toString() : QString();
    }
    int cardCount() const
    {
        return static_cast<int>(harness.findAll(QStringLiteral("activityAuthorizationCard")).size());
    }

    SessionFixture s;
    QmlHarness harness;
    // Both pointers are null until open() succeeds. The harness owns the objects they point to.
    QQuickItem *screen = nullptr;
    ActivityAuthorizationsScreenState *state = nullptr;
};

} // namespace

class ActivityAuthorizationsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void emptyAnswerShowsIntroAndEmptyText();
    void cardsShowTheirLines();
    void decisionDialog_data();
    void decisionDialog();
    void failedLoadKeepsTheCardsAndAPullRetries();
    void buttonsWaitForTheDecisionsAnswer();
};

void ActivityAuthorizationsScreenTest::initTestCase()
{
    // One hour east of UTC all year round, so that local times differ from the server's UTC.
    qputenv("TZ", "WAT-1");
    // tzset makes the C library reread TZ after qputenv. In POSIX form WAT-1 means UTC+1, so
    // 08:30Z is shown as 09:30 and 18:00Z as 19:00.
    tzset();
}

void ActivityAuthorizationsScreenTest::cleanup()
{
    // QtTest runs cleanup after every test function, so any QML warning fails the test that caused
    // it.
    QmlHarness::verifyNoWarnings();
}

void ActivityAuthorizationsScreenTest::emptyAnswerShowsIntroAndEmptyText()
{
    ScreenFixture f(Json::array());
    QVERIFY(f.open());
    QCOMPARE(f.text("activityAuthorizationsTitle"), QStringLiteral("Autorisations sorties"));
    QVERIFY(f.shown("activityAuthorizationsIntro"));
    QCOMPARE(f.text("activityAuthorizationsIntro"),
             QStringLiteral("Validez ou refusez les demandes concernant vos enfants."));
    // The empty text is polled because it can appear a frame after loading ends.
    QTRY_VERIFY(f.shown("activityAuthorizationsEmpty"));
    QCOMPARE(f.text("activityAuthorizationsEmpty"), QStringLiteral("Aucune demande d’autorisation."));
    QVERIFY(!f.shown("activityAuthorizationsSpinner"));
    QVERIFY(!f.shown("activityAuthorizationsError"));
    QCOMPARE(f.cardCount(), 0);
}

void ActivityAuthorizationsScreenTest::cardsShowTheirLines()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.cardCount(), 3);
    QVERIFY(!f.shown("activityAuthorizationsEmpty"));

    QQuickItem *pending = f.card(QStringLiteral("Visite du musée"));
    QVERIFY(pending);
    QCOMPARE(ScreenFixture::partText(pending, "authorizationStudent"), QStringLiteral("Élève : Awa Kone"));
    // starts_at 2026-03-10T08:30:00Z plus one hour gives "10/03/2026 à 09:30".
    QCOMPARE(ScreenFixture::partText(pending, "authorizationDate"), QStringLiteral("Date : 10/03/2026 à 09:30"));
    QVERIFY(ScreenFixture::partShown(pending, "authorizationLocation"));
    QCOMPARE(ScreenFixture::partText(pending, "authorizationLocation"), QStringLiteral("Lieu : Plateau"));
    QCOMPARE(ScreenFixture::partText(pending, "authorizationReason"), QStringLiteral("Sortie pédagogique"));
    QVERIFY(ScreenFixture::partShown(pending, "authorizationDeadline"));
    QCOMPARE(ScreenFixture::partText(pending, "authorizationDeadline"),
             QStringLiteral("Réponse avant le 07/03/2026 à 19:00"));
    QVERIFY(ScreenFixture::partShown(pending, "authorizationAuthorizeButton"));
    QCOMPARE(ScreenFixture::partText(pending, "authorizationAuthorizeButton"), QStringLiteral("J’autorise"));
    QVERIFY(ScreenFixture::partShown(pending, "authorizationRefuseButton"));
    QCOMPARE(ScreenFixture::partText(pending, "authorizationRefuseButton"), QStringLiteral("Je refuse"));
    // A pending card shows both buttons and no status line, and decided cards show the reverse.
    QVERIFY(!ScreenFixture::partShown(pending, "authorizationStatus"));

    QQuickItem *granted = f.card(QStringLiteral("Club de lecture"));
    QVERIFY(granted);
    // Fields absent from the JSON hide their rows, while a missing reason falls back to a fixed
    // text instead.
    QVERIFY(!ScreenFixture::partShown(granted, "authorizationLocation"));
    QVERIFY(!ScreenFixture::partShown(granted, "authorizationDeadline"));
    QCOMPARE(ScreenFixture::partText(granted, "authorizationReason"), QStringLiteral("Aucune précision communiquée."));
    QVERIFY(!ScreenFixture::partShown(granted, "authorizationAuthorizeButton"));
    QVERIFY(!ScreenFixture::partShown(granted, "authorizationRefuseButton"));
    QVERIFY(ScreenFixture::partShown(granted, "authorizationStatus"));
    QCOMPARE(ScreenFixture::partText(granted, "authorizationStatus"), QStringLiteral("Autorisation donnée"));
    // A registered request reads as granted, in green.
    QCOMPARE(ScreenFixture::part(granted, "authorizationStatus")->property("color").value<QColor>(), QColor("#2E7D32"));

    // No status at all: refused, and the missing start shows a dash.
    QQuickItem *refused = f.card(QStringLiteral("Piscine"));
    QVERIFY(refused);
    QCOMPARE(ScreenFixture::partText(refused, "authorizationDate"), QStringLiteral("Date : —"));
    QVERIFY(!ScreenFixture::partShown(refused, "authorizationAuthorizeButton"));
    QCOMPARE(ScreenFixture::partText(refused, "authorizationStatus"), QStringLiteral("Autorisation refusée"));
    QCOMPARE(ScreenFixture::part(refused, "authorizationStatus")->property("color").value<QColor>(), QColor("#C62828"));
}

void ActivityAuthorizationsScreenTest::decisionDialog_data()
{
    QTest::addColumn<bool>("authorize");
    // "cancel" clicks the cancel button, "escape" presses Escape, and "confirm" clicks the confirm
    // button.
    QTest::addColumn<QString>("how"); // "cancel", "escape" or "confirm"
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QByteArray>("body"); // empty: nothing is sent
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("snack");
    QTest::addColumn<QString>("statusLine");
    QTest::newRow("cancelled") << true << "cancel"
                               << "" << QByteArray() << "Autoriser la sortie ?"
                               << ""
                               << "";
    QTest::newRow("dismissed") << false << "escape"
                               << "" << QByteArray() << "Refuser la sortie ?"
                               << ""
                               << "";
    QTest::newRow("authorized with a comment")
        << true << "confirm"
        << "Il a son maillot" << QByteArray(R"({"decision":"authorized","comment":"Il a son maillot"})")
        << "Autoriser la sortie ?"
        << "Autorisation enregistrée."
        << "Autorisation donnée";
    // A comment of only spaces is left out of the body altogether, while a real comment is sent as
    // typed.
    QTest::newRow("refused with a blank comment")
        << false << "confirm"
        << "   " << QByteArray(R"({"decision":"refused"})") << "Refuser la sortie ?"
        << "Refus enregistré."
        << "Autorisation refusée";
}

void ActivityAuthorizationsScreenTest::decisionDialog()
{
    QFETCH(bool, authorize);
    QFETCH(QString, how);
    QFETCH(QString, comment);
    QFETCH(QByteArray, body);
    QFETCH(QString, title);
    QFETCH(QString, snack);
    QFETCH(QString, statusLine);
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.cardCount(), 3);
    // The decided list is installed before the click so that the reload after the POST returns
    // 2001 with its new status.
    f.server().answer(kList, FakeReply::ok(decided(kRequests, authorize ? "registered" : "refused")));
    QQuickItem *pending = f.card(QStringLiteral("Visite du musée"));
    QVERIFY(f.harness.click(
        ScreenFixture::part(pending, authorize ? "authorizationAuthorizeButton" : "authorizationRefuseButton")));
    QTRY_VERIFY(f.item("activityAuthorizationDialog"));
    QVERIFY(f.harness.waitForFrame());
    QCOMPARE(f.text("authorizationDialogTitle"), title);
    QCOMPARE(f.text("authorizationConfirmButton"),
             authorize ? QStringLiteral("J’autorise") : QStringLiteral("Je refuse"));
    QCOMPARE(f.text("authorizationCancelButton"), QStringLiteral("Annuler"));
    // The comment field is touched only in rows that type something.
    if (!comment.isEmpty())
        QVERIFY(f.harness.typeText(f.item("authorizationComment"), comment));

    if (how == QLatin1String("cancel"))
        QVERIFY(f.harness.click(f.item("authorizationCancelButton")));
    else if (how == QLatin1String("escape"))
        f.harness.pressKey(Qt::Key_Escape);
    else
        QVERIFY(f.harness.click(f.item("authorizationConfirmButton")));
    // Every exit path closes the dialog, whether cancel, Escape or confirm.
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);

    if (body.isEmpty()) {
        // The pause gives a stray POST or reload time to arrive before checking that neither did.
        // The list count of 1 is the first load alone.
        QTest::qWait(150);
        QCOMPARE(f.server().countTo(kDecision), 0);
        QCOMPARE(f.server().countTo(kList), 1);
        QVERIFY(f.harness.snackBars().current().isEmpty());
        QVERIFY(ScreenFixture::partShown(pending, "authorizationAuthorizeButton"));
        return;
    }
    QTRY_COMPARE(f.harness.snackBars().current(), snack);
    QCOMPARE(f.server().countTo(kDecision), 1);
    // The bodies are compared as parsed JSON, so key order in the sent bytes does not matter.
    QCOMPARE(f.server().requestsTo(kDecision).first().json(), Json::parse(body.toStdString()));
    // The second list request is the reload that follows a successful decision.
    QTRY_COMPARE(f.server().countTo(kList), 2);
    QVERIFY(f.waitIdle());
    // The reload rebuilds the cards: look the card up again until the new one shows.
    QTRY_VERIFY(ScreenFixture::partShown(f.card(QStringLiteral("Visite du musée")), "authorizationStatus"));
    QQuickItem *after = f.card(QStringLiteral("Visite du musée"));
    QCOMPARE(ScreenFixture::partText(after, "authorizationStatus"), statusLine);
    QVERIFY(!ScreenFixture::partShown(after, "authorizationAuthorizeButton"));
}

void ActivityAuthorizationsScreenTest::failedLoadKeepsTheCardsAndAPullRetries()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.cardCount(), 3);
    // answerNext replaces only the next list reply, so the second refresh below gets the normal
    // list again.
    f.server().answerNext(
        kList, FakeReply::json(500, Json{{"error", {{"code", "api_error"}, {"message", "Serveur indisponible."}}}}));
    // refresh is a method of the QML list, called by name as a pull-to-refresh gesture would.
    QVERIFY(QMetaObject::invokeMethod(f.item("activityAuthorizationsList"), "refresh"));
    QTRY_COMPARE(f.server().countTo(kList), 2);
    QVERIFY(f.waitIdle());
    QTRY_VERIFY(f.shown("activityAuthorizationsError"));
    // The error line shows the message field of the server's error object.
    QCOMPARE(f.text("activityAuthorizationsError"), QStringLiteral("Serveur indisponible."));
    // The cards of the last good load stay under the error.
    QCOMPARE(f.cardCount(), 3);
    QVERIFY(!f.shown("activityAuthorizationsSpinner"));

    QVERIFY(QMetaObject::invokeMethod(f.item("activityAuthorizationsList"), "refresh"));
    QTRY_COMPARE(f.server().countTo(kList), 3);
    QVERIFY(f.waitIdle());
    // A successful load hides the error again without changing the cards.
    QTRY_VERIFY(!f.shown("activityAuthorizationsError"));
    QCOMPARE(f.cardCount(), 3);
}

void ActivityAuthorizationsScreenTest::buttonsWaitForTheDecisionsAnswer()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.cardCount(), 3);
    // hold keeps the decision request unanswered until release, so the waiting state can be
    // inspected.
    f.server().hold(kDecision);
    f.server().answer(kList, FakeReply::ok(decided(kRequests, "registered")));
    QQuickItem *pending = f.card(QStringLiteral("Visite du musée"));
    QQuickItem *authorize = ScreenFixture::part(pending, "authorizationAuthorizeButton");
    QQuickItem *refuse = ScreenFixture::part(pending, "authorizationRefuseButton");
    // The spinner is a child of the button and stays hidden until a decision is in flight.
    QVERIFY(!ScreenFixture::partShown(authorize, "decisionSpinner"));
    QVERIFY(f.harness.click(authorize));
    QTRY_VERIFY(f.item("activityAuthorizationDialog"));
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.harness.click(f.item("authorizationConfirmButton")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);

    // The server holds the answer: both buttons wait, the pressed one with its spinner.
    QTRY_COMPARE(f.server().countTo(kDecision), 1);
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(!authorize->isEnabled());
    QVERIFY(!refuse->isEnabled());
    QVERIFY(ScreenFixture::partShown(authorize, "decisionSpinner"));
    QVERIFY(!ScreenFixture::partShown(refuse, "decisionSpinner"));
    // The return values are ignored because these clicks are expected to do nothing.
    f.harness.click(authorize); // disabled: nothing happens
    f.harness.click(refuse);
    // Even a call that bypasses the buttons opens no second decision.
    f.state->decide(0, false);
    QTest::qWait(150);
    QCOMPARE(f.harness.dialogs().openCount(), 0);

    f.server().release(kDecision);
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Autorisation enregistrée."));
    QVERIFY(f.waitIdle());
    // Still one POST: none of the blocked attempts sent anything.
    QCOMPARE(f.server().countTo(kDecision), 1);
    QTRY_VERIFY(ScreenFixture::partShown(f.card(QStringLiteral("Visite du musée")), "authorizationStatus"));
}

// The .moc include is needed because the Q_OBJECT test class is declared in this .cpp file.
QTEST_MAIN(ActivityAuthorizationsScreenTest)
#include "test_activity_authorizations_screen.moc"
