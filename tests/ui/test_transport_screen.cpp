// The transport page as a real view over a loopback server: what each profile sees, the trip
// cards and passenger rows with their buttons, a driver starting a trip and checking a pupil in
// without a connection (queued, then synchronised), refused writes and failed loads; then the
// manager's dialogs, what they refuse and what they send.
#include "screens/transport_screen/transport_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtQml/QJSValue>
#include <QtTest/QtTest>

#include <ctime>

namespace {

// The trip writes target trip 5, the id of the only trip in kDriverOverview; the fixture applies
// them to trips[0].
const QString kOverview = QStringLiteral("/api/transport");
const QString kStatus = QStringLiteral("/api/transport/trips/5/status");
const QString kAttendance = QStringLiteral("/api/transport/trips/5/attendance");

// One planned pickup trip whose single pupil is waiting, with stops, a vehicle and a driver, so
// its card shows the full details.
const Json kDriverOverview = Json::parse(R"({
  "profile": "driver", "can_manage": false, "can_operate": true,
  "configuration": {"stops": [{"id": 1, "name": "Riviera"}]},
  "assignments": [],
  "trips": [{"id": 5, "status": "planned", "direction": "pickup", "scheduled_at": "2026-03-05T06:07:00Z",
             "route": {"code": "L1"}, "vehicle": {"label": "Car jaune"}, "driver": {"name": "Issouf Sanogo"},
             "passengers": [{"id": 31, "status": "waiting", "student": {"id": 101, "name": "Awa Kone"},
                             "pickup_stop": {"name": "Riviera"}, "dropoff_stop": {"name": "École"}}]}]
})");

// Trips that test the rules of the card: no status, an unknown one, a closed one and none of
// passengers, with date-times that parse, do not parse or are missing.
const Json kOperatorTrips = Json::parse(R"([
  {"id": 1, "route": {"code": "L1"}, "scheduled_at": "2026-03-05T06:07:00Z",
   "passengers": [{"id": 11, "student": {"id": 101, "name": "Awa Kone"}}]},
  {"id": 2, "status": "delayed", "direction": "dropoff", "route": {"code": "L2"}, "scheduled_at": "bientôt",
   "passengers": [{"id": 12, "status": "absent", "student": {"id": 102, "name": "Yao Kone"}}]},
  {"id": 3, "status": "cancelled", "route": {"code": "L3"},
   "passengers": [{"id": 13, "status": "boarded", "student": {"id": 103, "name": "Ama Diallo"}}]},
  {"id": 4, "status": "completed", "route": {"code": "L4"}, "passengers": []}
])");

// The server's error envelope; the page shows its message text.
FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// Depth-first search of the visual children by objectName, returning the first match; nullptr for
// a null root or no match.
QQuickItem *named(QQuickItem *root, const QString &name)
{
    if (!root)
        return nullptr;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            return child;
        if (QQuickItem *found = named(child, name))
            return found;
    }
    return nullptr;
}

// The same walk as named, but it keeps every match, including matches nested under a match.
void collect(QQuickItem *root, const QString &name, QList<QQuickItem *> &found)
{
    if (!root)
        return;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name)
            found.append(child);
        collect(child, name, found);
    }
}

// A marker text for a missing item, so an expected empty text never passes when the item was not
// found.
QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// isVisible also accounts for hidden ancestors, so a child of a collapsed section counts as not
// shown.
bool shownIn(QQuickItem *root, const char *name)
{
    QQuickItem *item = named(root, QLatin1String(name));
    return item && item->isVisible();
}

// A server that keeps one overview and changes it as the trip writes say, as the real one does.
struct ScreenFixture {
    // Signed in with the given roles; the fake server answers from the overview member, so writes
    // show up in the next load.
    explicit ScreenFixture(Json start = kDriverOverview, QStringList roles = {QStringLiteral("ROLE_CHAUFFEUR")})
        : s(SessionFixture::State::SignedIn, std::move(roles)), harness(QSize(1000, 1000)), overview(std::move(start))
    {
        // Returns the overview as it stands at each request.
        server().route("GET", kOverview, [this](const RecordedRequest &) { return FakeReply::ok(overview); });
        server().route("PATCH", kStatus, [this](const RecordedRequest &request) {
            // Only the first trip is updated, and the reply is that updated trip.
            overview["trips"][0]["status"] = request.json()["status"];
            return FakeReply::ok(overview["trips"][0]);
        });
        server().route("POST", kAttendance, [this](const RecordedRequest &request) {
            for (Json &passenger : overview["trips"][0]["passengers"]) {
                // Every passenger of the first trip whose pupil matches the sent student_id takes
                // the sent action as status.
                if (passenger["student"]["id"] == request.json()["student_id"])
                    passenger["status"] = request.json()["action"];
            }
            // The reply carries only the new status.
            return FakeReply::ok(Json{{"status", request.json()["action"]}});
        });
    }

    FakeServer &server() { return s.fixture.server; }

