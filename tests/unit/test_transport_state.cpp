// The transport page's state against a loopback server: what an overview gives the view, the
// action runner (busy key, reload, snack bars) and loads that fail or overlap.
#include "screens/transport_screen/transport_screen_state.h"
#include "services/api_exception.h"
#include "support/session_fixture.h"
#include "support/state_window.h"
#include "support/wait_for.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

namespace {

// Every overview load goes to this path. The fixture answers it, and the tests count requests to
// it to tell whether a reload happened.
const QString kOverview = QStringLiteral("/api/transport");

// Trip 5 is planned and has one waiting passenger; trip 6 is completed. The bare 3 among the stops
// is not an object, yet two stops are expected below, so such entries must not be listed or
// counted. There is no list of driver users, and "vehicles" is empty, which gives the count of 0
// buses.
const Json kManagerOverview = Json::parse(R"({
  "profile": "manager", "can_manage": true, "can_operate": true,
  "configuration": {"stops": [{"id": 1}, {"id": 2}, 3], "routes": [{"id": 1}], "vehicles": [],
                    "drivers": [{"id": 1}, {"id": 2}], "students": [{"id": 101}, {"id": 102}, {"id": 103}]},
  "assignments": [{"student": {"name": "Awa"}}],
  "trips": [{"id": 5, "status": "planned", "route": {"code": "L1"},
             "passengers": [{"id": 31, "status": "waiting", "student": {"id": 101, "name": "Awa"}}]},
            {"id": 6, "status": "completed", "passengers": [{"id": 32, "status": "boarded", "student": {"id": 102}}]}]
})");

// Builds an error body of the form {"error": {"code", "message"}}. The succeeded-write test
// expects the state's error() to be exactly this message.
FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// Answers the overview before handing over the session. The first test expects loading() to be
// already true when construction ends, so setSession is what starts the first load. The members
// are destroyed in reverse order, so the state goes before the window and the session it was
// given.
struct StateFixture {
    explicit StateFixture(const Json &overview = kManagerOverview) : s(SessionFixture::State::SignedIn)
    {
        ui.adopt(state);
        server().answer(kOverview, FakeReply::ok(overview));
        state.setSession(&s.session);
    }

    FakeServer &server() { return s.fixture.server; }
    // Waits for the task that reload() returns, so the assertions that follow see the load
    // finished or failed.
    void load() { test::waitFor(state.reload()); }

    SessionFixture s;
    StateWindow ui;
    TransportScreenState state;
};

// Trips named by their ids; 0 stands for a trip the server sent without one.
Json tripsWithIds(const QList<int> &ids)
{
    // Each id gives a planned trip whose route code is "T" plus the id; for example {5, 6} gives
    // T5 and T6. The overview holds only can_operate and the trips, so the counts and other lists
    // stay empty.
    Json trips = Json::array();
    for (const int id : ids) {
        Json trip{{"status", "planned"}, {"route", {{"code", "T" + std::to_string(id)}}}};
        if (id != 0)
            trip["id"] = id;
        trips.push_back(trip);
    }
    return Json{{"can_operate", true}, {"trips", trips}};
}

// Collects the indices of open cards in row order. If only the third trip is open, the result is
// {2}.
QList<int> expandedRows(const TransportScreenState &state)
{
    QList<int> rows;
    const QList<TransportTripRow> &trips = state.trips();
    for (int row = 0; row < trips.size(); ++row) {
        if (trips.at(row).expanded)
            rows.append(row);
    }
    return rows;
}

// Keyed by label, because the test compares the counts as a set and not in the order the state
// gives them.
QVariantMap counts(const TransportScreenState &state)
{
    QVariantMap found;
    for (const TransportCountRow &count : state.counts())
        found.insert(count.label, count.value);
    return found;
}

} // namespace

