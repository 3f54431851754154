// The authorization requests' card texts and the screen's state against a loopback server: what
// a load keeps, what a decision sends and what the parent is told.
#include "screens/activity_authorizations_screen/activity_authorizations_rules.h"
#include "screens/activity_authorizations_screen/activity_authorizations_screen_state.h"
#include "support/session_fixture.h"
#include "support/state_window.h"
#include "support/test_waits.h"
#include "support/wait_for.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

#include <ctime>

namespace {

// Path of the list endpoint; every load in these tests asks it, so countTo(kList) gives the number
// of loads the server has seen.
const QString kList = QStringLiteral("/api/activity-authorizations");

// Builds one list entry in the server's shape, with a fixed student and start time. The status is
// the server's own value, such as "registered", which the screen reports under its own name,
// "granted".
Json request(qint64 id, const char *status, const char *title)
{
    return Json{{"id", id},
                {"status", status},
                {"student", {{"name", "Awa Kone"}}},
                {"activity", {{"title", title}, {"starts_at", "2026-03-10T08:30:00Z"}}}};
}

// Error body in the server's shape, {"error": {"code", "message"}}; the tests expect the message
// text to reach the screen's error or its snack bar unchanged.
FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// A signed-in parent session wired into a fresh screen state whose snack bars land in ui.
struct StateFixture {
    StateFixture() : s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_PARENT")})
    {
        state.setSession(&s.session);
        ui.adopt(state);
    }

    FakeServer &server() { return s.fixture.server; }
    // Runs one reload to its end, so the next check sees what that load kept.
    void load() { test::waitFor(state.reload()); }
    // Titles of the rows the state holds, in their order, to check what a load kept or dropped.
    QStringList titles() const
    {
        QStringList found;
        for (const ActivityAuthorizationRow &row : state.requests())
            found.append(row.title);
        return found;
    }

    // Members are destroyed in reverse order, so state goes before ui and s, and never outlives
    // the session it was given a pointer to.
    SessionFixture s;
    StateWindow ui;
    ActivityAuthorizationsScreenState state;
};

} // namespace

class ActivityAuthorizationsLogicTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void dateText_data();
    void dateText();
    void card_data();
    void card();

    void loadKeepsTheListThroughAFailure();
    void onlyTheLatestLoadIsShown();
    void decisionSent_data();
    void decisionSent();
    void failedDecisionIsReportedWithoutReload_data();
    void failedDecisionIsReportedWithoutReload();
    void oneDecisionAtATimePerRequest_data();
    void oneDecisionAtATimePerRequest();
};

// tzset makes the C library read the new TZ now; otherwise local time could still follow the zone
// it read before. In the POSIX form "WAT-1" the sign is reversed, so local time is UTC plus one
// hour: 08:30Z reads 09:30.
void ActivityAuthorizationsLogicTest::initTestCase()
{
    // One hour east of UTC all year round, so that local times differ from the server's UTC.
    qputenv("TZ", "WAT-1");
    tzset();
}

// Values are given as JSON text and parsed, so null, a number or an unreadable string can each be
// tried; all of these must give "—".
void ActivityAuthorizationsLogicTest::dateText_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << QByteArray("null") << "—";
    QTest::newRow("not a date") << QByteArray(R"("demain matin")") << "—";
    QTest::newRow("empty") << QByteArray(R"("")") << "—";
    QTest::newRow("a number") << QByteArray("20260310") << "—";
    QTest::newRow("UTC shown in local time") << QByteArray(R"("2026-03-10T08:30:00Z")") << "10/03/2026 à 09:30";
    // 23:45 UTC plus one hour crosses midnight and the year, so both the day and the year shown
    // change.
    QTest::newRow("UTC late evening is the next local day")
        << QByteArray(R"("2026-12-31T23:45:00Z")") << "01/01/2027 à 00:45";
    // 08:30 at +02:00 is 06:30 UTC, which reads 07:30 in the test's zone.
    QTest::newRow("own offset") << QByteArray(R"("2026-03-10T08:30:00+02:00")") << "10/03/2026 à 07:30";
    QTest::newRow("no offset is local already") << QByteArray(R"("2026-03-05T07:05:00")") << "05/03/2026 à 07:05";
    QTest::newRow("blank between date and time") << QByteArray(R"("2026-03-10 08:30:00Z")") << "10/03/2026 à 09:30";
    QTest::newRow("date alone is local midnight") << QByteArray(R"("2026-03-10")") << "10/03/2026 à 00:00";
    // February has no 30th, so the date must be refused rather than rolled over into March.
    QTest::newRow("impossible day") << QByteArray(R"("2026-02-30T08:30:00Z")") << "—";
    // Seconds and their fraction are dropped, not rounded: 08:30:59.250Z still shows 09:30.
    QTest::newRow("milliseconds") << QByteArray(R"("2026-03-10T08:30:59.250Z")") << "10/03/2026 à 09:30";
}

