// The transport page as a real view over a loopback server: what each profile sees, the trip
// cards and passenger rows with their buttons, a driver starting a trip and checking a pupil in
// without a connection (queued, then synchronised), refused writes and failed loads.
#include "screens/transport_screen/transport_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtTest/QtTest>

#include <ctime>

namespace {

const QString kOverview = QStringLiteral("/api/transport");
const QString kStatus = QStringLiteral("/api/transport/trips/5/status");
const QString kAttendance = QStringLiteral("/api/transport/trips/5/attendance");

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

FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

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

QString textOf(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

bool shownIn(QQuickItem *root, const char *name)
{
    QQuickItem *item = named(root, QLatin1String(name));
    return item && item->isVisible();
}

// A server that keeps one overview and changes it as the trip writes say, as the real one does.
struct ScreenFixture {
    explicit ScreenFixture(Json start = kDriverOverview, QStringList roles = {QStringLiteral("ROLE_CHAUFFEUR")})
        : s(SessionFixture::State::SignedIn, std::move(roles)), harness(QSize(1000, 1000)), overview(std::move(start))
    {
        server().route("GET", kOverview, [this](const RecordedRequest &) { return FakeReply::ok(overview); });
        server().route("PATCH", kStatus, [this](const RecordedRequest &request) {
            overview["trips"][0]["status"] = request.json()["status"];
            return FakeReply::ok(overview["trips"][0]);
        });
        server().route("POST", kAttendance, [this](const RecordedRequest &request) {
            for (Json &passenger : overview["trips"][0]["passengers"]) {
                if (passenger["student"]["id"] == request.json()["student_id"])
                    passenger["status"] = request.json()["action"];
            }
            return FakeReply::ok(Json{{"status", request.json()["action"]}});
        });
    }

    FakeServer &server() { return s.fixture.server; }

    bool open()
    {
        SnackBars::instance()->dismiss();
        screen = harness.createScreen(QStringLiteral("TransportScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<TransportScreenState>(QStringLiteral("transportState"));
        if (!screen || !state || !waitIdle())
            return false;
        // Every card is built, also those below the window's edge.
        item("transportList")->setProperty("cacheBuffer", 4000);
        return harness.waitForFrame();
    }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !state->loading() && !state->busy(); }, 5000) && harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    QString text(const char *name) const { return textOf(item(name)); }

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
            if (textOf(named(candidate, QStringLiteral("tripTitle"))).startsWith(code + QStringLiteral(" ·")))
                return candidate;
        }
        return nullptr;
    }
    QQuickItem *expanded(const QString &code) const
    {
        QQuickItem *found = card(code);
        if (found)
            found->setProperty("expanded", true);
        return found;
    }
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

    SessionFixture s;
    QmlHarness harness;
    Json overview;
    QQuickItem *screen = nullptr;
    TransportScreenState *state = nullptr;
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
};

void TransportScreenTest::initTestCase()
{
    // One hour east of UTC all year round, so that local times differ from the server's UTC.
    qputenv("TZ", "WAT-1");
    tzset();
}

void TransportScreenTest::cleanup()
{
    for (int open = Dialogs::instance()->openCount(); open > 0; --open)
        Dialogs::instance()->close();
    QTRY_COMPARE(Dialogs::instance()->openCount(), 0);
    QmlHarness::verifyNoWarnings();
}

