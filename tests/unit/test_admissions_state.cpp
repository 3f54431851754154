// The admissions screen's state against a loopback server: what a load keeps, which load wins,
// what an action sends and when it reloads, and what a closed screen still does.
#include "screens/admissions_management_screen/admissions_management_screen_state.h"
#include "services/detached_task.h"
#include "support/session_fixture.h"
#include "support/state_window.h"
#include "support/test_waits.h"
#include "support/wait_for.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// Both the list loads (GET) and the actions (POST) go to this one path, so the helpers below tell
// them apart by method.
const QString kPath = QStringLiteral("/api/admissions");

// Builds a list whose student_name is "Élève " followed by the id. A test's titles therefore show
// which ids are on screen: {3, "admise"} gives "Élève 3".
Json requests(std::initializer_list<std::pair<qint64, const char *>> rows)
{
    Json list = Json::array();
    for (const auto &[id, status] : rows)
        list.push_back(Json{{"id", id}, {"status", status}, {"student_name", "Élève " + std::to_string(id)}});
    return list;
}

// Builds an error reply with code "api_error" and the given message; the tests expect that message
// word for word in the state's error or in a snack bar.
FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// The GET route returns `listed` as it is when each request arrives, because the lambda captures
// `this`, so a test can change `listed` between two loads. The POST route echoes the body it
// received. The members are built in declaration order before this body runs, so `state` and the
// session already exist here.
struct StateFixture {
    StateFixture()
    {
        server().route("GET", kPath, [this](const RecordedRequest &) { return FakeReply::ok(listed); });
        server().route("POST", kPath, [](const RecordedRequest &request) { return FakeReply::ok(request.json()); });
        state->setSession(&s.session);
        ui.adopt(*state);
    }

    FakeServer &server() { return s.fixture.server; }
    // Starts a reload and waits until its task has finished, so the checks that follow see the
    // state after the answer.
    void load() { test::waitFor(state->reload()); }
    // Titles of the cards currently shown, in display order, which therefore reflects the active
    // filter.
    QStringList titles() const
    {
        QStringList found;
        for (const AdmissionCardRow &card : state->cards())
            found.append(card.title);
        return found;
    }
    QList<RecordedRequest> posts() const
    {
        QList<RecordedRequest> sent;
        for (const RecordedRequest &request : s.fixture.server.requestsTo(kPath)) {
            if (request.method == "POST")
                sent.append(request);
        }
        return sent;
    }
    // All requests to the path minus the POSTs gives the number of loads, e.g. 5 requests with 2
    // POSTs means 3 loads. Tests compare this count before and after an action to see whether the
    // action reloaded.
    int gets() const { return s.fixture.server.countTo(kPath) - static_cast<int>(posts().size()); }

    SessionFixture s;
    Json listed = requests({{1, "nouvelle"}, {2, "en_etude"}, {3, "admise"}});
    StateWindow ui;
    // Held in a unique_ptr so closedScreenIgnoresLateAnswers can destroy the state while its
    // requests are still out. Being the last member, it is also destroyed first, before the window
    // and the session.
    std::unique_ptr<AdmissionsManagementScreenState> state = std::make_unique<AdmissionsManagementScreenState>();
};

} // namespace

class AdmissionsStateTest : public QObject {
    Q_OBJECT

private slots:
    void filterSurvivesReloads();
    void failedLoadKeepsThePreviousRequests();
    void latestLoadWins();
    void actionSendsIdAndActionThenReloads_data();
    void actionSendsIdAndActionThenReloads();
    void refusedActionReportsWithoutReload();
    void oneActionAtATimePerRequest_data();
    void oneActionAtATimePerRequest();
    void actionWithoutConnectionQueuesNothing();
    void requestWithoutIdSendsNothing();
    void closedScreenIgnoresLateAnswers();
};

// The filter is kept by the state, not by a given list: it narrows the cards without a reload and
// survives a reload whose contents differ.
void AdmissionsStateTest::filterSurvivesReloads()
{
    StateFixture f;
    QVERIFY(f.state->loading()); // from creation until the first load ends
    f.load();
    QVERIFY(!f.state->loading());
    QCOMPARE(f.titles(), (QStringList{"Élève 1", "Élève 2", "Élève 3"}));

    // Choosing a filter narrows the cards at once, with no new request.
    f.state->chooseFilter(QStringLiteral("en_etude"));
    QCOMPARE(f.titles(), QStringList{"Élève 2"});
    f.state->chooseFilter(QStringLiteral("en_etude")); // the selected chip again keeps it
    f.state->chooseFilter(QStringLiteral("admise"));   // no chip of that value
    QCOMPARE(f.state->filter(), QStringLiteral("en_etude"));

    // In the new list, id 2 has moved to "rejetee", so under the kept filter only ids 4 and 5 are
    // left.
    f.listed = requests({{4, "en_etude"}, {2, "rejetee"}, {5, "en_etude"}});
    f.load();
    QCOMPARE(f.state->filter(), QStringLiteral("en_etude"));
    QCOMPARE(f.titles(), (QStringList{"Élève 4", "Élève 5"}));
    // A card names the request by its place in the whole list, which the actions use.
    QCOMPARE(f.state->cards().at(1).requestIndex, 2);
}

