// What the network's dialogs list, when their values count as complete, the order of a line's
// stops and the trip's moment.
#include "screens/transport_screen/transport_dialog_rules.h"

#include <QtTest/QtTest>

// Registers Json as a metatype so it can be held in a QVariant, which QTest needs for any type
// used in a data column.
Q_DECLARE_METATYPE(Json)

class TransportDialogRulesTest : public QObject {
    Q_OBJECT

private slots:
    void labels();
    void preconditions();
    void lineStopsFollowTheTicking();
    // QTest runs each x_data slot first and then the matching x slot once per row it added, with
    // QFETCH reading that row's columns by name.
    void vehicleCapacity_data();
    void vehicleCapacity();
    void completeness_data();
    void completeness();
    void driverAccountIsSentOnlyWhenChosen();
    void tripMoments();
};

// Each label builder reads one field of the object and falls back to a fixed French word when the
// field is missing. Compound labels join their parts with a middle dot, or with a position prefix
// for route stops.
void TransportDialogRulesTest::labels()
{
    QCOMPARE(transport::stopLabel(Json{{"name", "Riviera"}}), QStringLiteral("Riviera"));
    QCOMPARE(transport::stopLabel(Json::object()), QStringLiteral("Arrêt"));
    QCOMPARE(transport::routeLabel(Json{{"code", "L1"}, {"name", "Riviera"}}), QStringLiteral("L1 · Riviera"));
    QCOMPARE(transport::routeStopLabel(Json{{"position", 2}, {"name", "Angré"}}), QStringLiteral("2. Angré"));
    QCOMPARE(transport::vehicleLabel(Json{{"label", "Car jaune"}, {"capacity", 35}}),
             QStringLiteral("Car jaune · 35 places"));
    QCOMPARE(transport::driverLabel(Json{{"name", "Issouf"}}), QStringLiteral("Issouf"));
    QCOMPARE(transport::driverUserLabel(Json::object()), QStringLiteral("Compte"));
    // When both "class" and "class_name" are set, "class" wins and the other is ignored.
    QCOMPARE(transport::studentLabel(
                 Json{{"name", "Awa"}, {"class", "CM2"}, {"class_name", "x"}, {"matricule", "M-1"}}),
             QStringLiteral("Awa (CM2) · M-1"));
    // A null "group_class" does not block the fallback, so the label still reaches "class_name".
    QCOMPARE(transport::studentLabel(
                 Json{{"name", "Awa"}, {"group_class", nullptr}, {"class_name", "6e B"}, {"matricule", "M-1"}}),
             QStringLiteral("Awa (6e B) · M-1"));
    // With no class field at all, the placeholder "Sans classe" still fills the brackets, so the
    // bracket form is kept.
    QCOMPARE(transport::studentLabel(Json{{"name", "Yao"}, {"matricule", "M-2"}}),
             QStringLiteral("Yao (Sans classe) · M-2"));

    // routeStopOptions turns each route into a QVariantMap with its id and a list of labelled
    // stops. The non-object stop "x" is dropped, so only one stop survives, labelled "position.
    // name".
    const QVariantList routes = transport::routeStopOptions(
        {Json::parse(R"({"id": 4, "stops": [{"id": 7, "position": 1, "name": "Riviera"}, "x"]})")});
    QCOMPARE(routes.size(), 1);
    const QVariantMap route = routes.first().toMap();
    QCOMPARE(route.value("id").toLongLong(), 4);
    QCOMPARE(route.value("stops").toList().size(), 1);
    QCOMPARE(route.value("stops").toList().first().toMap().value("label").toString(), QStringLiteral("1. Riviera"));
    QCOMPARE(route.value("stops").toList().first().toMap().value("id").toLongLong(), 7);
}