    // Creates the screen with the session, finds its state object and waits for the first load;
    // false if any step fails.
    bool open()
    {
        screen = harness.createScreen(QStringLiteral("TransportScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<TransportScreenState>(QStringLiteral("transportState"));
        if (!screen || !state || !waitIdle())
            return false;
        // Every card is built, also those below the window's edge.
        item("transportList")->setProperty("cacheBuffer", 4000);
        // A rendered frame, so the newly built cards exist before the test looks for them.
        return harness.waitForFrame();
    }
    // Waits until neither a load nor a write is running, then for a frame so bindings show the
    // result.
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !state->loading() && !state->busy(); }, test::kWaitMs) &&
               harness.waitForFrame();
    }

    // Lookups by objectName across the whole harness; shown and text cope with a missing item.
    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    QString text(const char *name) const { return textOf(item(name)); }

    // Only the cards whose delegates are built; open sets a large cache buffer so that covers the
    // whole list.
    QList<QQuickItem *> cards() const
    {
        QList<QQuickItem *> found;
        collect(screen, QStringLiteral("transportTripCard"), found);
        return found;
    }
    // The card whose title starts with `code`; delegates are not found in list order.
    QQuickItem *card(const QString &code) const
    {
        for (QQuickItem *candidate : cards()) {
            // The title reads "code · direction", so matching "L1 ·" never takes the card of a
            // code that merely starts with L1.
            if (textOf(named(candidate, QStringLiteral("tripTitle"))).startsWith(code + QStringLiteral(" ·")))
                return candidate;
        }
        return nullptr;
    }
    // Opens the card by setting its property instead of clicking; nullptr when no card matches.
    QQuickItem *expanded(const QString &code) const
    {
        QQuickItem *found = card(code);
        if (found)
            found->setProperty("expanded", true);
        return found;
    }
    // Empty for a null card, so callers can chain on a card that was not found.
    static QList<QQuickItem *> rows(QQuickItem *card)
    {
        QList<QQuickItem *> found;
        if (card)
            collect(card, QStringLiteral("transportPassengerRow"), found);
        return found;
    }
    // The labels of the buttons shown in a passenger row.
    static QStringList buttons(QQuickItem *row)
    {
        QList<QQuickItem *> found;
        for (const char *action : {"boarded", "absent", "alighted"})
            collect(row, QStringLiteral("passengerButton_") + QLatin1String(action), found);
        QStringList labels;
        for (QQuickItem *button : found) {
            if (button->isVisible())
                labels.append(textOf(button));
        }
        return labels;
    }

    // Holds the signed-in session and the fake server.
    SessionFixture s;
    QmlHarness harness;
    // The server's state; tests may edit it directly before a refresh.
    Json overview;
    QQuickItem *screen = nullptr;
    TransportScreenState *state = nullptr;
};

// A full network: L1 runs through stops 1 and 2, L2 only through stop 3, with one bus, one driver
// of id 4, one pupil of id 101, and no driver accounts.
const Json kNetwork = Json::parse(R"({
  "profile": "manager", "can_manage": true, "can_operate": true,
  "configuration": {
    "stops": [{"id": 1, "name": "Riviera"}, {"id": 2, "name": "Angré"}, {"id": 3, "name": "Palmiers"}],
    "routes": [{"id": 1, "code": "L1", "name": "Riviera", "stops": [{"id": 1, "position": 1, "name": "Riviera"},
                                                                   {"id": 2, "position": 2, "name": "Angré"}]},
               {"id": 2, "code": "L2", "name": "Palmiers", "stops": [{"id": 3, "position": 1, "name": "Palmiers"}]}],
    "vehicles": [{"id": 1, "label": "Car jaune", "capacity": 35}],
    "drivers": [{"id": 4, "name": "Issouf Sanogo"}],
    "students": [{"id": 101, "name": "Awa Kone", "class": "CM2", "matricule": "M-101"}],
    "driver_users": []},
  "assignments": [], "trips": []
})");

// A list read from a QML property may arrive wrapped in a QJSValue; unwrapping it lets toList and
// toMap work.
QVariant plain(const QVariant &value)
{
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

// What the topmost dialog shows: the item its frame holds.
QQuickItem *topDialog(const QmlHarness &harness)
{
    // nullptr when no dialog is open or its frame holds nothing yet.
    auto *frame = qobject_cast<QQuickItem *>(harness.dialogs().topContent());
    return frame && !frame->childItems().isEmpty() ? frame->childItems().constFirst() : nullptr;
}

// Searches only the topmost dialog.
QQuickItem *inDialog(const QmlHarness &harness, const char *name)
{
    return named(topDialog(harness), QLatin1String(name));
}

// Writes the text property directly; false when the field is missing or setProperty reports
// failure.
bool setField(const QmlHarness &harness, const char *name, const QString &text)
{
    QQuickItem *field = inDialog(harness, name);
    return field && field->setProperty("text", text);
}

// Picks an entry of a drop-down as a user would: its index changes and it says so.
bool choose(const QmlHarness &harness, const char *name, int index)
{
    QQuickItem *choice = inDialog(harness, name);
    // Emitting activated as well runs the handlers that react to a user's pick, which a bare index
    // change does not trigger.
    return choice && choice->setProperty("currentIndex", index) &&
           QMetaObject::invokeMethod(choice, "activated", Q_ARG(int, index));
}

// A manager's page over the network above; every write answers as created.
struct DialogFixture : ScreenFixture {
    // Signed in as administrator over the given network.
    explicit DialogFixture(Json network = kNetwork) : ScreenFixture(std::move(network), {QStringLiteral("ROLE_ADMIN")})
    {
        // Each create path answers 201 with id 99, so every save succeeds unless the dialog sends
        // nothing.
        for (const char *path : {"stops", "vehicles", "drivers", "routes", "assignments", "trips"})
            server().routeJson("POST", QStringLiteral("/api/transport/") + QLatin1String(path), 201,
                               Json{{"data", {{"id", 99}}}});
    }

    // Opens the dialog of that manager button; false when none opened.
    bool openDialog(const char *key)
    {
        // The manager buttons are named transportManage_ followed by the key, for example
        // transportManage_route.
        if (!harness.click(item(qPrintable(QStringLiteral("transportManage_") + QLatin1String(key)))))
            return false;
        // Waits for content in the top dialog frame, then for a frame so its fields are laid out.
        return QTest::qWaitFor([&] { return topDialog(harness) != nullptr; }, test::kWaitMs) && harness.waitForFrame();
    }
    bool save()
    {
        // True once every dialog has closed, which also happens when the dialog sends nothing.
        return harness.click(inDialog(harness, "transportDialogSave")) &&
               QTest::qWaitFor([&] { return harness.dialogs().openCount() == 0; }, test::kWaitMs);
    }
    // The bodies sent to that path in request order, whatever the method.
    QList<Json> sentTo(const char *path) const
    {
        QList<Json> bodies;
        for (const RecordedRequest &request :
             s.fixture.server.requestsTo(QStringLiteral("/api/transport/") + QLatin1String(path)))
            bodies.append(request.json());
        return bodies;
    }
};

} // namespace

class TransportScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void profiles_data();
    void profiles();
    void tripCardsFollowTheirStatus();
    void driverStartsATripAndBoardsOffline();
    void refusedWriteKeepsThePageAndFreesTheControls();
    void failedFirstLoadThenPullRetries();
    void openedCardStaysWithItsTripThroughAReorder();

    void textDialogs_data();
    void textDialogs();
    void driverAccountIsOptional();
    void lineFollowsTheTickingOrder_data();
    void lineFollowsTheTickingOrder();
    void preconditionsOpenNothing_data();
    void preconditionsOpenNothing();
    void assignmentOffersTheLineStops();
    void tripPlannedOfflineIsQueuedThenSynchronised();
    void incompleteTripSendsNothing();
};

void TransportScreenTest::initTestCase()
{
    // One hour east of UTC all year round, so that local times differ from the server's UTC.
    qputenv("TZ", "WAT-1");
    // Makes the C library read the new zone before any local time is formatted.
    tzset();
}

void TransportScreenTest::cleanup()
{
    // Any warning logged during the test fails it.
    QmlHarness::verifyNoWarnings();
}

// The overview is kept as raw text and parsed per row; every row signs in as administrator.
void TransportScreenTest::profiles_data()
{
    QTest::addColumn<QByteArray>("overview");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<bool>("managerSection");
    QTest::addColumn<QStringList>("assignments");
    QTest::newRow("manager") << QByteArray(R"({"profile": "manager", "can_manage": true, "can_operate": true,
                          "configuration": {"stops": [{"id": 1}, {"id": 2}], "routes": [{"id": 1}],
                                            "vehicles": [{"id": 1}], "drivers": [], "students": [{"id": 1}, {"id": 2}]},
                          "assignments": [{"student": {"name": "Awa Kone"}, "route": {"code": "L1", "name": "Riviera"},
                                           "pickup_stop": {"name": "Riviera"}, "dropoff_stop": {"name": "École"}}]})")
                             << "Configurez le réseau, planifiez les trajets et contrôlez les pointages." << true
                             << QStringList{"Awa Kone", "L1 · Riviera", "Riviera → École"};
    // Whatever the user's roles, only the server's "can_manage" true shows the network.
    QTest::newRow("manager profile without the flag")
        << QByteArray(R"({"profile": "manager", "can_manage": "yes", "configuration": {"stops": [{"id": 1}]}})")
        << "Configurez le réseau, planifiez les trajets et contrôlez les pointages." << false << QStringList();
    // An assignment with an empty pupil and route falls back to "Élève", " · " between an empty
    // code and name, and "- → -" for missing stops.
    QTest::newRow("family") << QByteArray(R"({"profile": "family", "assignments": [{"student": {}, "route": {}}]})")
                            << "Consultez la ligne, les arrêts et la présence à bord de vos enfants." << false
                            << QStringList{"Élève", " · ", "- → -"};
}

void TransportScreenTest::profiles()
{
    QFETCH(QByteArray, overview);
    QFETCH(QString, banner);
    QFETCH(bool, managerSection);
    QFETCH(QStringList, assignments);
    // The roles are the same in every row, so the banner and sections follow the server's profile
    // alone.
    ScreenFixture f(Json::parse(overview.toStdString()), {QStringLiteral("ROLE_ADMIN")});
    QVERIFY(f.open());
    QCOMPARE(f.text("transportTitle"), QStringLiteral("Transport scolaire"));
    QCOMPARE(f.text("transportBannerText"), banner);
    // Retried because the section's visibility may settle after the first frame.
    QTRY_COMPARE(f.shown("transportManagerSection"), managerSection);
    if (managerSection) {
        QStringList labels;
        for (const char *key : {"stop", "vehicle", "driver", "route", "assignment", "trip"}) {
            QQuickItem *button = f.item(qPrintable(QStringLiteral("transportManage_") + QLatin1String(key)));
            QVERIFY(button && button->isVisible() && button->isEnabled());
            labels.append(textOf(button));
        }
        // The six buttons in this order.
        QCOMPARE(labels, (QStringList{"Arrêt", "Bus", "Chauffeur", "Ligne", "Affecter", "Planifier"}));
        // Counts come from the overview's lists: 2 stops, 1 route, 1 bus, no driver, and 1
        // assigned pupil from assignments, not the 2 pupils in configuration.
        const QList<QPair<QString, int>> counts{
            {"Arrêts", 2}, {"Lignes", 1}, {"Bus", 1}, {"Chauffeurs", 0}, {"Élèves affectés", 1}};
        for (const auto &[label, value] : counts) {
            QQuickItem *count = f.harness.find(QStringLiteral("transportCount_") + label);
            QVERIFY2(count, qPrintable(label));
            QCOMPARE(textOf(named(count, QStringLiteral("transportCountValue"))), QString::number(value));
        }
    }
    QCOMPARE(f.shown("transportAssignmentsSection"), !assignments.isEmpty());
    if (!assignments.isEmpty()) {
        QQuickItem *assignment = f.item("transportAssignmentCard");
        QCOMPARE((QStringList{textOf(named(assignment, QStringLiteral("assignmentTitle"))),
                              textOf(named(assignment, QStringLiteral("assignmentRoute"))),
                              textOf(named(assignment, QStringLiteral("assignmentStops")))}),
                 assignments);
    }
    QVERIFY(f.shown("transportTripsTitle"));
    // None of these overviews lists a trip, so the empty message shows.
    QTRY_VERIFY(f.shown("transportEmpty"));
    QCOMPARE(textOf(named(f.item("transportEmpty"), QStringLiteral("transportMessageText"))),
             QStringLiteral("Aucun trajet disponible pour ce profil."));
    QVERIFY(!f.shown("transportError"));
    QVERIFY(!f.shown("transportSpinner"));
}

