// How the school-transport overview reads: labels and fallbacks, the actions a trip and a
// passenger offer, the date-time line in local time and the busy keys.
#include "screens/transport_screen/transport_rules.h"

#include <QtTest/QtTest>

#include <ctime>

using transport::PassengerButton;

// Lets Json travel through QVariant so it can be a QTest data column type, as ids_data and later
// rows use it.
Q_DECLARE_METATYPE(Json)

class TransportRulesTest : public QObject {
    Q_OBJECT

private slots:
    // initTestCase runs once before any other test slot, so every date-time row sees the same time
    // zone.
    void initTestCase();
    void listsKeepObjectsOnly();
    void ids_data();
    void ids();
    void statusLabels_data();
    void statusLabels();
    void tripOffers_data();
    void tripOffers();
    void passengerButtons_data();
    void passengerButtons();
    void dateTimes_data();
    void dateTimes();
    void dateTimeLabelPadsAndKeepsTheYear();
    void tripLines_data();
    void tripLines();
    void passengerAndAssignmentLines();
    void banners_data();
    void banners();
    void busyKeysAndTexts();
};

void TransportRulesTest::initTestCase()
{
    // One hour east of UTC all year round, so that local times differ from the server's UTC.
    qputenv("TZ", "WAT-1");
    // tzset makes the C library re-read TZ, so later local-time conversions in this process use
    // the new zone instead of the one set at start-up.
    tzset();
}

// list keeps only object elements, in their original order, and drops numbers, strings, null and
// nested arrays. That leaves the id 3 object at index 1. Null or an object instead of an array
// gives an empty list.
void TransportRulesTest::listsKeepObjectsOnly()
{
    const QList<Json> items = transport::list(Json::parse(R"([{"id": 1}, 2, "x", null, [], {"id": 3}])"));
    QCOMPARE(items.size(), 2);
    QCOMPARE(transport::id(items.at(1)), 3);
    QVERIFY(transport::list(Json()).isEmpty());
    QVERIFY(transport::list(Json::object()).isEmpty());
    // member returns an empty object when the named member is not itself an object, here a string,
    // so callers can read fields from it without type checks.
    QVERIFY(transport::member(Json{{"route", "L1"}}, "route").empty());
    QVERIFY(transport::member(Json{{"route", "L1"}}, "route").is_object());
}

// id accepts only numeric ids and truncates a fraction toward zero (7.9 gives 7). It returns 0
// when the id is missing or textual, or when the value is not an object.
void TransportRulesTest::ids_data()
{
    QTest::addColumn<Json>("object");
    QTest::addColumn<qint64>("id");
    QTest::newRow("whole") << Json{{"id", 12}} << qint64(12);
    QTest::newRow("fraction truncated") << Json{{"id", 7.9}} << qint64(7);
    QTest::newRow("absent") << Json::object() << qint64(0);
    QTest::newRow("text") << Json{{"id", "12"}} << qint64(0);
    QTest::newRow("not an object") << Json() << qint64(0);
}

void TransportRulesTest::ids()
{
    QFETCH(Json, object);
    QFETCH(qint64, id);
    QCOMPARE(transport::id(object), id);
}