// Each precondition returns the message to show when a count is too low, and nullopt when the
// dialog may open. A route needs at least two stops: 1 gives the message and 2 gives none.
void TransportDialogRulesTest::preconditions()
{
    QCOMPARE(transport::routePrecondition(1),
             std::optional<QString>(QStringLiteral("Créez au moins deux arrêts avant la ligne.")));
    QVERIFY(!transport::routePrecondition(2));
    const std::optional<QString> assignment(QStringLiteral("Créez une ligne et vérifiez la présence des élèves."));
    // An assignment needs at least one route and at least one pupil; either count at zero gives
    // the same message.
    QCOMPARE(transport::assignmentPrecondition(0, 1), assignment);
    QCOMPARE(transport::assignmentPrecondition(3, 0), assignment);
    QVERIFY(!transport::assignmentPrecondition(3, 1));
    const std::optional<QString> trip(QStringLiteral("Une ligne, un bus et un chauffeur sont nécessaires."));
    // A trip needs all three counts non-zero, and one shared message covers whichever is missing.
    QCOMPARE(transport::tripPrecondition(0, 1, 1), trip);
    QCOMPARE(transport::tripPrecondition(1, 0, 1), trip);
    QCOMPARE(transport::tripPrecondition(1, 1, 0), trip);
    QVERIFY(!transport::tripPrecondition(1, 1, 1));
}

void TransportDialogRulesTest::lineStopsFollowTheTicking()
{
    // toggledStop appends an unticked stop at the end and removes a ticked one. The list therefore
    // keeps the order of ticking, not numeric order: ticking 3, 1, 2 gives {3, 1, 2}, and
    // unticking then reticking 1 moves it to the end.
    QList<qint64> ticked;
    for (const qint64 stop : {3, 1, 2})
        ticked = transport::toggledStop(ticked, stop);
    QCOMPARE(ticked, (QList<qint64>{3, 1, 2}));
    ticked = transport::toggledStop(ticked, 1);
    QCOMPARE(ticked, (QList<qint64>{3, 2}));
    ticked = transport::toggledStop(ticked, 1);
    QCOMPARE(ticked, (QList<qint64>{3, 2, 1}));

    // Two ticked stops are the least a line needs; names are checked trimmed, sent as typed.
    const Json texts{{"name", " Riviera "}, {"code", "L2"}};
    // With one stop the values are refused outright, before the name is looked at.
    QVERIFY(!transport::routeValues(texts, {3}));
    const auto route = transport::routeValues(texts, {3, 2});
    QVERIFY(route);
    QCOMPARE(route->stopIds, (QList<qint64>{3, 2}));
    QCOMPARE(route->name, QStringLiteral(" Riviera "));
    // A name made only of blanks trims to empty and makes the route incomplete, even with two
    // stops.
    QVERIFY(!transport::routeValues(Json{{"name", "  "}, {"code", "L2"}}, {3, 2}));
}

void TransportDialogRulesTest::vehicleCapacity_data()
{
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<int>("sent"); // 0: nothing is sent
    QTest::newRow("default") << "30" << 30;
    // Surrounding blanks are trimmed before the number is parsed.
    QTest::newRow("blanks around") << " 12 " << 12;
    // The capacity must be a positive whole number; zero, negatives, fractions and words all give
    // nullopt rather than a rounded or clamped value.
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("negative") << "-3" << 0;
    QTest::newRow("fraction") << "12.5" << 0;
    QTest::newRow("words") << "trente" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TransportDialogRulesTest::vehicleCapacity()
{
    QFETCH(QString, capacity);
    QFETCH(int, sent);
    // json::toStd converts the QString so it can be stored as a string value inside the Json
    // object.
    const auto vehicle = transport::vehicleValues(
        Json{{"label", "Car"}, {"registration_number", "AB-1"}, {"capacity", json::toStd(capacity)}});
    // A row's 0 therefore means "no values at all", and any positive number is the capacity
    // expected back.
    QCOMPARE(vehicle.has_value(), sent > 0);
    if (vehicle)
        QCOMPARE(vehicle->capacity, sent);
}

void TransportDialogRulesTest::completeness_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QByteArray>("values");
    QTest::addColumn<bool>("complete");
    // The address is optional: an empty one still counts as complete, while a blank name does not.
    QTest::newRow("stop without address") << "stop" << QByteArray(R"({"name": "Riviera", "address": ""})") << true;
    QTest::newRow("stop with a blank name") << "stop" << QByteArray(R"({"name": "  ", "address": "Rue"})") << false;
    QTest::newRow("bus without registration")
        << "vehicle" << QByteArray(R"({"label": "Car", "registration_number": " ", "capacity": "30"})") << false;
    // A null user_id still leaves the driver complete, since linking an account is optional.
    QTest::newRow("driver") << "driver"
                            << QByteArray(
                                   R"({"name": "Issouf", "phone": "07", "license_number": "CI-1", "user_id": null})")
                            << true;
    QTest::newRow("driver without licence")
        << "driver" << QByteArray(R"({"name": "Issouf", "phone": "07", "license_number": ""})") << false;
    // Pickup and dropoff may be the same stop; only a null stop or a null pupil makes the
    // assignment incomplete.
    QTest::newRow("assignment")
        << "assignment"
        << QByteArray(R"({"student_id": 101, "route_id": 1, "pickup_stop_id": 2, "dropoff_stop_id": 2})") << true;
    QTest::newRow("assignment without a stop")
        << "assignment"
        << QByteArray(R"({"student_id": 101, "route_id": 1, "pickup_stop_id": 2, "dropoff_stop_id": null})") << false;
    QTest::newRow("assignment without a pupil")
        << "assignment"
        << QByteArray(R"({"student_id": null, "route_id": 1, "pickup_stop_id": 2, "dropoff_stop_id": 3})") << false;
    QTest::newRow("trip") << "trip"
                          << QByteArray(R"({"route_id": 1, "vehicle_id": 1, "driver_id": 1, "direction": "dropoff"})")
                          << true;
    QTest::newRow("trip without a driver")
        << "trip" << QByteArray(R"({"route_id": 1, "vehicle_id": 1, "driver_id": null, "direction": "pickup"})")
        << false;
}

