// The check-in board's state against a loopback server: what a load keeps when it fails, which
// answer wins when loads overlap, and the request chain of a check-in and a check-out.
#include "screens/teacher_presence_screen/teacher_presence_screen_state.h"
#include "support/session_fixture.h"
#include "support/state_window.h"
#include "support/wait_for.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

namespace {

// These are the paths compared against the fake server's recorded requests. The check-out path
// depends on the attendance id, so it is built in its own test.
const QString kOverview = QStringLiteral("/api/teacher-presence");
const QString kCheckIn = QStringLiteral("/api/teacher-presence/check-in");

// Builds an error reply in the body shape the state reads its message from. Only the HTTP status
// and the message vary, and the tests check that the message reaches error() or the snack bar.
FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "refused"}, {"message", message}}}});
}

// The counter is pre-incremented, so the first subject gets id 11, which is the id the check-in
// test expects in its request body. Every overview carries one open attendance with id 17, so
// openCount stays 1 until a reload answer closes it.
Json overviewWith(std::initializer_list<const char *> subjects)
{
    Json sessions = Json::array();
    qint64 id = 10;
    for (const char *subject : subjects)
        sessions.push_back(Json{{"id", ++id}, {"subject_name", subject}});
    return Json{{"sessions", sessions},
                {"attendance",
                 Json::array({Json{{"id", 17}, {"checked_in_at", "07:58"}, {"checked_out_at", nullptr}}})}};
}

// Collects each row's title. For these overviews that is "Subject · ", with an empty class part.
QStringList titles(const TeacherPresenceScreenState &state)
{
    QStringList found;
    for (const TeacherPresenceScreenState::SessionRow &row : state.sessionRows())
        found.append(row.title);
    return found;
}

// Signs in with the given roles, sets a standing answer of a one-session board for every overview
// request, then hands the session to the state and the state to the window. A load is already
// running once the fixture is built, as the first test's loading() check shows, so the standing
// answer has to be in place before setSession.
struct BoardFixture {
    explicit BoardFixture(QStringList roles = {QStringLiteral("ROLE_ENSEIGNANT")})
        : s(SessionFixture::State::SignedIn, std::move(roles))
    {
        server().answer(kOverview, FakeReply::ok(overviewWith({"Maths"})));
        state.setSession(&s.session);
        ui.adopt(state);
    }

    FakeServer &server() { return s.fixture.server; }
    // Lists each recorded request as "METHOD path", so a test can compare the whole order of a
    // flow in one comparison.
    QStringList methodsAndPaths() const
    {
        QStringList sent;
        for (const RecordedRequest &request : s.fixture.server.requests())
            sent.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
        return sent;
    }

    // Members are destroyed in reverse order, so the state goes first, while the session and
    // server it uses still exist.
    SessionFixture s;
    StateWindow ui;
    TeacherPresenceScreenState state;
};

} // namespace

class TeacherPresenceStateTest : public QObject {
    Q_OBJECT

private slots:
    void failedLoadsKeepTheLastOverview();
    void newestLoadWins_data();
    void newestLoadWins();
    void checkInThenReloadThenTells_data();
    void checkInThenReloadThenTells();
    void refusedCheckInTellsWhyAndDoesNotReload();
    void checkInWithoutConnectionIsNotKept();
    void sessionWithoutIdSendsNothing();
    void checkOutClosesTheCheckInSilently();
};

// answerNext overrides the standing answer for one request only; after it, the one-session board
// comes back. With no overview kept yet, a failure shows the error body and its message. Once an
// overview is kept, a later failure leaves the content body and the old rows, and a successful
// load clears the error.
void TeacherPresenceStateTest::failedLoadsKeepTheLastOverview()
{
    BoardFixture f;
    QVERIFY(f.state.loading()); // before the first load ends
    QCOMPARE(f.state.body(), QStringLiteral("spinner"));

    f.server().answerNext(kOverview, failure(503, "Service indisponible."));
    test::waitFor(f.state.reload());
    QVERIFY(!f.state.loading());
    QCOMPARE(f.state.body(), QStringLiteral("error"));
    QCOMPARE(f.state.error(), QStringLiteral("Service indisponible."));

    test::waitFor(f.state.reload());
    QCOMPARE(f.state.body(), QStringLiteral("content"));
    QCOMPARE(f.state.error(), QString());
    QCOMPARE(titles(f.state), QStringList{"Maths · "});

    f.server().answerNext(kOverview, failure(500, "Erreur serveur."));
    test::waitFor(f.state.reload());
    QCOMPARE(f.state.body(), QStringLiteral("content"));
    QCOMPARE(titles(f.state), QStringList{"Maths · "});
    QCOMPARE(f.state.openCount(), 1);
}

