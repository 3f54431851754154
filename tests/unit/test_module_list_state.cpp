// The record list's state against a loopback server: what a load asks for and keeps, and the
// request chain of a tap.
#include "screens/module_list/module_list_screen_state.h"
#include "screens/module_list/module_record_model.h"
#include "support/session_fixture.h"
#include "support/state_window.h"
#include "support/wait_for.h"
#include "widgets/notes_by_subject/notes_report.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

namespace {

// records builds a JSON array of minimal records, e.g. records({1, 2}) gives [{"id": 1, "title":
// "N1"}, {"id": 2, "title": "N2"}].
Json records(std::initializer_list<qint64> ids)
{
    Json list = Json::array();
    for (const qint64 id : ids)
        list.push_back(Json{{"id", id}, {"title", "N" + std::to_string(id)}});
    return list;
}

// failure wraps a message in the error envelope with the given HTTP status; the tests expect the
// state's error() to be exactly that message.
FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// The members are built in declaration order (session, window, state) and destroyed in reverse, so
// the session outlives the state that points at it; the constructor body then gives the state its
// session and key before the window adopts it.
struct ListFixture {
    explicit ListFixture(const QString &key, QStringList roles = {QStringLiteral("ROLE_ADMIN")})
        : s(SessionFixture::State::SignedIn, std::move(roles))
    {
        state.setSession(&s.session);
        state.setModuleKey(key);
        ui.adopt(state);
    }

    FakeServer &server() { return s.fixture.server; }
    // load blocks until the reload task has finished, so the checks after it see the settled
    // state.
    void load() { test::waitFor(state.reload()); }

    SessionFixture s;
    StateWindow ui;
    ModuleListScreenState state;
};

// targetsTo lists "METHOD target" for each request to a path, where the target keeps the query
// string that the path leaves out.
QStringList targetsTo(const FakeServer &server, const QString &path)
{
    QStringList targets;
    for (const RecordedRequest &request : server.requestsTo(path))
        targets.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.target);
    return targets;
}

} // namespace

class ModuleListStateTest : public QObject {
    Q_OBJECT

private slots:
    void cashAsksSummaryFirstWithSortedFilters();
    void failedSummaryStopsBeforeRecords();
    void failureKeepsRecordsUntilASuccess();
    void newestLoadWins();
    void offlineFollowsTheLastAnswer();
    void receivedMessageTapChain();
    void failedTapReportsAndDoesNotReload();
    void gradesReportInTheParentsLayoutOnly_data();
    void gradesReportInTheParentsLayoutOnly();
};

// Cash asks for its summary before its transactions, and the transactions query carries page 1, 50
// per page, then the filters sorted by key, even though student_id was set first.
void ModuleListStateTest::cashAsksSummaryFirstWithSortedFilters()
{
    ListFixture f(QStringLiteral("cash"));
    f.state.setFilters({{"student_id", "4"}, {"class_id", "2"}});
    f.server().answer("/api/cash/summary", FakeReply::ok(Json{{"balance", 1500}}));
    f.server().answer("/api/cash/transactions", FakeReply::ok(records({1, 2})));
    // Clearing the requests after the fixture is set up leaves only the two requests of this load
    // to count.
    f.server().clearRequests();
    f.load();

    const QList<RecordedRequest> sent = f.server().requests();
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent[0].path, QStringLiteral("/api/cash/summary"));
    QCOMPARE(sent[1].target, QStringLiteral("/api/cash/transactions?page=1&itemsPerPage=50&class_id=2&student_id=4"));
    QCOMPARE(f.state.records()->count(), 2);
    QCOMPARE(f.state.cashSummary().toMap().value("balance").toInt(), 1500);
    QVERIFY(!f.state.loading());
    QCOMPARE(f.state.content(), QStringLiteral("cards"));
}