class TransportStateTest : public QObject {
    Q_OBJECT

private slots:
    void overviewGivesTheViewItsRows();
    void flagsAreExactlyTrue_data();
    void flagsAreExactlyTrue();
    void runnerHoldsTheKeyThenReloadsAndReports();
    void refusedWriteReportsAndKeepsTheOverview();
    void succeededWriteWithAFailedReloadShowsBoth();
    void actionsAreRefusedWhereTheRowOffersNone();
    void openCardFollowsItsTrip_data();
    void openCardFollowsItsTrip();
    void olderLoadNeverReplacesANewerOne();
};

void TransportStateTest::overviewGivesTheViewItsRows()
{
    StateFixture f;
    // Before any load has finished, both flags are up. They drop once the load is done.
    QVERIFY(f.state.loading());
    QVERIFY(f.state.showsSpinner());
    f.load();
    QVERIFY(!f.state.loading());
    QVERIFY(!f.state.showsSpinner());
    QVERIFY(f.state.canManage());
    QVERIFY(f.state.canOperate());
    // The assigned pupils are counted from the assignments, not from the configuration's pupils.
    const QVariantMap expected{{"Arrêts", 2}, {"Lignes", 1}, {"Bus", 0}, {"Chauffeurs", 2}, {"Élèves affectés", 1}};
    QCOMPARE(counts(f.state), expected);
    QCOMPARE(f.state.stops().size(), 2);
    QCOMPARE(f.state.students().size(), 3);
    QVERIFY(f.state.driverUsers().isEmpty());

    const QList<TransportTripRow> &trips = f.state.trips();
    QCOMPARE(trips.size(), 2);
    const TransportTripRow &planned = trips.at(0);
    // Only the planned trip offers a next step. The completed one has no action and cannot be
    // operated.
    QCOMPARE(planned.action, QStringLiteral("start"));
    QVERIFY(planned.operable);
    QVERIFY(planned.passengers);
    const TransportPassengerRow &waiting = planned.passengers->at(0);
    QVERIFY(waiting.buttons);
    // The waiting passenger gets two buttons, and the refused-actions test treats these as the
    // only choices for a waiting pupil.
    QCOMPARE(waiting.buttons->count(), 2);
    const TransportTripRow &completed = trips.at(1);
    QCOMPARE(completed.action, QString());
    QVERIFY(!completed.operable);

    // A card opened by the user stays open across reloads, and its trip keeps its passengers'
    // list, so that their rows on screen stay too.
    const RowListModel *passengersBefore = trips.at(1).passengers.get();
    f.state.setTripExpanded(1, true);
    f.load();
    // Row 0 was never opened, so the reload must not open it.
    QVERIFY(!f.state.trips().at(0).expanded);
    QVERIFY(f.state.trips().at(1).expanded);
    QCOMPARE(f.state.trips().at(1).passengers.get(), passengersBefore);
}

void TransportStateTest::flagsAreExactlyTrue_data()
{
    QTest::addColumn<QByteArray>("overview");
    QTest::addColumn<bool>("manage");
    QTest::addColumn<bool>("operate");
    // Only a JSON true sets a flag. A missing key, 1 or the string "true" all read as false, and
    // each flag is read on its own.
    QTest::newRow("true") << QByteArray(R"({"can_manage": true, "can_operate": true})") << true << true;
    QTest::newRow("missing") << QByteArray(R"({"profile": "manager"})") << false << false;
    QTest::newRow("truthy others") << QByteArray(R"({"can_manage": 1, "can_operate": "true"})") << false << false;
    QTest::newRow("operate only") << QByteArray(R"({"can_manage": false, "can_operate": true})") << false << true;
}

void TransportStateTest::flagsAreExactlyTrue()
{
    QFETCH(QByteArray, overview);
    QFETCH(bool, manage);
    QFETCH(bool, operate);
    StateFixture f(Json::parse(overview.toStdString()));
    f.load();
    QCOMPARE(f.state.canManage(), manage);
    QCOMPARE(f.state.canOperate(), operate);
}