void TransportScreenTest::tripCardsFollowTheirStatus()
{
    // No configuration and the default driver role; only the trips vary.
    Json overview{{"profile", "driver"}, {"can_operate", true}, {"trips", kOperatorTrips}};
    ScreenFixture f(overview);
    QVERIFY(f.open());
    QTRY_COMPARE(f.cards().size(), 4);
    QVERIFY(!f.shown("transportEmpty"));

    // No status: planned, started by an operator, and its pupils may board before the start.
    QQuickItem *planned = f.expanded(QStringLiteral("L1"));
    QVERIFY(planned);
    QCOMPARE(textOf(named(planned, QStringLiteral("tripTitle"))), QStringLiteral("L1 · Ramassage"));
    // 06:07 in UTC is shown as 07:07 in the zone set by initTestCase.
    QCOMPARE(textOf(named(planned, QStringLiteral("tripSchedule"))), QStringLiteral("05/03/2026 · 07:07"));
    // A trip without vehicle or driver names shows "Bus" and "Chauffeur" instead.
    QCOMPARE(textOf(named(planned, QStringLiteral("tripDetails"))), QStringLiteral("Bus · Chauffeur · Planifié"));
    QCOMPARE(named(planned, QStringLiteral("tripIcon"))->property("name").toString(), QStringLiteral("schedule"));
    QTRY_VERIFY(shownIn(planned, "tripStartButton"));
    QVERIFY(!shownIn(planned, "tripFinishButton"));
    QTRY_COMPARE(ScreenFixture::rows(planned).size(), 1);
    QQuickItem *waiting = ScreenFixture::rows(planned).first();
    // With no stops and no status the row reads "- → -" and waiting.
    QCOMPARE(textOf(named(waiting, QStringLiteral("passengerDetails"))), QStringLiteral("- → - · En attente"));
    QCOMPARE(ScreenFixture::buttons(waiting), (QStringList{"Monté", "Absent"}));
    QCOMPARE(named(waiting, QStringLiteral("passengerDot"))->property("color").value<QColor>(), QColor("#69738D"));

    // Another status: shown as it comes, no start or finish, boarding still recorded; an absent
    // pupil may only be corrected to on board.
    QQuickItem *other = f.expanded(QStringLiteral("L2"));
    QCOMPARE(textOf(named(other, QStringLiteral("tripTitle"))), QStringLiteral("L2 · Retour"));
    // A date-time that does not parse is shown as it came.
    QCOMPARE(textOf(named(other, QStringLiteral("tripSchedule"))), QStringLiteral("bientôt"));
    // An unknown status is shown raw.
    QCOMPARE(textOf(named(other, QStringLiteral("tripDetails"))), QStringLiteral("Bus · Chauffeur · delayed"));
    QTRY_COMPARE(ScreenFixture::rows(other).size(), 1);
    QVERIFY(!shownIn(other, "tripStartButton"));
    QVERIFY(!shownIn(other, "tripFinishButton"));
    QCOMPARE(ScreenFixture::buttons(ScreenFixture::rows(other).first()), QStringList{"Corriger : monté"});

    // Closed trips: the passengers without any button, even for an operator.
    QQuickItem *cancelled = f.expanded(QStringLiteral("L3"));
    // A trip with no date-time shows an empty schedule.
    QCOMPARE(textOf(named(cancelled, QStringLiteral("tripSchedule"))), QString());
    QTRY_COMPARE(ScreenFixture::rows(cancelled).size(), 1);
    QQuickItem *boarded = ScreenFixture::rows(cancelled).first();
    QCOMPARE(textOf(named(boarded, QStringLiteral("passengerDetails"))), QStringLiteral("- → - · À bord"));
    QVERIFY(ScreenFixture::buttons(boarded).isEmpty());
    QCOMPARE(named(boarded, QStringLiteral("passengerDot"))->property("color").value<QColor>(), QColor("#2196F3"));
    QVERIFY(!shownIn(cancelled, "tripStartButton"));

    QQuickItem *completed = f.expanded(QStringLiteral("L4"));
    QCOMPARE(named(completed, QStringLiteral("tripIcon"))->property("name").toString(), QStringLiteral("check"));
    // A trip with an empty passenger list shows a message instead of rows.
    QTRY_VERIFY(shownIn(completed, "tripNoPassenger"));
    QCOMPARE(textOf(named(completed, QStringLiteral("tripNoPassenger"))), QStringLiteral("Aucun passager visible."));
    QVERIFY(!shownIn(completed, "tripStartButton"));
    QVERIFY(!shownIn(completed, "tripFinishButton"));
}