void ActivityAuthorizationsLogicTest::dateText()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    QCOMPARE(activity_authorizations::dateText(Json::parse(value.toStdString())), expected);
}

// Each row is a raw request and the card it must give; the optional location and deadline are
// written as "" when the card leaves their line out.
void ActivityAuthorizationsLogicTest::card_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QStringList>("lines"); // title, student, date, reason
    QTest::addColumn<QString>("location");  // "" when the line is left out
    QTest::addColumn<QString>("deadline");  // "" when the line is left out
    QTest::addColumn<QString>("status");
    // "pending_authorization" maps to "pending", and the deadline 18:00Z shows as 19:00 local.
    QTest::newRow("pending, complete")
        << QByteArray(R"({"id": 2001, "status": "pending_authorization", "student": {"name": "Awa Kone"},
                          "activity": {"title": "Visite du musée", "starts_at": "2026-03-10T08:30:00Z",
                                       "location": "Plateau", "reason": "Sortie pédagogique",
                                       "deadline": "2026-03-07T18:00:00Z"}})")
        << QStringList{"Visite du musée", "Awa Kone", "10/03/2026 à 09:30", "Sortie pédagogique"} << "Plateau"
        << "07/03/2026 à 19:00"
        << "pending";
    // "registered" maps to "granted". A null start gives "—", and a null location drops its line
    // entirely.
    QTest::newRow("registered, without place nor deadline")
        << QByteArray(R"({"status": "registered", "student": {"name": "Awa Kone"},
                          "activity": {"title": "Club", "starts_at": null, "location": null}})")
        << QStringList{"Club", "Awa Kone", "—", "Aucune précision communiquée."} << ""
        << ""
        << "granted";
    // With no status at all the card falls back to "refused"; the title falls back to "Activité"
    // and the reason to its stock sentence.
    QTest::newRow("bare request: every fallback, refused")
        << QByteArray(R"({"id": 3})") << QStringList{"Activité", "—", "—", "Aucune précision communiquée."} << ""
        << ""
        << "refused";
    // Texts made only of blanks count as missing, like empty ones, and a status outside the known
    // values is read as refused.
    QTest::newRow("blank texts count as missing; unknown status is refused")
        << QByteArray(R"({"status": "cancelled", "student": {"name": " "},
                          "activity": {"title": "", "location": "  ", "reason": " ", "deadline": ""}})")
        << QStringList{"Activité", "—", "—", "Aucune précision communiquée."} << ""
        << ""
        << "refused";
    // A deadline that is given but unreadable keeps its line with "—", unlike a location, which is
    // dropped when absent.
    QTest::newRow("unreadable deadline keeps its line")
        << QByteArray(R"({"status": "pending_authorization", "activity": {"deadline": "vendredi"}})")
        << QStringList{"Activité", "—", "—", "Aucune précision communiquée."} << ""
        << "—"
        << "pending";
    // Members of the wrong JSON type fall back to the defaults, the same as missing ones.
    QTest::newRow("members of the wrong kind")
        << QByteArray(R"({"status": 1, "student": "Awa", "activity": ["Club"]})")
        << QStringList{"Activité", "—", "—", "Aucune précision communiquée."} << ""
        << ""
        << "refused";
}

void ActivityAuthorizationsLogicTest::card()
{
    QFETCH(QByteArray, request);
    QFETCH(QStringList, lines);
    QFETCH(QString, location);
    QFETCH(QString, deadline);
    QFETCH(QString, status);
    const activity_authorizations::Card card = activity_authorizations::cardOf(Json::parse(request.toStdString()));
    QCOMPARE((QStringList{card.title, card.student, card.date, card.reason}), lines);
    QCOMPARE(card.location.value_or(QString()), location);
    // Checks the presence as well as the text, so a line that was kept but left empty cannot pass
    // as a left-out one.
    QCOMPARE(card.location.has_value(), !location.isEmpty());
    QCOMPARE(card.deadline.value_or(QString()), deadline);
    QCOMPARE(card.deadline.has_value(), !deadline.isEmpty());
    QCOMPARE(activity_authorizations::statusName(card.status), status);
}