// A failed first load sets the error and leaves the list empty. A successful load clears the
// error. A later failure (403) sets the error again but keeps the three requests loaded before it.
void AdmissionsStateTest::failedLoadKeepsThePreviousRequests()
{
    StateFixture f;
    // answerNext queues a reply for the next request only; the load after it gets the normal route
    // again.
    f.server().answerNext(kPath, failure(500, "Serveur indisponible."));
    f.load();
    QCOMPARE(f.state->error(), QStringLiteral("Serveur indisponible."));
    QVERIFY(f.state->cards().isEmpty());
    QVERIFY(!f.state->loading());

    f.load();
    QCOMPARE(f.state->error(), QString());
    QCOMPARE(f.titles().size(), 3);

    f.server().answerNext(kPath, failure(403, "Accès refusé."));
    f.load();
    QCOMPARE(f.state->error(), QStringLiteral("Accès refusé."));
    QCOMPARE(f.titles(), (QStringList{"Élève 1", "Élève 2", "Élève 3"}));
}

// The first load's answer, id 9, is held for 400 ms while the second answers at once with ids 1
// and 2. The older answer must change neither the cards nor `loading` when it finally lands.
void AdmissionsStateTest::latestLoadWins()
{
    StateFixture f;
    FakeReply slow = FakeReply::ok(requests({{9, "nouvelle"}}));
    slow.delayMs = 400;
    f.server().answerNext(kPath, slow);
    f.server().answerNext(kPath, FakeReply::ok(requests({{1, "nouvelle"}, {2, "nouvelle"}})));

    QCoro::Task<> first = f.state->reload();
    QTest::qWait(50); // the first request leaves first
    QCoro::Task<> second = f.state->reload();
    test::waitFor(std::move(second));
    QCOMPARE(f.titles(), (QStringList{"Élève 1", "Élève 2"}));
    QVERIFY(!f.state->loading());
    // Waiting on the first task lets its held reply arrive; the cards still come from the second
    // load.
    test::waitFor(std::move(first));
    QCOMPARE(f.titles(), (QStringList{"Élève 1", "Élève 2"}));
    QVERIFY(!f.state->loading());
}

void AdmissionsStateTest::actionSendsIdAndActionThenReloads_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("review") << "review";
    QTest::newRow("reject") << "reject";
}

// The list gives the id as the float 2301.0. The POST must still send the integer 2301, with id
// before action, and then reload exactly once with no snack bar.
void AdmissionsStateTest::actionSendsIdAndActionThenReloads()
{
    QFETCH(QString, action);
    StateFixture f;
    f.listed = Json::array({{{"id", 2301.0}, {"status", "nouvelle"}}});
    f.load();
    const int loads = f.gets();
    test::waitFor(f.state->actionFlow(f.state->admissionsList().first(), action));

    QCOMPARE(f.posts().size(), 1);
    const Json body = f.posts().first().json();
    // The expected body is built as raw text, so a float id such as 2301.0 or another key order
    // would fail the comparison.
    const QByteArray expected = QByteArray(R"({"id":2301,"action":")") + action.toUtf8() + QByteArray("\"}");
    QCOMPARE(json::dump(body), expected);
    QVERIFY(body.at("id").is_number_integer());
    QCOMPARE(f.gets(), loads + 1);
    QVERIFY(f.ui.snackBars().current().isEmpty());
}

// A refused action (422) shows its message in a snack bar, leaves the screen's error empty and
// does not reload.
void AdmissionsStateTest::refusedActionReportsWithoutReload()
{
    StateFixture f;
    f.load();
    const int loads = f.gets();
    f.server().answerNext(kPath, failure(422, "Demande déjà traitée."));
    test::waitFor(f.state->actionFlow(f.state->admissionsList().at(1), QStringLiteral("reject")));
    QCOMPARE(f.ui.snackBars().current(), QStringLiteral("Demande déjà traitée."));
    QCOMPARE(f.gets(), loads);
    QCOMPARE(f.state->error(), QString());
}

void AdmissionsStateTest::oneActionAtATimePerRequest_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("status");
    QTest::newRow("review pressed twice, answered") << "review"
                                                    << "review" << 200;
    QTest::newRow("reject then review, refused") << "reject"
                                                 << "review" << 422;
}