void TransportScreenTest::driverStartsATripAndBoardsOffline()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QCOMPARE(f.text("transportBannerText"),
             QStringLiteral(
                 "Vos trajets et vos passagers uniquement. Les pointages peuvent être conservés hors ligne."));
    QVERIFY(!f.shown("transportManagerSection"));
    QTRY_VERIFY(f.card(QStringLiteral("L1")));
    // A reload rebuilds the cards: a card found before one is looked up again after it.
    QPointer<QQuickItem> card = f.card(QStringLiteral("L1"));
    // Cards start collapsed; a click on the header opens them.
    QVERIFY(!shownIn(card, "tripContent"));
    QVERIFY(f.harness.click(named(card, QStringLiteral("tripHeader"))));
    QTRY_VERIFY(shownIn(card, "tripStartButton"));

    // While the start is on its way, the trip buttons are disabled and the passenger buttons gone.
    f.server().hold(kStatus);
    // Held by the server, the status request stays open until release, so the busy state can be
    // observed.
    QVERIFY(f.harness.click(named(card, QStringLiteral("tripStartButton"))));
    QTRY_VERIFY(f.state->busy());
    // The busy key joins the trip id and the target status.
    QCOMPARE(f.state->busyAction(), QStringLiteral("trip-5-in_progress"));
    QVERIFY(!named(card, QStringLiteral("tripStartButton"))->isEnabled());
    // A null row also yields no buttons, which is why the next line checks that the row still
    // exists.
    QVERIFY(ScreenFixture::buttons(ScreenFixture::rows(card).value(0)).isEmpty());
    QVERIFY(!ScreenFixture::rows(card).isEmpty());
    f.server().release(kStatus);
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Trajet démarré."));
    QVERIFY(f.waitIdle());
    // The start sends only the new status.
    QCOMPARE(f.server().requestsTo(kStatus).first().json(), (Json{{"status", "in_progress"}}));

    // The reload rebuilt the card; it stays open, now with "Terminer" and the buttons back.
    QTRY_VERIFY(shownIn(f.card(QStringLiteral("L1")), "tripFinishButton"));
    // Looked up again because the reload replaced the card.
    card = f.card(QStringLiteral("L1"));
    QCOMPARE(textOf(named(card, QStringLiteral("tripDetails"))),
             QStringLiteral("Car jaune · Issouf Sanogo · En cours"));
    // An in-progress trip takes the bus icon.
    QCOMPARE(named(card, QStringLiteral("tripIcon"))->property("name").toString(), QStringLiteral("directions_bus"));
    QTRY_COMPARE(ScreenFixture::buttons(ScreenFixture::rows(card).value(0)), (QStringList{"Monté", "Absent"}));

    // The connection drops under the check-in: the change is queued, the page asks for a
    // synchronisation, which sends it again under the same key, and reports the usual success.
    f.harness.snackBars().dismiss();
    // Only the next attendance request loses its connection; the route answers the ones after it.
    f.server().answerNext(kAttendance, FakeReply::close());
    QVERIFY(f.harness.click(named(ScreenFixture::rows(card).value(0), QStringLiteral("passengerButton_boarded"))));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Pointage enregistré."));
    QVERIFY(f.waitIdle());
    const QList<RecordedRequest> sent = f.server().requestsTo(kAttendance);
    // The dropped request and its resend; the second carries the body.
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(1).json(), (Json{{"student_id", 101}, {"action", "boarded"}}));
    QVERIFY(sent.at(0).header("Idempotency-Key").has_value());
    // The resend reuses the first request's key, so the server can treat both as one operation.
    QCOMPARE(sent.at(1).header("Idempotency-Key"), sent.at(0).header("Idempotency-Key"));
    QCOMPARE(f.s.session.pendingOperations(), 0);
    // The server applied the check-in, so the reloaded row shows the stops and the pupil on board.
    QTRY_COMPARE(textOf(named(ScreenFixture::rows(f.card(QStringLiteral("L1"))).value(0),
                              QStringLiteral("passengerDetails"))),
                 QStringLiteral("Riviera → École · À bord"));
    // Once on board, only the alighting button remains.
    QCOMPARE(ScreenFixture::buttons(ScreenFixture::rows(f.card(QStringLiteral("L1"))).value(0)),
             QStringList{"Descendu"});
}

void TransportScreenTest::refusedWriteKeepsThePageAndFreesTheControls()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_VERIFY(f.expanded(QStringLiteral("L1")));
    QQuickItem *card = f.card(QStringLiteral("L1"));
    QTRY_VERIFY(shownIn(card, "tripStartButton"));
    // Loads so far, to prove below that a refused write triggers no reload.
    const int loads = f.server().countTo(kOverview);
    f.server().answerNext(
        kStatus,
        FakeReply::json(409, Json{{"error", {{"code", "trip_closed"}, {"message", "Ce trajet est clôturé."}}}}));
    QVERIFY(f.harness.click(named(card, QStringLiteral("tripStartButton"))));
    // The server's message is shown as it came.
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Ce trajet est clôturé."));
    QVERIFY(f.waitIdle());
    QCOMPARE(f.server().countTo(kOverview), loads);
    // After the refusal the controls are usable again and the passenger buttons are back.
    QVERIFY(named(card, QStringLiteral("tripStartButton"))->isEnabled());
    QCOMPARE(ScreenFixture::buttons(ScreenFixture::rows(card).value(0)), (QStringList{"Monté", "Absent"}));
    // A refused write is reported by a snack bar and not by the page's error block.
    QVERIFY(!f.shown("transportError"));
}

void TransportScreenTest::failedFirstLoadThenPullRetries()
{
    ScreenFixture f;
    // Only the first load fails; the refresh gets the overview.
    f.server().answerNext(kOverview, failure(500, "Serveur indisponible."));
    QVERIFY(f.open());
    // With no profile loaded, the banner shows the family text.
    QCOMPARE(f.text("transportBannerText"),
             QStringLiteral("Consultez la ligne, les arrêts et la présence à bord de vos enfants."));
    QTRY_VERIFY(f.shown("transportError"));
    QCOMPARE(textOf(named(f.item("transportError"), QStringLiteral("transportMessageText"))),
             QStringLiteral("Serveur indisponible."));
    QVERIFY(f.shown("transportTripsTitle"));
    // The error and the empty message show together, while the spinner is gone.
    QTRY_VERIFY(f.shown("transportEmpty"));
    QVERIFY(!f.shown("transportSpinner"));

    // The refresh a pull gesture starts.
    QVERIFY(QMetaObject::invokeMethod(f.item("transportList"), "refresh"));
    QTRY_COMPARE(f.server().countTo(kOverview), 2);
    QVERIFY(f.waitIdle());
    QTRY_VERIFY(!f.shown("transportError"));
    QTRY_VERIFY(f.card(QStringLiteral("L1")));
    QVERIFY(!f.shown("transportEmpty"));
    // The loaded driver profile replaces the fallback banner.
    QCOMPARE(f.text("transportBannerText"),
             QStringLiteral(
                 "Vos trajets et vos passagers uniquement. Les pointages peuvent être conservés hors ligne."));
}