void TransportStateTest::runnerHoldsTheKeyThenReloadsAndReports()
{
    StateFixture f;
    f.load();
    QSignalSpy busy(&f.state, &TransportScreenState::busyChanged);
    QString keyDuringAction;
    bool reloadedBeforeReport = false;
    // The action runs inside run(), so the key it reads is the one run() holds while busy.
    TransportScreenState::Action action = [&]() -> QCoro::Task<> {
        keyDuringAction = f.state.busyAction();
        co_return;
    };
    const int loadsBefore = f.server().countTo(kOverview);
    // Fires when the snack bar shows its message. It records whether exactly one overview load has
    // happened by then, which proves the reload comes before the report.
    connect(&f.ui.snackBars(), &SnackBars::currentChanged, &f.state,
            [&] { reloadedBeforeReport = f.server().countTo(kOverview) == loadsBefore + 1; });
    test::waitFor(f.state.run(QStringLiteral("create-stop"), action, QStringLiteral("Arrêt créé.")));
    QCOMPARE(keyDuringAction, QStringLiteral("create-stop"));
    QVERIFY(!f.state.busy());
    // Two busyChanged signals, one for going busy and one for going idle.
    QCOMPARE(busy.count(), 2);
    QCOMPARE(f.server().countTo(kOverview), loadsBefore + 1);
    QVERIFY(reloadedBeforeReport);
    QCOMPARE(f.ui.snackBars().current(), QStringLiteral("Arrêt créé."));
}

void TransportStateTest::refusedWriteReportsAndKeepsTheOverview()
{
    StateFixture f;
    f.load();
    const int loadsBefore = f.server().countTo(kOverview);
    TransportScreenState::Action action = []() -> QCoro::Task<> {
        // A thrown ApiException stands for a refused write. Its message must replace the success
        // text in the snack bar.
        throw ApiException(QStringLiteral("api_error"), QStringLiteral("Ce trajet est clôturé."));
        co_return;
    };
    test::waitFor(f.state.run(QStringLiteral("trip-5-in_progress"), action, QStringLiteral("Trajet démarré.")));
    QCOMPARE(f.ui.snackBars().current(), QStringLiteral("Ce trajet est clôturé."));
    // No reload follows a refused write, and error() stays empty. The refusal is reported only by
    // the snack bar, and the loaded trips are kept.
    QCOMPARE(f.server().countTo(kOverview), loadsBefore);
    QVERIFY(!f.state.busy());
    QCOMPARE(f.state.trips().size(), 2);
    QVERIFY(f.state.error().isEmpty());
}

void TransportStateTest::succeededWriteWithAFailedReloadShowsBoth()
{
    StateFixture f;
    f.load();
    // The test relies on this failure reaching only the reload after the write, since the load at
    // the end is expected to succeed and clear the error.
    f.server().answerNext(kOverview, failure(500, "Serveur indisponible."));
    TransportScreenState::Action action = []() -> QCoro::Task<> { co_return; };
    test::waitFor(f.state.run(QStringLiteral("create-route"), action, QStringLiteral("Ligne créée.")));
    QCOMPARE(f.ui.snackBars().current(), QStringLiteral("Ligne créée."));
    QCOMPARE(f.state.error(), QStringLiteral("Serveur indisponible."));
    // The failed reload keeps the trips from the earlier load rather than emptying the list.
    QCOMPARE(f.state.trips().size(), 2);

    // The next successful load clears the error.
    f.load();
    QVERIFY(f.state.error().isEmpty());
}

void TransportStateTest::actionsAreRefusedWhereTheRowOffersNone()
{
    StateFixture f;
    f.load();
    // Clears earlier requests, so any request sent by the calls below would show up in the final
    // check.
    f.server().clearRequests();
    f.state.markAttendance(1, 0, QStringLiteral("alighted")); // completed trip
    f.state.markAttendance(0, 0, QStringLiteral("alighted")); // waiting pupil: board or absent only
    f.state.markAttendance(0, 5, QStringLiteral("boarded"));  // no such passenger
    f.state.changeTripStatus(0, QStringLiteral("completed")); // a planned trip is never finished
    f.state.changeTripStatus(1, QStringLiteral("in_progress"));
    // Row 9 does not exist, so an out-of-range trip must be ignored.
    f.state.changeTripStatus(9, QStringLiteral("in_progress"));
    // Gives any action that did start time to reach the loopback server before the checks.
    QTest::qWait(100);
    QVERIFY(!f.state.busy());
    QVERIFY(f.server().requests().isEmpty());
}