// While the server holds the first action, a second one on the same request sends nothing, and
// an action on another request still goes; once the first has its answer, or its failure, the
// request takes an action again.
void AdmissionsStateTest::oneActionAtATimePerRequest()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, status);
    StateFixture f;
    f.load();
    // This route replaces the fixture's POST route: each action is held 400 ms and then echoed or
    // refused, depending on the row's status.
    f.server().route("POST", kPath, [status](const RecordedRequest &request) {
        FakeReply held = status == 200 ? FakeReply::ok(request.json()) : failure(status, "Demande déjà traitée.");
        held.delayMs = 400;
        return held;
    });
    const Json request = f.state->admissionsList().first();

    QCoro::Task<> running = f.state->actionFlow(request, first);
    // Waits until the first POST has reached the server, so that the action is in flight before
    // the checks below.
    QVERIFY(QTest::qWaitFor([&f] { return f.posts().size() == 1; }, test::kWaitMs));
    QVERIFY(f.state->isSending(1));
    // Actions in flight are keyed by the request id as text, "1" here, with the action as the
    // value.
    QCOMPARE(f.state->sendingActions(), (QVariantMap{{QStringLiteral("1"), first}}));
    test::waitFor(f.state->actionFlow(request, second));
    // The same request reached through actionFlow and through act with list index 0 sends nothing
    // while the first action is held, so there is still one POST.
    f.state->act(0, second);
    QCOMPARE(f.posts().size(), 1);
    // The request with id 2 is not blocked by the one with id 1 and sends at once.
    test::waitFor(f.state->actionFlow(f.state->admissionsList().at(1), QStringLiteral("review")));
    QCOMPARE(f.posts().size(), 2);

    // Whether the held action was answered or refused, the request's in-flight mark is cleared
    // once it ends.
    test::waitFor(std::move(running));
    QVERIFY(!f.state->isSending(1));
    QVERIFY(f.state->sendingActions().isEmpty());
    // The only POST sent for request 1 carried the first action, not the second.
    QCOMPARE(f.posts().first().json().at("action"), Json(json::toStd(first)));
    // With the first action over, the same request sends again, which makes the third POST.
    test::waitFor(f.state->actionFlow(request, second));
    QCOMPARE(f.posts().size(), 3);
}

// With the server offline, the action shows the offline message, writes nothing to the store's
// outbox and keeps the three loaded requests.
void AdmissionsStateTest::actionWithoutConnectionQueuesNothing()
{
    StateFixture f;
    f.load();
    f.server().goOffline();
    test::waitFor(f.state->actionFlow(f.state->admissionsList().first(), QStringLiteral("review")));
    QCOMPARE(f.ui.snackBars().current(),
             QStringLiteral("Serveur Quillmar inaccessible. Les donnees locales restent disponibles."));
    QVERIFY(test::waitFor(f.s.fixture.store->readOutbox()).isEmpty());
    QCOMPARE(f.titles().size(), 3);
}

// Without an id, neither an action nor a follow-up sends a POST; a snack bar explains why.
void AdmissionsStateTest::requestWithoutIdSendsNothing()
{
    StateFixture f;
    f.listed = Json::array({{{"status", "nouvelle"}, {"student_name", "Sans numéro"}}});
    f.load();
    test::waitFor(f.state->actionFlow(f.state->admissionsList().first(), QStringLiteral("review")));
    test::waitFor(f.state->followUpFlow(f.state->admissionsList().first()));
    QVERIFY(f.posts().isEmpty());
    QCOMPARE(f.ui.snackBars().current(),
             QStringLiteral("Cette demande n’a pas d’identifiant : elle ne peut pas être modifiée."));
}

// A reload and a refused action are started detached, and then the state is destroyed. Three
// requests in all (the first load, the detached reload and the POST) show that both left before
// the state went away. An empty snack bar afterwards shows that the refusal message never
// surfaced.
void AdmissionsStateTest::closedScreenIgnoresLateAnswers()
{
    StateFixture f;
    f.load();
    f.server().delay(kPath, 300);
    f.server().route("POST", kPath, [](const RecordedRequest &) { return failure(422, "Trop tard."); });
    quillmar::startDetached(f.state->reload());
    quillmar::startDetached(f.state->actionFlow(f.state->admissionsList().first(), QStringLiteral("review")));
    f.state.reset();
    QTRY_COMPARE(f.server().countTo(kPath), 3);
    QTest::qWait(500); // both answers land on a state that is gone
    QVERIFY(f.ui.snackBars().current().isEmpty());
}

// Unlike the rules tests, these create an application object, since loads, actions and the waits
// on them run through the event loop.
QTEST_MAIN(AdmissionsStateTest)
#include "test_admissions_state.moc"