// Sends the parsed values to the builder named in the dialog column and only checks whether values
// came back. An unknown dialog name leaves found false.
void TransportDialogRulesTest::completeness()
{
    QFETCH(QString, dialog);
    QFETCH(QByteArray, values);
    QFETCH(bool, complete);
    const Json parsed = Json::parse(values.toStdString());
    bool found = false;
    if (dialog == QLatin1String("stop"))
        found = transport::stopValues(parsed).has_value();
    else if (dialog == QLatin1String("vehicle"))
        found = transport::vehicleValues(parsed).has_value();
    else if (dialog == QLatin1String("driver"))
        found = transport::driverValues(parsed).has_value();
    else if (dialog == QLatin1String("assignment"))
        found = transport::assignmentValues(parsed).has_value();
    else if (dialog == QLatin1String("trip"))
        found = transport::tripValues(parsed).has_value();
    QCOMPARE(found, complete);
}

// userId stays nullopt when user_id is absent and is filled only when an id is given.
void TransportDialogRulesTest::driverAccountIsSentOnlyWhenChosen()
{
    const Json base{{"name", "Issouf"}, {"phone", "07"}, {"license_number", "CI-1"}};
    QCOMPARE(transport::driverValues(base)->userId, std::nullopt);
    Json chosen = base;
    chosen["user_id"] = 7;
    QCOMPARE(transport::driverValues(chosen)->userId, std::optional<qint64>(7));
    // A trip with no direction still builds, and its direction defaults to "pickup".
    QCOMPARE(transport::tripValues(Json{{"route_id", 1}, {"vehicle_id", 2}, {"driver_id", 3}})->direction,
             QStringLiteral("pickup"));
}

// initialTripMoment adds ten minutes to the opening moment and keeps the seconds, so a
// late-evening opening rolls over into the next day. The allowed range runs from the day before
// the opening day to the same day one year later. pickedTripMoment builds the moment from a date,
// an hour and a minute, with the seconds at zero.
void TransportDialogRulesTest::tripMoments()
{
    // Opened at 23:55, the trip starts at 00:05 the next day.
    const QDateTime late(QDate(2026, 3, 5), QTime(23, 55, 20));
    QCOMPARE(transport::initialTripMoment(late), QDateTime(QDate(2026, 3, 6), QTime(0, 5, 20)));
    QCOMPARE(transport::firstTripDay(late), QDate(2026, 3, 4));
    QCOMPARE(transport::lastTripDay(late), QDate(2027, 3, 5));
    QCOMPARE(transport::pickedTripMoment(QDate(2026, 4, 1), 7, 30), QDateTime(QDate(2026, 4, 1), QTime(7, 30, 0)));
}

// QTEST_APPLESS_MAIN builds main without creating a QApplication. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_APPLESS_MAIN(TransportDialogRulesTest)
#include "test_transport_dialog_rules.moc"