// The same record is read both as a trip and as a passenger. A missing or null status becomes
// "planned" for a trip and "waiting" for a passenger. Each label function translates only its own
// vocabulary and passes any other word through unchanged, so "boarded" stays raw as a trip status.
void TransportRulesTest::statusLabels_data()
{
    QTest::addColumn<Json>("record");
    QTest::addColumn<QString>("trip");
    QTest::addColumn<QString>("passenger");
    QTest::newRow("absent") << Json::object() << "Planifié"
                            << "En attente";
    QTest::newRow("null") << Json{{"status", nullptr}} << "Planifié"
                          << "En attente";
    QTest::newRow("planned") << Json{{"status", "planned"}} << "Planifié"
                             << "planned";
    QTest::newRow("in_progress") << Json{{"status", "in_progress"}} << "En cours"
                                 << "in_progress";
    QTest::newRow("completed") << Json{{"status", "completed"}} << "Terminé"
                               << "completed";
    QTest::newRow("cancelled") << Json{{"status", "cancelled"}} << "Annulé"
                               << "cancelled";
    QTest::newRow("boarded") << Json{{"status", "boarded"}} << "boarded"
                             << "À bord";
    QTest::newRow("absent status") << Json{{"status", "absent"}} << "absent"
                                   << "Absent";
    QTest::newRow("alighted") << Json{{"status", "alighted"}} << "alighted"
                              << "Descendu";
    QTest::newRow("waiting") << Json{{"status", "waiting"}} << "waiting"
                             << "En attente";
    QTest::newRow("other word") << Json{{"status", "delayed"}} << "delayed"
                                << "delayed";
}

void TransportRulesTest::statusLabels()
{
    QFETCH(Json, record);
    QFETCH(QString, trip);
    QFETCH(QString, passenger);
    QCOMPARE(transport::statusLabel(transport::tripStatus(record)), trip);
    QCOMPARE(transport::attendanceStatusLabel(transport::passengerStatus(record)), passenger);
}

// tripAction gives "start" for planned and "finish" for in_progress, and nothing when the user
// cannot operate. passengersOperable is true for an operator unless the trip is completed or
// cancelled. tripIcon ignores the role: bus while in progress, check when completed, clock
// otherwise.
void TransportRulesTest::tripOffers_data()
{
    QTest::addColumn<bool>("canOperate");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("operable");
    QTest::addColumn<QString>("icon");
    QTest::newRow("planned, operator") << true << "planned"
                                       << "start" << true << "clock";
    QTest::newRow("in progress, operator") << true << "in_progress"
                                           << "finish" << true << "bus";
    QTest::newRow("completed, operator") << true << "completed"
                                         << "" << false << "check";
    QTest::newRow("cancelled, operator") << true << "cancelled"
                                         << "" << false << "clock";
    // Any other status: no start or finish, but boarding is still recorded.
    QTest::newRow("other, operator") << true << "delayed"
                                     << "" << true << "clock";
    QTest::newRow("planned, reader") << false << "planned"
                                     << "" << false << "clock";
    QTest::newRow("in progress, reader") << false << "in_progress"
                                         << "" << false << "bus";
}

void TransportRulesTest::tripOffers()
{
    QFETCH(bool, canOperate);
    QFETCH(QString, status);
    QFETCH(QString, action);
    QFETCH(bool, operable);
    QFETCH(QString, icon);
    QCOMPARE(transport::tripAction(canOperate, status), action);
    QCOMPARE(transport::passengersOperable(canOperate, status), operable);
    QCOMPARE(transport::tripIcon(status), icon);
}

// passengerButtons lists the next statuses a passenger can move to. Waiting offers two buttons and
// only the first is tonal. Boarded and absent each offer one move, while alighted and unknown
// statuses offer none.
void TransportRulesTest::passengerButtons_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<QList<bool>>("tonal");
    QTest::newRow("waiting") << "waiting" << QStringList{"Monté", "Absent"} << QStringList{"boarded", "absent"}
                             << QList<bool>{true, false};
    // An absent pupil may be corrected to on board, never straight to off the bus.
    QTest::newRow("absent") << "absent" << QStringList{"Corriger : monté"} << QStringList{"boarded"}
                            << QList<bool>{true};
    QTest::newRow("boarded") << "boarded" << QStringList{"Descendu"} << QStringList{"alighted"} << QList<bool>{true};
    QTest::newRow("alighted") << "alighted" << QStringList() << QStringList() << QList<bool>();
    QTest::newRow("other") << "late" << QStringList() << QStringList() << QList<bool>();
}