// A refused summary stops the load before the transactions are asked for, shows the server's
// message as the error and leaves no summary.
void ModuleListStateTest::failedSummaryStopsBeforeRecords()
{
    ListFixture f(QStringLiteral("cash"));
    f.server().answer("/api/cash/summary", failure(403, "Accès refusé."));
    f.server().answer("/api/cash/transactions", FakeReply::ok(records({1})));
    f.server().clearRequests();
    f.load();

    QCOMPARE(f.server().countTo("/api/cash/transactions"), 0);
    QCOMPARE(f.state.error(), QStringLiteral("Accès refusé."));
    QCOMPARE(f.state.content(), QStringLiteral("error"));
    QVERIFY(f.state.cashSummary().isNull());
}

// A failed reload keeps the records and summary of the last success beside the error; the next
// success replaces both and clears the error.
void ModuleListStateTest::failureKeepsRecordsUntilASuccess()
{
    ListFixture f(QStringLiteral("cash"));
    f.server().answer("/api/cash/transactions", FakeReply::ok(records({1, 2})));
    f.server().answer("/api/cash/summary", FakeReply::ok(Json{{"balance", 10}}));
    f.load();

    // The failure is set only for the next transactions request, so the summary still succeeds and
    // only the records request fails.
    f.server().answerNext("/api/cash/transactions", failure(500, "Erreur serveur."));
    f.load();
    QCOMPARE(f.state.error(), QStringLiteral("Erreur serveur."));
    QCOMPARE(f.state.records()->count(), 2);
    QCOMPARE(f.state.cashSummary().toMap().value("balance").toInt(), 10);

    f.server().answer("/api/cash/summary", FakeReply::ok(Json{{"balance", 20}}));
    f.server().answer("/api/cash/transactions", FakeReply::ok(records({3})));
    f.load();
    QCOMPARE(f.state.error(), QString());
    QCOMPARE(f.state.records()->count(), 1);
    QCOMPARE(f.state.cashSummary().toMap().value("balance").toInt(), 20);
}

// Two overlapping reloads: the first gets a reply held back 300 ms and the second a fast one; the
// newer load's single record must stand even after the older reply lands.
void ModuleListStateTest::newestLoadWins()
{
    ListFixture f(QStringLiteral("notifications"));
    FakeReply slow = FakeReply::ok(records({1, 2, 3}));
    slow.delayMs = 300;
    // The two queued replies are handed out in order: the slow one to the first request to the
    // path, the fast one to the second.
    f.server().answerNext("/api/notifications", slow);
    f.server().answerNext("/api/notifications", FakeReply::ok(records({9})));

    QSignalSpy changes(&f.state, &ModuleListScreenState::contentChanged);
    f.server().clearRequests();
    QCoro::Task<> first = f.state.reload();
    // Waiting until the first request has reached the server binds the slow reply to the first
    // load; starting the second load earlier could swap the replies.
    QTRY_COMPARE(f.server().countTo("/api/notifications"), 1); // the slow answer goes to the first load
    QCoro::Task<> second = f.state.reload();
    test::waitFor(std::move(second));
    QCOMPARE(f.state.records()->count(), 1);
    QVERIFY(!f.state.loading()); // the overtaken load still out keeps no spinner up
    QVERIFY(changes.count() > 0);
    // The older answer, landing last, would bring back the records the newer load replaced.
    test::waitFor(std::move(first));
    QCOMPARE(f.state.records()->count(), 1);
    QCOMPARE(f.state.items().front().value("id", 0), 9);
}

// When the server goes offline the state raises its offline flag, keeps showing the records of the
// last load and sets no error.
void ModuleListStateTest::offlineFollowsTheLastAnswer()
{
    ListFixture f(QStringLiteral("notifications"));
    f.server().answer("/api/notifications", FakeReply::ok(records({1, 2})));
    f.load();
    QVERIFY(!f.state.offline());

    QSignalSpy offline(&f.state, &ModuleListScreenState::offlineChanged);
    f.server().goOffline();
    f.load();
    QVERIFY(f.state.offline());
    QVERIFY(!offline.isEmpty());
    QCOMPARE(f.state.records()->count(), 2); // served from the local copy
    QCOMPARE(f.state.error(), QString());
}