void TransportStateTest::openCardFollowsItsTrip_data()
{
    QTest::addColumn<QList<int>>("before");
    QTest::addColumn<int>("openedRow");
    QTest::addColumn<QList<int>>("after");
    QTest::addColumn<QList<int>>("openRows");
    // In "reordered", trip 5 is opened at row 0 and ends at row 2 after 7, 6, 5. In "a trip added
    // on top", row 1 is trip 6, which moves to row 2 after 8, 5, 6. In "the opened trip gone",
    // trip 5 disappears, so nothing stays open.
    QTest::newRow("reordered") << QList<int>{5, 6, 7} << 0 << QList<int>{7, 6, 5} << QList<int>{2};
    QTest::newRow("a trip added on top") << QList<int>{5, 6} << 1 << QList<int>{8, 5, 6} << QList<int>{2};
    QTest::newRow("the opened trip gone") << QList<int>{5, 6} << 0 << QList<int>{6, 7} << QList<int>{};
    // Trips without an id cannot be told apart: opening one must not open the others later.
    QTest::newRow("trips without an id") << QList<int>{0, 0, 5} << 0 << QList<int>{0, 0, 5} << QList<int>{};
}

void TransportStateTest::openCardFollowsItsTrip()
{
    QFETCH(QList<int>, before);
    QFETCH(int, openedRow);
    QFETCH(QList<int>, after);
    QFETCH(QList<int>, openRows);
    StateFixture f(tripsWithIds(before));
    f.load();
    f.state.setTripExpanded(openedRow, true);
    // Replaces the answer for this and later loads, so the reload at the end sees the same trips.
    f.server().answer(kOverview, FakeReply::ok(tripsWithIds(after)));
    f.load();
    QCOMPARE(expandedRows(f.state), openRows);

    // Closed at its new row, the card stays closed through the next reload.
    for (const int row : openRows)
        f.state.setTripExpanded(row, false);
    f.load();
    QCOMPARE(expandedRows(f.state), QList<int>{});
}

void TransportStateTest::olderLoadNeverReplacesANewerOne()
{
    // The fixture's usual answer is a driver overview. Only the first request gets the slow
    // manager answer.
    StateFixture f(Json{{"profile", "driver"}});
    FakeReply slow = FakeReply::ok(Json{{"profile", "manager"}});
    slow.delayMs = 600;
    f.server().answerNext(kOverview, slow);
    // Started and not awaited, so the second load below overlaps it.
    QCoro::Task<> older = f.state.reload();
    // Waits until the server has received the first request, so the second load is certain to be
    // sent after it.
    QTRY_COMPARE(f.server().countTo(kOverview), 1);
    f.load();
    // The fast second load gives the driver banner.
    QCOMPARE(f.state.bannerText(), QStringLiteral("Vos trajets et vos passagers uniquement. Les pointages peuvent être "
                                                  "conservés hors ligne."));
    // The slow first answer is still out, but it would be dropped: it keeps no spinner up.
    QVERIFY(!f.state.loading());
    // Once the slow manager answer arrives, the state must drop it, keeping the driver banner and
    // no spinner.
    test::waitFor(std::move(older));
    QVERIFY(!f.state.loading());
    QVERIFY(f.state.bannerText().startsWith(QStringLiteral("Vos trajets")));
}

// QTEST_MAIN provides the application object whose event loop carries the loads, signals and snack
// bars.
QTEST_MAIN(TransportStateTest)
#include "test_transport_state.moc"