void TransportRulesTest::passengerButtons()
{
    QFETCH(QString, status);
    QFETCH(QStringList, labels);
    QFETCH(QStringList, actions);
    QFETCH(QList<bool>, tonal);
    QStringList foundLabels;
    QStringList foundActions;
    QList<bool> foundTonal;
    // Splits the buttons into three parallel lists, so a failing QCOMPARE shows which field
    // differs.
    for (const PassengerButton &button : transport::passengerButtons(status)) {
        foundLabels.append(button.label);
        foundActions.append(button.action);
        foundTonal.append(button.tonal);
    }
    QCOMPARE(foundLabels, labels);
    QCOMPARE(foundActions, actions);
    QCOMPARE(foundTonal, tonal);
}

// Times with Z or an offset are converted to the local zone set in initTestCase, one hour east of
// UTC. 06:07Z shows as 07:07, and 23:30Z crosses into the next day and year. 06:07+02:00 is 04:07
// UTC and so shows 05:07. A time without a zone is kept as written, text that is not a date is
// returned unchanged, and a null value gives an empty string.
void TransportRulesTest::dateTimes_data()
{
    QTest::addColumn<Json>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("UTC to local") << Json("2026-03-05T06:07:00Z") << "05/03/2026 · 07:07";
    QTest::newRow("midnight crossing") << Json("2026-12-31T23:30:00Z") << "01/01/2027 · 00:30";
    QTest::newRow("offset") << Json("2026-03-05T06:07:00+02:00") << "05/03/2026 · 05:07";
    QTest::newRow("local already") << Json("2026-03-05T06:07:00") << "05/03/2026 · 06:07";
    QTest::newRow("not a date") << Json("demain matin") << "demain matin";
    QTest::newRow("missing") << Json() << "";
}

void TransportRulesTest::dateTimes()
{
    QFETCH(Json, value);
    QFETCH(QString, text);
    QCOMPARE(transport::dateTimeText(value), text);
}

// Day, month, hour and minute are padded to two digits, but the year is written without padding,
// so a three-digit year stays three digits.
void TransportRulesTest::dateTimeLabelPadsAndKeepsTheYear()
{
    QCOMPARE(transport::dateTimeLabel(QDateTime(QDate(987, 1, 2), QTime(3, 4))), QStringLiteral("02/01/987 · 03:04"));
    QCOMPARE(transport::dateTimeLabel(QDateTime(QDate(2026, 11, 28), QTime(17, 45))),
             QStringLiteral("28/11/2026 · 17:45"));
}

// The title is the route code, a middle dot and the direction word: "dropoff" reads "Retour" and
// anything else reads "Ramassage". A missing code leaves the title starting with the separator.
// The details fall back to "Bus" and "Chauffeur" when the vehicle label or driver name is missing
// or of the wrong kind, and end with the trip status label.
void TransportRulesTest::tripLines_data()
{
    QTest::addColumn<Json>("trip");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("details");
    QTest::newRow("full") << Json::parse(R"({"direction": "dropoff", "status": "in_progress", "route": {"code": "L1"},
                                             "vehicle": {"label": "Car jaune"}, "driver": {"name": "Issouf"}})")
                          << "L1 · Retour"
                          << "Car jaune · Issouf · En cours";
    QTest::newRow("bare") << Json::object() << " · Ramassage"
                          << "Bus · Chauffeur · Planifié";
    QTest::newRow("members of the wrong kind")
        << Json::parse(R"({"direction": "pickup", "route": "L1", "vehicle": [], "driver": {"name": null}})")
        << " · Ramassage"
        << "Bus · Chauffeur · Planifié";
}

void TransportRulesTest::tripLines()
{
    QFETCH(Json, trip);
    QFETCH(QString, title);
    QFETCH(QString, details);
    QCOMPARE(transport::tripTitle(trip), title);
    QCOMPARE(transport::tripDetails(trip), details);
}