// The state opens already loading. An empty answer shows the empty view, a failed load keeps the
// rows from before, and the next good load clears the error.
void ActivityAuthorizationsLogicTest::loadKeepsTheListThroughAFailure()
{
    StateFixture f;
    QVERIFY(f.state.loading()); // the first load is due as soon as the screen opens
    QVERIFY(f.state.showsSpinner());
    f.server().answer(kList, FakeReply::ok(Json::array()));
    f.load();
    QVERIFY(!f.state.loading());
    QVERIFY(f.state.showsEmpty());
    QVERIFY(!f.state.showsSpinner());

    f.server().answer(kList, FakeReply::ok(Json::array(
                                 {request(1, "pending_authorization", "Musée"), request(2, "registered", "Piscine")})));
    f.load();
    QCOMPARE(f.titles(), (QStringList{"Musée", "Piscine"}));
    QVERIFY(!f.state.showsEmpty());

    // answerNext holds for one request only; the load after it gets the standing answer again.
    f.server().answerNext(kList, failure(500, "Serveur indisponible."));
    f.load();
    QCOMPARE(f.state.error(), QStringLiteral("Serveur indisponible."));
    QCOMPARE(f.titles(), (QStringList{"Musée", "Piscine"}));
    QVERIFY(!f.state.loading());

    f.load();
    QCOMPARE(f.state.error(), QString());
    QCOMPARE(f.titles(), (QStringList{"Musée", "Piscine"}));
}

// A reload sent while an older one is still waiting must win: the older answer, arriving later,
// must not replace the rows or the loading flag.
void ActivityAuthorizationsLogicTest::onlyTheLatestLoadIsShown()
{
    int calls = 0;
    StateFixture f;
    // The first answer is slow and still shows the request pending; the second one is current.
    f.server().route("GET", kList, [&calls](const RecordedRequest &) {
        // calls counts the requests the handler sees; only the first gets the stale data and the
        // delay.
        const bool first = ++calls == 1;
        FakeReply reply = FakeReply::ok(
            Json::array({request(1, first ? "pending_authorization" : "registered", first ? "Ancien" : "Actuel")}));
        if (first)
            reply.delayMs = 400;
        return reply;
    });
    QCoro::Task<> slow = f.state.reload();
    // Waits until the slow request has reached the server, so the second reload starts while the
    // first is still waiting for its answer.
    QVERIFY(QTest::qWaitFor([&f] { return f.server().countTo(kList) == 1; }, test::kWaitMs));
    test::waitFor(f.state.reload());
    QCOMPARE(f.titles(), QStringList{"Actuel"});
    // Loading ends with the newer reload, even though the older task has not finished yet.
    QVERIFY(!f.state.loading()); // the slow one still runs, but its answer would be dropped
    test::waitFor(std::move(slow));
    QCOMPARE(f.titles(), QStringList{"Actuel"});
    QVERIFY(!f.state.loading());
}

// The comment is trimmed before it is sent, and one that is blank leaves the "comment" key out of
// the body altogether.
void ActivityAuthorizationsLogicTest::decisionSent_data()
{
    QTest::addColumn<bool>("authorize");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("snack");
    QTest::newRow("authorized with a comment, trimmed")
        << true << "  Il prendra son goûter  "
        << QByteArray(R"({"decision":"authorized","comment":"Il prendra son goûter"})") << "Autorisation enregistrée.";
    QTest::newRow("refused with a blank comment")
        << false << "   " << QByteArray(R"({"decision":"refused"})") << "Refus enregistré.";
}

void ActivityAuthorizationsLogicTest::decisionSent()
{
    QFETCH(bool, authorize);
    QFETCH(QString, comment);
    QFETCH(QByteArray, body);
    QFETCH(QString, snack);
    StateFixture f;
    f.server().answer(kList, FakeReply::ok(Json::array({request(2001, "pending_authorization", "Musée")})));
    f.load();
    const QString decision = QStringLiteral("/api/activity-authorizations/2001/decision");
    f.server().routeJson("POST", decision, 200, Json{{"data", {{"id", 2001}}}});
    // Replaces the standing list answer, so the reload after the decision returns the new status.
    f.server().answer(kList,
                      FakeReply::ok(Json::array({request(2001, authorize ? "registered" : "refused", "Musée")})));

    // requestList().first() is the loaded entry that sendDecision is given, which identifies
    // request 2001.
    test::waitFor(f.state.sendDecision(f.state.requestList().first(), authorize, comment));
    const QList<RecordedRequest> sent = f.server().requestsTo(decision);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().method, QByteArray("POST"));
    QCOMPARE(sent.first().json(), Json::parse(body.toStdString()));
    QCOMPARE(f.ui.snackBars().current(), snack);
    // Reloaded: the card now shows the decision instead of the buttons.
    QCOMPARE(f.server().countTo(kList), 2);
    QCOMPARE(f.state.requests().first().status, authorize ? QStringLiteral("granted") : QStringLiteral("refused"));
}