void TransportScreenTest::openedCardStaysWithItsTripThroughAReorder()
{
    ScreenFixture f(Json{{"profile", "driver"}, {"can_operate", true}, {"trips", kOperatorTrips}});
    QVERIFY(f.open());
    QTRY_COMPARE(f.cards().size(), 4);
    QVERIFY(f.harness.click(named(f.card(QStringLiteral("L2")), QStringLiteral("tripHeader"))));
    QTRY_VERIFY(shownIn(f.card(QStringLiteral("L2")), "tripContent"));

    // The next overview lists a new trip first and the others the other way round.
    Json reordered = Json::array({Json{{"id", 9}, {"route", {{"code", "L9"}}}}});
    for (auto trip = kOperatorTrips.rbegin(); trip != kOperatorTrips.rend(); ++trip)
        reordered.push_back(*trip);
    // The GET route serves this edited overview on the next load.
    f.overview["trips"] = reordered;
    QVERIFY(QMetaObject::invokeMethod(f.item("transportList"), "refresh"));
    QTRY_COMPARE(f.server().countTo(kOverview), 2);
    QVERIFY(f.waitIdle());
    QTRY_COMPARE(f.cards().size(), 5);
    // The open state follows the L2 trip to its new place, while the new first card and the others
    // stay closed.
    QTRY_VERIFY(shownIn(f.card(QStringLiteral("L2")), "tripContent"));
    for (const char *code : {"L9", "L1", "L3", "L4"}) {
        QQuickItem *other = f.card(QLatin1String(code));
        QVERIFY2(other, code);
        QVERIFY2(!shownIn(other, "tripContent"), code);
    }
}

void TransportScreenTest::textDialogs_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("fields"); // name, text, name, text...
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body"); // empty: nothing is sent
    QTest::addColumn<QString>("snack");
    // The name is trimmed and a missing address is sent as an empty string.
    QTest::newRow("stop without an address") << "stop" << QStringList{"stopName", " Cocody "} << "stops"
                                             << QByteArray(R"({"name":"Cocody","address":""})") << "Arrêt créé.";
    // A name that trims to nothing sends nothing.
    QTest::newRow("stop with a blank name")
        << "stop" << QStringList{"stopName", "  ", "stopAddress", "Rue 12"} << "stops" << QByteArray() << "";
    // The capacity field starts at 30, which is sent as a number.
    QTest::newRow("bus") << "vehicle" << QStringList{"vehicleLabel", "Car bleu", "vehicleRegistration", "CD-42"}
                         << "vehicles"
                         << QByteArray(R"({"label":"Car bleu","registration_number":"CD-42","capacity":30})")
                         << "Bus créé.";
    // A capacity of zero, below zero or not a number sends nothing.
    QTest::newRow("bus of no place") << "vehicle"
                                     << QStringList{"vehicleLabel", "Car bleu",        "vehicleRegistration",
                                                    "CD-42",        "vehicleCapacity", "0"}
                                     << "vehicles" << QByteArray() << "";
    QTest::newRow("bus of negative places")
        << "vehicle" << QStringList{"vehicleLabel", "Car bleu", "vehicleRegistration", "CD-42", "vehicleCapacity", "-4"}
        << "vehicles" << QByteArray() << "";
    QTest::newRow("bus of words") << "vehicle" << QStringList{"vehicleLabel", "Car bleu",        "vehicleRegistration",
                                                              "CD-42",        "vehicleCapacity", "trente"}
                                  << "vehicles" << QByteArray() << "";
    // Without driver accounts there is no account choice, and "user_id" is never sent.
    QTest::newRow("driver") << "driver"
                            << QStringList{"driverName", "Koffi", "driverPhone", "0708", "driverLicense", "CI-9"}
                            << "drivers" << QByteArray(R"({"name":"Koffi","phone":"0708","license_number":"CI-9"})")
                            << "Chauffeur créé.";
}

void TransportScreenTest::textDialogs()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, fields);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, snack);
    DialogFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog(qPrintable(dialog)));
    QCOMPARE(textOf(inDialog(f.harness, "transportDialogCancel")), QStringLiteral("Annuler"));
    // kNetwork has no driver accounts, so the account choice is hidden.
    if (dialog == QLatin1String("driver"))
        QVERIFY(!inDialog(f.harness, "driverAccount")->isVisible());
    if (dialog == QLatin1String("vehicle"))
        QCOMPARE(textOf(inDialog(f.harness, "vehicleCapacity")), QStringLiteral("30"));
    // Fields come in name and text pairs; an unpaired last entry would be ignored.
    for (qsizetype i = 0; i + 1 < fields.size(); i += 2)
        QVERIFY(setField(f.harness, qPrintable(fields.at(i)), fields.at(i + 1)));
    // The dialog closes whether or not anything is sent.
    QVERIFY(f.save());
    const QByteArray pathName = path.toLatin1();
    // Nothing sent: after 150 ms there is no request and no message.
    if (body.isEmpty()) {
        QTest::qWait(150);
        QVERIFY(f.sentTo(pathName.constData()).isEmpty());
        QVERIFY(f.harness.snackBars().current().isEmpty());
        return;
    }
    QTRY_COMPARE(f.harness.snackBars().current(), snack);
    // Exactly one request with exactly that body.
    QCOMPARE(f.sentTo(pathName.constData()), QList<Json>{Json::parse(body.toStdString())});
    QVERIFY(f.waitIdle());
}

void TransportScreenTest::driverAccountIsOptional()
{
    Json network = kNetwork;
    // Two accounts, the second without a name.
    network["configuration"]["driver_users"] = Json::array({{{"id", 7}, {"name", "Issouf Sanogo"}}, {{"id", 8}}});
    DialogFixture f(network);
    QVERIFY(f.open());
    QVERIFY(f.openDialog("driver"));
    QQuickItem *account = inDialog(f.harness, "driverAccount");
    QVERIFY(account->isVisible());
    // Three options for two accounts, so index 0 is not an account and index 1 is the first
    // account, id 7.
    QCOMPARE(account->property("currentIndex").toInt(), 0);
    QCOMPARE(plain(account->property("options")).toList().size(), 3);
    QVERIFY(setField(f.harness, "driverName", QStringLiteral("Koffi")));
    QVERIFY(setField(f.harness, "driverPhone", QStringLiteral("0708")));
    QVERIFY(setField(f.harness, "driverLicense", QStringLiteral("CI-9")));
    // Index 1 sends user_id 7.
    QVERIFY(choose(f.harness, "driverAccount", 1));
    QVERIFY(f.save());
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Chauffeur créé."));
    QCOMPARE(f.sentTo("drivers").value(0).value("user_id", Json()), Json(7));
}