void TransportScreenTest::profiles_data()
{
    QTest::addColumn<QByteArray>("overview");
    QTest::addColumn<QString>("banner");
    QTest::addColumn<bool>("managerSection");
    QTest::addColumn<QStringList>("assignments");
    QTest::newRow("manager")
        << QByteArray(R"({"profile": "manager", "can_manage": true, "can_operate": true,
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
    QTest::newRow("family")
        << QByteArray(R"({"profile": "family", "assignments": [{"student": {}, "route": {}}]})")
        << "Consultez la ligne, les arrêts et la présence à bord de vos enfants." << false
        << QStringList{"Élève", " · ", "- → -"};
}

void TransportScreenTest::profiles()
{
    QFETCH(QByteArray, overview);
    QFETCH(QString, banner);
    QFETCH(bool, managerSection);
    QFETCH(QStringList, assignments);
    ScreenFixture f(Json::parse(overview.toStdString()), {QStringLiteral("ROLE_ADMIN")});
    QVERIFY(f.open());
    QCOMPARE(f.text("transportTitle"), QStringLiteral("Transport scolaire"));
    QCOMPARE(f.text("transportBannerText"), banner);
    QTRY_COMPARE(f.shown("transportManagerSection"), managerSection);
    if (managerSection) {
        QStringList labels;
        for (const char *key : {"stop", "vehicle", "driver", "route", "assignment", "trip"}) {
            QQuickItem *button = f.item(qPrintable(QStringLiteral("transportManage_") + QLatin1String(key)));
            QVERIFY(button && button->isVisible() && button->isEnabled());
            labels.append(textOf(button));
        }
        QCOMPARE(labels, (QStringList{"Arrêt", "Bus", "Chauffeur", "Ligne", "Affecter", "Planifier"}));
        const QList<QPair<QString, int>> counts{{"Arrêts", 2}, {"Lignes", 1}, {"Bus", 1}, {"Chauffeurs", 0},
                                                {"Élèves affectés", 1}};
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
    QTRY_VERIFY(f.shown("transportEmpty"));
    QCOMPARE(textOf(named(f.item("transportEmpty"), QStringLiteral("transportMessageText"))),
             QStringLiteral("Aucun trajet disponible pour ce profil."));
    QVERIFY(!f.shown("transportError"));
    QVERIFY(!f.shown("transportSpinner"));
}

void TransportScreenTest::tripCardsFollowTheirStatus()
{
    Json overview{{"profile", "driver"}, {"can_operate", true}, {"trips", kOperatorTrips}};
    ScreenFixture f(overview);
    QVERIFY(f.open());
    QTRY_COMPARE(f.cards().size(), 4);
    QVERIFY(!f.shown("transportEmpty"));

    // No status: planned, started by an operator, and its pupils may board before the start.
    QQuickItem *planned = f.expanded(QStringLiteral("L1"));
    QVERIFY(planned);
    QCOMPARE(textOf(named(planned, QStringLiteral("tripTitle"))), QStringLiteral("L1 · Ramassage"));
    QCOMPARE(textOf(named(planned, QStringLiteral("tripSchedule"))), QStringLiteral("05/03/2026 · 07:07"));
    QCOMPARE(textOf(named(planned, QStringLiteral("tripDetails"))), QStringLiteral("Bus · Chauffeur · Planifié"));
    QCOMPARE(named(planned, QStringLiteral("tripIcon"))->property("name").toString(), QStringLiteral("schedule"));
    QTRY_VERIFY(shownIn(planned, "tripStartButton"));
    QVERIFY(!shownIn(planned, "tripFinishButton"));
    QTRY_COMPARE(ScreenFixture::rows(planned).size(), 1);
    QQuickItem *waiting = ScreenFixture::rows(planned).first();
    QCOMPARE(textOf(named(waiting, QStringLiteral("passengerDetails"))), QStringLiteral("- → - · En attente"));
    QCOMPARE(ScreenFixture::buttons(waiting), (QStringList{"Monté", "Absent"}));
    QCOMPARE(named(waiting, QStringLiteral("passengerDot"))->property("color").value<QColor>(), QColor("#69738D"));

    // Another status: shown as it comes, no start or finish, boarding still recorded; an absent
    // pupil may only be corrected to on board.
    QQuickItem *other = f.expanded(QStringLiteral("L2"));
    QCOMPARE(textOf(named(other, QStringLiteral("tripTitle"))), QStringLiteral("L2 · Retour"));
    QCOMPARE(textOf(named(other, QStringLiteral("tripSchedule"))), QStringLiteral("bientôt"));
    QCOMPARE(textOf(named(other, QStringLiteral("tripDetails"))), QStringLiteral("Bus · Chauffeur · delayed"));
    QTRY_COMPARE(ScreenFixture::rows(other).size(), 1);
    QVERIFY(!shownIn(other, "tripStartButton"));
    QVERIFY(!shownIn(other, "tripFinishButton"));
    QCOMPARE(ScreenFixture::buttons(ScreenFixture::rows(other).first()), QStringList{"Corriger : monté"});

    // Closed trips: the passengers without any button, even for an operator.
    QQuickItem *cancelled = f.expanded(QStringLiteral("L3"));
    QCOMPARE(textOf(named(cancelled, QStringLiteral("tripSchedule"))), QString());
    QTRY_COMPARE(ScreenFixture::rows(cancelled).size(), 1);
    QQuickItem *boarded = ScreenFixture::rows(cancelled).first();
    QCOMPARE(textOf(named(boarded, QStringLiteral("passengerDetails"))), QStringLiteral("- → - · À bord"));
    QVERIFY(ScreenFixture::buttons(boarded).isEmpty());
    QCOMPARE(named(boarded, QStringLiteral("passengerDot"))->property("color").value<QColor>(), QColor("#2196F3"));
    QVERIFY(!shownIn(cancelled, "tripStartButton"));

    QQuickItem *completed = f.expanded(QStringLiteral("L4"));
    QCOMPARE(named(completed, QStringLiteral("tripIcon"))->property("name").toString(), QStringLiteral("check"));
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
             QStringLiteral("Vos trajets et vos passagers uniquement. Les pointages peuvent être conservés hors ligne."));
    QVERIFY(!f.shown("transportManagerSection"));
    QTRY_VERIFY(f.card(QStringLiteral("L1")));
    // A reload rebuilds the cards: a card found before one is looked up again after it.
    QPointer<QQuickItem> card = f.card(QStringLiteral("L1"));
    QVERIFY(!shownIn(card, "tripContent"));
    QVERIFY(f.harness.click(named(card, QStringLiteral("tripHeader"))));
    QTRY_VERIFY(shownIn(card, "tripStartButton"));

    // While the start is on its way, the trip buttons are disabled and the passenger buttons gone.
    f.server().delay(kStatus, 400);
    QVERIFY(f.harness.click(named(card, QStringLiteral("tripStartButton"))));
    QTRY_VERIFY(f.state->busy());
    QCOMPARE(f.state->busyAction(), QStringLiteral("trip-5-in_progress"));
    QVERIFY(!named(card, QStringLiteral("tripStartButton"))->isEnabled());
    QVERIFY(ScreenFixture::buttons(ScreenFixture::rows(card).value(0)).isEmpty());
    QVERIFY(!ScreenFixture::rows(card).isEmpty());
    QTRY_COMPARE(SnackBars::instance()->current(), QStringLiteral("Trajet démarré."));
    QVERIFY(f.waitIdle());
    QCOMPARE(f.server().requestsTo(kStatus).first().json(), (Json{{"status", "in_progress"}}));

    // The reload rebuilt the card; it stays open, now with "Terminer" and the buttons back.
    QTRY_VERIFY(shownIn(f.card(QStringLiteral("L1")), "tripFinishButton"));
    card = f.card(QStringLiteral("L1"));
    QCOMPARE(textOf(named(card, QStringLiteral("tripDetails"))), QStringLiteral("Car jaune · Issouf Sanogo · En cours"));
    QCOMPARE(named(card, QStringLiteral("tripIcon"))->property("name").toString(), QStringLiteral("directions_bus"));
    QTRY_COMPARE(ScreenFixture::buttons(ScreenFixture::rows(card).value(0)), (QStringList{"Monté", "Absent"}));

    // The connection drops under the check-in: the change is queued, the page asks for a
    // synchronisation, which sends it again under the same key, and reports the usual success.
    SnackBars::instance()->dismiss();
    f.server().answerNext(kAttendance, FakeReply::close());
    QVERIFY(f.harness.click(named(ScreenFixture::rows(card).value(0), QStringLiteral("passengerButton_boarded"))));
    QTRY_COMPARE(SnackBars::instance()->current(), QStringLiteral("Pointage enregistré."));
    QVERIFY(f.waitIdle());
    const QList<RecordedRequest> sent = f.server().requestsTo(kAttendance);
    QCOMPARE(sent.size(), 2);
    QCOMPARE(sent.at(1).json(), (Json{{"student_id", 101}, {"action", "boarded"}}));
    QVERIFY(sent.at(0).header("Idempotency-Key").has_value());
    QCOMPARE(sent.at(1).header("Idempotency-Key"), sent.at(0).header("Idempotency-Key"));
    QCOMPARE(f.s.session.pendingOperations(), 0);
    QTRY_COMPARE(textOf(named(ScreenFixture::rows(f.card(QStringLiteral("L1"))).value(0), QStringLiteral("passengerDetails"))),
                 QStringLiteral("Riviera → École · À bord"));
    QCOMPARE(ScreenFixture::buttons(ScreenFixture::rows(f.card(QStringLiteral("L1"))).value(0)), QStringList{"Descendu"});
}

void TransportScreenTest::refusedWriteKeepsThePageAndFreesTheControls()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_VERIFY(f.expanded(QStringLiteral("L1")));
    QQuickItem *card = f.card(QStringLiteral("L1"));
    QTRY_VERIFY(shownIn(card, "tripStartButton"));
    const int loads = f.server().countTo(kOverview);
    f.server().answerNext(kStatus, FakeReply::json(409, Json{{"error", {{"code", "trip_closed"},
                                                                       {"message", "Ce trajet est clôturé."}}}}));
    QVERIFY(f.harness.click(named(card, QStringLiteral("tripStartButton"))));
    QTRY_COMPARE(SnackBars::instance()->current(), QStringLiteral("Ce trajet est clôturé."));
    QVERIFY(f.waitIdle());
    QCOMPARE(f.server().countTo(kOverview), loads);
    QVERIFY(named(card, QStringLiteral("tripStartButton"))->isEnabled());
    QCOMPARE(ScreenFixture::buttons(ScreenFixture::rows(card).value(0)), (QStringList{"Monté", "Absent"}));
    QVERIFY(!f.shown("transportError"));
}