// Tapping a message sent by the user sends nothing; tapping one the user received marks it read,
// reloads the list and refreshes the dashboard, in that order.
void ModuleListStateTest::receivedMessageTapChain()
{
    ListFixture f(QStringLiteral("messages"));
    f.server().answer("/api/messages", FakeReply::ok(Json::array({{{"id", 3}, {"recipient", {{"id", 7}}}},
                                                                  {{"id", 4}, {"recipient", {{"id", 8}}}}})));
    f.server().answer("/api/messages/3/read", FakeReply::ok(Json::object()));
    f.load();
    f.server().clearRequests();

    test::waitFor(f.state.tapFlow(f.state.records()->record(1))); // one the user sent
    QVERIFY(f.server().requests().isEmpty());

    test::waitFor(f.state.tapFlow(f.state.records()->record(0)));
    QStringList sent;
    for (const RecordedRequest &request : f.server().requests())
        sent.append(QString::fromLatin1(request.method) + QLatin1Char(' ') + request.path);
    // The extra parentheses keep the commas inside the braces from splitting the QCOMPARE macro's
    // arguments.
    QCOMPARE(sent, (QStringList{"PATCH /api/messages/3/read", "GET /api/messages", "GET /api/dashboard"}));
}

// A failed retry sends its one POST, shows the server's message in a snack bar, and neither
// reloads the list nor asks for the dashboard.
void ModuleListStateTest::failedTapReportsAndDoesNotReload()
{
    ListFixture f(QStringLiteral("notification_deliveries"));
    f.server().answer("/api/notification-deliveries", FakeReply::ok(Json::array({{{"id", 5}, {"status", "failed"}}})));
    f.server().answer("/api/notification-deliveries/5/retry", failure(422, "Livraison impossible."));
    f.load();
    f.server().clearRequests();

    test::waitFor(f.state.tapFlow(f.state.records()->record(0)));
    QCOMPARE(targetsTo(f.server(), "/api/notification-deliveries/5/retry"),
             QStringList{"POST /api/notification-deliveries/5/retry"});
    QCOMPARE(f.server().countTo("/api/notification-deliveries"), 0);
    QCOMPARE(f.server().countTo("/api/dashboard"), 0);
    QCOMPARE(f.ui.snackBars().current(), QStringLiteral("Livraison impossible."));
}

// For a parent the report shows a pupil row (last name first), then subject, period and note rows
// titled by the record's fields; for a teacher it stays empty.
void ModuleListStateTest::gradesReportInTheParentsLayoutOnly_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QStringList>("titles"); // of the report's rows

    QTest::newRow("parent") << QStringList{QStringLiteral("ROLE_PARENT")}
                            << QStringList{QStringLiteral("Diallo Awa"), QStringLiteral("Maths"), QStringLiteral("T1"),
                                           QStringLiteral("Devoir")};
    QTest::newRow("teacher") << QStringList{QStringLiteral("ROLE_ENSEIGNANT")} << QStringList();
}

// The parents' grades layout shows the report of the records; the other layouts make none.
void ModuleListStateTest::gradesReportInTheParentsLayoutOnly()
{
    QFETCH(QStringList, roles);
    QFETCH(QStringList, titles);
    ListFixture f(QStringLiteral("notes"), roles);
    f.server().answer("/api/notes", FakeReply::ok(Json::array(
                                        {{{"id", 1},
                                          {"score", 14},
                                          {"evaluation_type", "Devoir"},
                                          {"period", "T1"},
                                          {"subject", {{"name", "Maths"}}},
                                          {"student", {{"id", 3}, {"first_name", "Awa"}, {"last_name", "Diallo"}}}}})));
    f.load();
    // The record list is filled in both layouts; only the report differs between them.
    QCOMPARE(f.state.records()->count(), 1);
    QStringList shown;
    for (const NotesReport::Row &row : f.state.report()->rows().rows())
        shown.append(row.title);
    QCOMPARE(shown, titles);
}

QTEST_MAIN(ModuleListStateTest)
#include "test_module_list_state.moc"