void TransportScreenTest::lineFollowsTheTickingOrder_data()
{
    QTest::addColumn<QList<int>>("ticks"); // rows ticked or unticked, in order
    QTest::addColumn<QByteArray>("stops");
    // Rows 0, 1 and 2 are Riviera, Angré and Palmiers, ids 1, 2 and 3; ticking 2, 0, 1 numbers
    // them in that order.
    QTest::newRow("C, A, B")
        << QList<int>{2, 0, 1}
        << QByteArray(R"([{"stop_id":3,"position":1},{"stop_id":1,"position":2},{"stop_id":2,"position":3}])");
    // Ticking row 0 again removes Riviera and renumbers the rest: Palmiers 1, Angré 2.
    QTest::newRow("A unticked") << QList<int>{2, 0, 1, 0}
                                << QByteArray(R"([{"stop_id":3,"position":1},{"stop_id":2,"position":2}])");
    // A line of one stop is refused and nothing is sent.
    QTest::newRow("one stop only") << QList<int>{1} << QByteArray();
}

void TransportScreenTest::lineFollowsTheTickingOrder()
{
    QFETCH(QList<int>, ticks);
    QFETCH(QByteArray, stops);
    DialogFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog("route"));
    QList<QQuickItem *> rows;
    collect(topDialog(f.harness), QStringLiteral("routeStopRow"), rows);
    // One row per stop of kNetwork, in its order.
    QCOMPARE(rows.size(), 3);
    QStringList labels;
    for (QQuickItem *row : rows)
        labels.append(textOf(named(row, QStringLiteral("routeStopLabel"))));
    QCOMPARE(labels, (QStringList{"Riviera", "Angré", "Palmiers"}));
    for (const int tick : ticks)
        QVERIFY(f.harness.click(named(rows.at(tick), QStringLiteral("routeStopTick"))));
    // The places are checked only where three ticks were made.
    if (ticks.size() >= 3) {
        QTRY_COMPARE(textOf(named(rows.at(2), QStringLiteral("routeStopPlace"))), QStringLiteral("1"));
        QCOMPARE(textOf(named(rows.at(1), QStringLiteral("routeStopPlace"))),
                 ticks.size() == 3 ? QStringLiteral("3") : QStringLiteral("2"));
        // An unticked stop shows no place.
        QCOMPARE(named(rows.at(0), QStringLiteral("routeStopPlace"))->isVisible(), ticks.size() == 3);
    }
    QVERIFY(setField(f.harness, "routeName", QStringLiteral("Riviera – Palmiers")));
    QVERIFY(setField(f.harness, "routeCode", QStringLiteral("L3")));
    QVERIFY(f.save());
    if (stops.isEmpty()) {
        QTest::qWait(150);
        QVERIFY(f.sentTo("routes").isEmpty());
        return;
    }
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Ligne créée."));
    QCOMPARE(f.sentTo("routes").value(0).value("stops", Json()), Json::parse(stops.toStdString()));
    // The code is sent as typed.
    QCOMPARE(f.sentTo("routes").value(0).value("code", Json()), Json("L3"));
}

void TransportScreenTest::preconditionsOpenNothing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("emptied"); // the configuration list left empty or short
    QTest::addColumn<QString>("message");
    QTest::newRow("line with one stop") << "route"
                                        << "stops"
                                        << "Créez au moins deux arrêts avant la ligne.";
    QTest::newRow("assignment without pupils") << "assignment"
                                               << "students"
                                               << "Créez une ligne et vérifiez la présence des élèves.";
    QTest::newRow("trip without a bus") << "trip"
                                        << "vehicles"
                                        << "Une ligne, un bus et un chauffeur sont nécessaires.";
}

void TransportScreenTest::preconditionsOpenNothing()
{
    QFETCH(QString, dialog);
    QFETCH(QString, emptied);
    QFETCH(QString, message);
    Json network = kNetwork;
    // The configuration list of the row's name.
    Json &list = network["configuration"][json::toStd(emptied)];
    // Stops keep their first entry, one short of the two a line needs; the other lists are
    // emptied.
    list = emptied == QLatin1String("stops") ? Json::array({list[0]}) : Json::array();
    DialogFixture f(network);
    QVERIFY(f.open());
    // Clears earlier messages so the refusal is the one read.
    f.harness.snackBars().dismiss();
    // Clicked directly instead of through openDialog, since no dialog is expected to open.
    QVERIFY(f.harness.click(f.item(qPrintable(QStringLiteral("transportManage_") + dialog))));
    QTRY_COMPARE(f.harness.snackBars().current(), message);
    // The refusal opens no dialog.
    QCOMPARE(f.harness.dialogs().openCount(), 0);
}

void TransportScreenTest::assignmentOffersTheLineStops()
{
    DialogFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog("assignment"));
    QQuickItem *pickup = inDialog(f.harness, "assignmentPickup");
    QQuickItem *dropoff = inDialog(f.harness, "assignmentDropoff");
    // The stop pickers stay hidden until a line is chosen.
    QVERIFY(!pickup->isVisible());
    QVERIFY(!dropoff->isVisible());
    QCOMPARE(inDialog(f.harness, "assignmentStudent")->property("label").toString(), QStringLiteral("Élève *"));
    // Picks the first pupil through the field's own function.
    QVERIFY(QMetaObject::invokeMethod(inDialog(f.harness, "assignmentStudent"), "pick", Q_ARG(QVariant, 0)));
    QCOMPARE(textOf(inDialog(f.harness, "assignmentStudent")), QStringLiteral("Awa Kone (CM2) · M-101"));

    QVERIFY(choose(f.harness, "assignmentRoute", 0));
    QTRY_VERIFY(pickup->isVisible());
    // Stops are labelled position then name: the second stop of L1 is position 2, Angré.
    QCOMPARE(plain(pickup->property("options")).toList().value(1).toMap().value("label").toString(),
             QStringLiteral("2. Angré"));
    QVERIFY(choose(f.harness, "assignmentPickup", 1));
    QVERIFY(choose(f.harness, "assignmentDropoff", 1));
    // Another line empties both stops.
    QVERIFY(choose(f.harness, "assignmentRoute", 1));
    // Both stop choices are cleared and the pickers offer only the new line's single stop.
    QCOMPARE(pickup->property("currentIndex").toInt(), -1);
    QCOMPARE(dropoff->property("currentIndex").toInt(), -1);
    QCOMPARE(plain(pickup->property("options")).toList().size(), 1);
    QVERIFY(choose(f.harness, "assignmentPickup", 0));
    QVERIFY(choose(f.harness, "assignmentDropoff", 0));
    QVERIFY(f.save());
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Affectation enregistrée."));
    // Line L2 and its only stop, id 3, for both pickup and dropoff.
    QCOMPARE(f.sentTo("assignments"),
             QList<Json>{Json::parse(R"({"student_id":101,"route_id":2,"pickup_stop_id":3,"dropoff_stop_id":3})")});
}