// Passenger details read "pickup → dropoff · status", with "-" for a missing stop and the waiting
// label for a missing status. The name falls back to "Élève". The assignment route line always
// joins code and name, so a bare assignment gives just " · ".
void TransportRulesTest::passengerAndAssignmentLines()
{
    const Json passenger = Json::parse(R"({"id": 4, "status": "boarded", "student": {"id": 101, "name": "Awa Kone"},
                                           "pickup_stop": {"name": "Riviera"}, "dropoff_stop": {"name": "École"}})");
    QCOMPARE(transport::passengerName(passenger), QStringLiteral("Awa Kone"));
    QCOMPARE(transport::passengerDetails(passenger), QStringLiteral("Riviera → École · À bord"));
    const Json bare = Json::object();
    QCOMPARE(transport::passengerName(bare), QStringLiteral("Élève"));
    QCOMPARE(transport::passengerDetails(bare), QStringLiteral("- → - · En attente"));

    const Json assignment = Json::parse(R"({"student": {"name": "Yao"}, "route": {"code": "L2", "name": "Angré"},
                                            "pickup_stop": {"name": "Angré"}})");
    QCOMPARE(transport::assignmentTitle(assignment), QStringLiteral("Yao"));
    QCOMPARE(transport::assignmentRouteLine(assignment), QStringLiteral("L2 · Angré"));
    QCOMPARE(transport::stopsLine(assignment), QStringLiteral("Angré → -"));
    QCOMPARE(transport::assignmentTitle(bare), QStringLiteral("Élève"));
    QCOMPARE(transport::assignmentRouteLine(bare), QStringLiteral(" · "));
}

// bannerText chooses its text from the profile. The family profile and a null overview get the
// same consultation text.
void TransportRulesTest::banners_data()
{
    QTest::addColumn<Json>("overview");
    QTest::addColumn<QString>("text");
    QTest::newRow("manager") << Json{{"profile", "manager"}}
                             << "Configurez le réseau, planifiez les trajets et contrôlez les pointages.";
    QTest::newRow("driver")
        << Json{{"profile", "driver"}}
        << "Vos trajets et vos passagers uniquement. Les pointages peuvent être conservés hors ligne.";
    QTest::newRow("family") << Json{{"profile", "family"}}
                            << "Consultez la ligne, les arrêts et la présence à bord de vos enfants.";
    QTest::newRow("none") << Json() << "Consultez la ligne, les arrêts et la présence à bord de vos enfants.";
}

void TransportRulesTest::banners()
{
    QFETCH(Json, overview);
    QFETCH(QString, text);
    QCOMPARE(transport::bannerText(overview), text);
}

// Busy keys join a prefix, the record's id and the target status with hyphens. attendanceKey keeps
// a textual id as written, while tripKey uses the numeric id and writes 0 when it is missing. Only
// "in_progress" gets the "started" message; "completed" gets the generic update text.
void TransportRulesTest::busyKeysAndTexts()
{
    QCOMPARE(transport::attendanceKey(Json{{"id", 31}}, QStringLiteral("boarded")),
             QStringLiteral("attendance-31-boarded"));
    QCOMPARE(transport::attendanceKey(Json{{"id", "p-7"}}, QStringLiteral("absent")),
             QStringLiteral("attendance-p-7-absent"));
    QCOMPARE(transport::tripKey(Json{{"id", 5}}, QStringLiteral("in_progress")), QStringLiteral("trip-5-in_progress"));
    QCOMPARE(transport::tripKey(Json::object(), QStringLiteral("completed")), QStringLiteral("trip-0-completed"));
    QCOMPARE(transport::tripStatusSavedText(QStringLiteral("in_progress")), QStringLiteral("Trajet démarré."));
    QCOMPARE(transport::tripStatusSavedText(QStringLiteral("completed")), QStringLiteral("Trajet mis à jour."));
}

// main is built without a QApplication, and the moc include is required for the Q_OBJECT class
// declared in this file.
QTEST_APPLESS_MAIN(TransportRulesTest)
#include "test_transport_rules.moc"