void TeacherPresenceStateTest::newestLoadWins_data()
{
    QTest::addColumn<bool>("olderFails");
    QTest::addColumn<bool>("newerFails");
    QTest::newRow("both answer") << false << false;
    QTest::newRow("the older one fails last") << true << false;
    QTest::newRow("the older one answers after the newer failed") << false << true;
}

// The older load's answer is held for 600 ms so that the newer reload finishes first. Whatever the
// newer load left, both rows and error, must survive when the older answer lands, and no body or
// overview signal may fire. A stale answer is dropped whether it succeeded or failed.
void TeacherPresenceStateTest::newestLoadWins()
{
    QFETCH(bool, olderFails);
    QFETCH(bool, newerFails);
    BoardFixture f;
    test::waitFor(f.state.reload());
    QCOMPARE(titles(f.state), QStringList{"Maths · "});

    // The older answer is slow, so that it lands after the newer one.
    FakeReply slow = olderFails ? failure(503, "Ancien échec") : FakeReply::ok(overviewWith({"Ancien"}));
    slow.delayMs = 600;
    f.server().answerNext(kOverview, slow);
    f.server().answerNext(kOverview,
                          newerFails ? failure(500, "Nouvel échec") : FakeReply::ok(overviewWith({"Nouveau"})));
    // With the count reset, QTRY below waits until the older load has been received and so has
    // taken the first, slow answer before the newer reload starts.
    f.server().clearRequests();
    QCoro::Task<> older = f.state.reload();
    QTRY_COMPARE(f.server().countTo(kOverview), 1); // the slow answer goes to the older load
    test::waitFor(f.state.reload());

    // A failed newer load shows its own error but keeps the rows of the board loaded at the start
    // of the test.
    const QStringList shown = newerFails ? QStringList{"Maths · "} : QStringList{"Nouveau · "};
    const QString error = newerFails ? QStringLiteral("Nouvel échec") : QString();
    QCOMPARE(titles(f.state), shown);
    QCOMPARE(f.state.error(), error);
    QVERIFY(!f.state.loading()); // the overtaken load still out keeps no spinner up
    // The spies are created only now, so they count just what the older answer causes.
    QSignalSpy body(&f.state, &TeacherPresenceScreenState::bodyChanged);
    QSignalSpy overview(&f.state, &TeacherPresenceScreenState::overviewChanged);

    test::waitFor(std::move(older));
    QCOMPARE(titles(f.state), shown);
    QCOMPARE(f.state.error(), error);
    QCOMPARE(body.count(), 0);
    QCOMPARE(overview.count(), 0);
}

// Only a JSON boolean true in queued gives the offline message; the string "true" is treated like
// false.
void TeacherPresenceStateTest::checkInThenReloadThenTells_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("snack");
    QTest::newRow("recorded") << R"({"queued": false, "check_in": {"id": 30}})"
                              << "Présence enregistrée.";
    QTest::newRow("queued by the server") << R"({"queued": true})"
                                          << "Pointage enregistré hors ligne.";
    QTest::newRow("queued not a bool") << R"({"queued": "true"})"
                                       << "Présence enregistrée.";
}

void TeacherPresenceStateTest::checkInThenReloadThenTells()
{
    QFETCH(QString, answer);
    QFETCH(QString, snack);
    BoardFixture f;
    QSignalSpy body(&f.state, &TeacherPresenceScreenState::bodyChanged);
    test::waitFor(f.state.reload());
    QCOMPARE(body.count(), 1); // from the spinner to the board, which the view learns by the signal
    f.server().answer(kCheckIn, FakeReply::ok(Json::parse(answer.toStdString())));
    f.server().answer(kOverview, FakeReply::ok(overviewWith({"Maths", "SVT"})));
    bool busyWhileSent = false;
    // The hook runs when the server receives the POST, so busyWhileSent records busy() mid-flight.
    // The check after the flow then shows that busy was released.
    QObject::connect(&f.server(), &FakeServer::requestReceived, &f.state, [&](const RecordedRequest &request) {
        if (request.path == kCheckIn)
            busyWhileSent = f.state.busy();
    });
    f.server().clearRequests();

    // Takes the first session of the current overview, id 11. The expected sequence is a POST
    // carrying that id and the method, then a GET whose two-session answer replaces the rows, and
    // only after that the snack bar.
    test::waitFor(f.state.checkInFlow(f.state.overview()->at("sessions").at(0), QStringLiteral("manual")));
    QCOMPARE(f.methodsAndPaths(), (QStringList{"POST " + kCheckIn, "GET " + kOverview}));
    QCOMPARE(f.server().requests().first().json(), (Json{{"timetable_session_id", 11}, {"method", "manual"}}));
    QVERIFY(busyWhileSent);
    QVERIFY(!f.state.busy());
    QCOMPARE(titles(f.state), (QStringList{"Maths · ", "SVT · "}));
    QCOMPARE(f.ui.snackBars().current(), snack);
}