void ActivityAuthorizationsLogicTest::failedDecisionIsReportedWithoutReload_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("snack");
    QTest::newRow("refused by the server") << false << "Cette demande a déjà reçu une réponse.";
    QTest::newRow("server away: never queued")
        << true << "Serveur Quillmar inaccessible. Les donnees locales restent disponibles.";
}

// A failed decision shows a snack bar and leaves the list alone: no second load, and the row stays
// pending.
void ActivityAuthorizationsLogicTest::failedDecisionIsReportedWithoutReload()
{
    QFETCH(bool, offline);
    QFETCH(QString, snack);
    StateFixture f;
    f.server().answer(kList, FakeReply::ok(Json::array({request(2001, "pending_authorization", "Musée")})));
    f.load();
    const QString decision = QStringLiteral("/api/activity-authorizations/2001/decision");
    // The 409 answer is set in both rows; when offline the server cannot be reached at all, so the
    // snack bar shows the connection message instead.
    f.server().answer(decision, failure(409, "Cette demande a déjà reçu une réponse."));
    if (offline)
        f.server().goOffline();

    test::waitFor(f.state.sendDecision(f.state.requestList().first(), true, QString()));
    QCOMPARE(f.ui.snackBars().current(), snack);
    QCOMPARE(f.server().countTo(kList), 1);
    QCOMPARE(f.state.requests().first().status, QStringLiteral("pending"));
}

// Both a success and a refusal must free the request for a new decision.
void ActivityAuthorizationsLogicTest::oneDecisionAtATimePerRequest_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("answered") << 200;
    QTest::newRow("refused") << 409;
}

// While the server holds the first decision, a second one on the same request sends nothing;
// once the first has its answer, or its failure, the request takes a decision again.
void ActivityAuthorizationsLogicTest::oneDecisionAtATimePerRequest()
{
    QFETCH(int, status);
    StateFixture f;
    f.server().answer(kList, FakeReply::ok(Json::array({request(2001, "pending_authorization", "Musée")})));
    f.load();
    const QString decision = QStringLiteral("/api/activity-authorizations/2001/decision");
    // Delays the answer by 400 ms so that the first decision is still waiting when the second is
    // tried.
    FakeReply held = status == 200 ? FakeReply::ok(Json{{"id", 2001}}) : failure(status, "Déjà répondu.");
    held.delayMs = 400;
    f.server().answer(decision, held);
    // The same entry is passed to every send, so all of them aim at request 2001.
    const Json pending = f.state.requestList().first();

    QCoro::Task<> first = f.state.sendDecision(pending, true, QString());
    QVERIFY(QTest::qWaitFor([&f, &decision] { return f.server().countTo(decision) == 1; }, test::kWaitMs));
    QVERIFY(f.state.isSending(2001));
    // The map keys the ids being sent as text, with true as the value; it empties once the answer
    // arrives.
    QCOMPARE(f.state.sendingDecisions(), (QVariantMap{{QStringLiteral("2001"), true}}));
    // The second send ends without a request, so the count stays at one.
    test::waitFor(f.state.sendDecision(pending, false, QString()));
    QCOMPARE(f.server().countTo(decision), 1);

    test::waitFor(std::move(first));
    QCOMPARE(f.server().countTo(decision), 1);
    // The only body recorded is the first one, "authorized" with no comment, so the refusal never
    // went out.
    QCOMPARE(f.server().requestsTo(decision).first().json(), (Json{{"decision", "authorized"}}));
    QVERIFY(!f.state.isSending(2001));
    QVERIFY(f.state.sendingDecisions().isEmpty());

    // Once the first answer is in, a new decision on the same request is sent again.
    test::waitFor(f.state.sendDecision(pending, false, QString()));
    QCOMPARE(f.server().countTo(decision), 2);
}

// QTEST_MAIN builds the test object and runs each slot in turn, running it once for every row its
// _data slot adds.
QTEST_MAIN(ActivityAuthorizationsLogicTest)
#include "test_activity_authorizations_logic.moc"