void TransportScreenTest::failedFirstLoadThenPullRetries()
{
    ScreenFixture f;
    f.server().answerNext(kOverview, failure(500, "Serveur indisponible."));
    QVERIFY(f.open());
    QCOMPARE(f.text("transportBannerText"),
             QStringLiteral("Consultez la ligne, les arrêts et la présence à bord de vos enfants."));
    QTRY_VERIFY(f.shown("transportError"));
    QCOMPARE(textOf(named(f.item("transportError"), QStringLiteral("transportMessageText"))),
             QStringLiteral("Serveur indisponible."));
    QVERIFY(f.shown("transportTripsTitle"));
    QTRY_VERIFY(f.shown("transportEmpty"));
    QVERIFY(!f.shown("transportSpinner"));

    QVERIFY(QMetaObject::invokeMethod(f.item("transportList"), "refresh"));
    QTRY_COMPARE(f.server().countTo(kOverview), 2);
    QVERIFY(f.waitIdle());
    QTRY_VERIFY(!f.shown("transportError"));
    QTRY_VERIFY(f.card(QStringLiteral("L1")));
    QVERIFY(!f.shown("transportEmpty"));
    QCOMPARE(f.text("transportBannerText"),
             QStringLiteral("Vos trajets et vos passagers uniquement. Les pointages peuvent être conservés hors ligne."));
}

QTEST_MAIN(TransportScreenTest)
#include "test_transport_screen.moc"