void TransportScreenTest::tripPlannedOfflineIsQueuedThenSynchronised()
{
    DialogFixture f;
    QVERIFY(f.open());
    // Opened at 23:55, the trip starts ten minutes later, the next day.
    f.state->setClock([] { return QDateTime(QDate(2026, 3, 5), QTime(23, 55)); });
    QVERIFY(f.openDialog("trip"));
    QCOMPARE(textOf(inDialog(f.harness, "tripScheduleText")), QStringLiteral("06/03/2026 · 00:05"));
    // The direction starts at index 0 and no line is chosen.
    QCOMPARE(inDialog(f.harness, "tripDirection")->property("currentIndex").toInt(), 0);
    QCOMPARE(inDialog(f.harness, "tripRoute")->property("currentIndex").toInt(), -1);

    // A day picked, then the time picker cancelled: the moment stays.
    QQuickItem *dialog = topDialog(f.harness);
    // Opens the date picker on top of the trip dialog.
    QVERIFY(f.harness.click(inDialog(f.harness, "tripScheduleRow")));
    QTRY_VERIFY(topDialog(f.harness) && topDialog(f.harness) != dialog);
    QQuickItem *datePicker = topDialog(f.harness);
    // Closing it with a date opens a time picker, making two dialogs.
    f.harness.dialogs().close(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    QTRY_VERIFY(f.harness.dialogs().openCount() == 2 && topDialog(f.harness) && topDialog(f.harness) != datePicker);
    // Cancelling the time leaves the proposed schedule unchanged.
    f.harness.dialogs().dismiss();
    QTRY_COMPARE(topDialog(f.harness), dialog);
    QCOMPARE(textOf(inDialog(f.harness, "tripScheduleText")), QStringLiteral("06/03/2026 · 00:05"));

    // Both picked: the chosen day at the chosen time. The closed picker's modal shade may still
    // take the first click while it goes.
    QTRY_COMPARE(f.harness.dialogs().openCount(), 1);
    QVERIFY(f.harness.waitForFrame());
    // Up to five clicks 200 ms apart, until a picker replaces the trip dialog on top.
    for (int attempt = 0; attempt < 5 && topDialog(f.harness) == dialog; ++attempt) {
        QVERIFY(f.harness.click(inDialog(f.harness, "tripScheduleRow")));
        QTest::qWait(200);
    }
    QTRY_VERIFY(topDialog(f.harness) && topDialog(f.harness) != dialog);
    datePicker = topDialog(f.harness);
    f.harness.dialogs().close(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
    QTRY_VERIFY(f.harness.dialogs().openCount() == 2 && topDialog(f.harness) && topDialog(f.harness) != datePicker);
    // The time picker answers with an hour and minute.
    f.harness.dialogs().close(QVariantMap{{QStringLiteral("hour"), 6}, {QStringLiteral("minute"), 45}});
    QTRY_COMPARE(textOf(inDialog(f.harness, "tripScheduleText")), QStringLiteral("20/03/2026 · 06:45"));
    // The time picker's shade goes with its closing fade; the next click must reach the dialog.
    QTRY_COMPARE(f.harness.dialogs().openCount(), 1);
    // Lets the closing fade end before the drop-downs are used.
    QTest::qWait(500);

    QVERIFY(choose(f.harness, "tripRoute", 0));
    QVERIFY(choose(f.harness, "tripVehicle", 0));
    QVERIFY(choose(f.harness, "tripDriver", 0));
    // Index 1 of the direction is sent as dropoff.
    QVERIFY(choose(f.harness, "tripDirection", 1));
    // The first create request loses its connection, so the trip is queued and sent again.
    f.server().answerNext(QStringLiteral("/api/transport/trips"), FakeReply::close());
    QVERIFY(f.save());
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Trajet planifié."));
    QVERIFY(f.waitIdle());
    const QList<RecordedRequest> sent = f.server().requestsTo(QStringLiteral("/api/transport/trips"));
    QCOMPARE(sent.size(), 2);
    // The picked local time is sent without a zone offset.
    QCOMPARE(sent.at(1).json(), Json::parse(R"({"route_id":1,"vehicle_id":1,"driver_id":4,"direction":"dropoff",
                                               "scheduled_at":"2026-03-20T06:45:00.000"})"));
    QCOMPARE(sent.at(1).header("Idempotency-Key"), sent.at(0).header("Idempotency-Key"));
    // The queue is empty once the resend succeeds.
    QCOMPARE(f.s.session.pendingOperations(), 0);
}

void TransportScreenTest::incompleteTripSendsNothing()
{
    DialogFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog("trip"));
    // No driver is chosen, so the trip is incomplete.
    QVERIFY(choose(f.harness, "tripRoute", 0));
    QVERIFY(choose(f.harness, "tripVehicle", 0));
    // The dialog closes, yet no request, no message and no busy state follow.
    QVERIFY(f.save());
    QTest::qWait(150);
    QVERIFY(f.sentTo("trips").isEmpty());
    QVERIFY(f.harness.snackBars().current().isEmpty());
    QVERIFY(!f.state->busy());
}

QTEST_MAIN(TransportScreenTest)
#include "test_transport_screen.moc"