// A refused check-in sends the server's message to the snack bar, stops after the POST without
// reloading, and releases busy.
void TeacherPresenceStateTest::refusedCheckInTellsWhyAndDoesNotReload()
{
    BoardFixture f;
    test::waitFor(f.state.reload());
    f.server().answer(kCheckIn, failure(409, "Un pointage est déjà ouvert pour cette séance."));
    f.server().clearRequests();
    test::waitFor(f.state.checkInFlow(Json{{"id", 11}}, QStringLiteral("manual")));
    QCOMPARE(f.methodsAndPaths(), QStringList{"POST " + kCheckIn});
    QCOMPARE(f.ui.snackBars().current(), QStringLiteral("Un pointage est déjà ouvert pour cette séance."));
    QVERIFY(!f.state.busy());
}

// Offline, the check-in ends with the connection message, leaves the rows as they were and is not
// written to the local outbox. readOutbox returns a task, so it is awaited before its result is
// checked.
void TeacherPresenceStateTest::checkInWithoutConnectionIsNotKept()
{
    BoardFixture f;
    test::waitFor(f.state.reload());
    f.server().goOffline();
    test::waitFor(f.state.checkInFlow(Json{{"id", 11}}, QStringLiteral("manual")));
    QCOMPARE(f.ui.snackBars().current(),
             QStringLiteral("Serveur Quillmar inaccessible. Les donnees locales restent disponibles."));
    QVERIFY(!f.state.busy());
    QVERIFY(test::waitFor(f.s.fixture.store->readOutbox()).isEmpty());
    QCOMPARE(titles(f.state), QStringList{"Maths · "});
}

// Neither call carries an id that is accepted: the check-in item has none, and the check-out id is
// the string "17", which itemId refuses. Both return before going busy or sending anything. The
// short wait lets any stray request arrive before the emptiness check.
void TeacherPresenceStateTest::sessionWithoutIdSendsNothing()
{
    BoardFixture f;
    test::waitFor(f.state.reload());
    f.server().clearRequests();
    QSignalSpy busy(&f.state, &TeacherPresenceScreenState::busyChanged);
    test::waitFor(f.state.checkInFlow(Json{{"subject_name", "Maths"}}, QStringLiteral("manual")));
    test::waitFor(f.state.checkOutFlow(Json{{"id", "17"}, {"checked_out_at", nullptr}}));
    QTest::qWait(50);
    QVERIFY(f.server().requests().isEmpty());
    QCOMPARE(busy.count(), 0);
}

// A check-out posts to a path built from the attendance id with a fixed manual method, reloads,
// and shows no snack bar when it succeeds. A second check-out given only an id is still sent, and
// its refusal is shown without a reload.
void TeacherPresenceStateTest::checkOutClosesTheCheckInSilently()
{
    BoardFixture f;
    test::waitFor(f.state.reload());
    const QString path = QStringLiteral("/api/teacher-presence/17/check-out");
    f.server().answer(path, FakeReply::ok(Json{{"queued", false}}));
    Json closed = overviewWith({"Maths"});
    // The reload answer marks attendance 17 closed, so openCount can fall to 0 only if the state
    // really reloaded after the POST.
    closed["attendance"][0]["checked_out_at"] = "10:00";
    f.server().answer(kOverview, FakeReply::ok(closed));
    f.server().clearRequests();

    test::waitFor(f.state.checkOutFlow(f.state.overview()->at("attendance").at(0)));
    QCOMPARE(f.methodsAndPaths(), (QStringList{"POST " + path, "GET " + kOverview}));
    QCOMPARE(f.server().requests().first().json(), (Json{{"method", "manual"}}));
    QCOMPARE(f.state.openCount(), 0);
    QVERIFY(f.ui.snackBars().current().isEmpty());

    f.server().answer(path, failure(409, "Ce pointage est déjà clôturé."));
    f.server().clearRequests();
    test::waitFor(f.state.checkOutFlow(Json{{"id", 17}}));
    QCOMPARE(f.methodsAndPaths(), QStringList{"POST " + path});
    QCOMPARE(f.ui.snackBars().current(), QStringLiteral("Ce pointage est déjà clôturé."));
    QVERIFY(!f.state.busy());
}

QTEST_MAIN(TeacherPresenceStateTest)
#include "test_teacher_presence_state.moc"
