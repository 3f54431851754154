// Transport, canteen, library, infirmary, mobile money and project contracts against a loopback
// server: targets and queries, bodies, mappings, the outbox, and the addresses opened outside.
#include "services/api_exception.h"
#include "services/school_services_api.h"
#include "support/api_failure.h"
#include "support/client_fixture.h"

#include <QtTest/QtTest>

// Exercises the school-services calls of ApiClient against a scripted fake server, using
// data-driven Qt tests to check the request each call sends, how each answer is mapped, and what
// happens when the server cannot be reached. The Read and Change enums name a call inside a data
// row, and readAsJson and runChange run that call on a client, so one test body covers many
// endpoints. Each test builds a Signed fixture, sets server answers per path, waits for the call
// with test::waitFor, and then inspects the recorded requests or the outbox in the fixture's
// store. Json, Read and Change are registered as metatypes so they can be used as QTest data
// columns.
Q_DECLARE_METATYPE(Json)

namespace {

// Signs in during construction, so each test starts from a client that is already authenticated
// before it sets up server answers.
struct Signed : ClientFixture {
    Signed() { signIn(); }
};

enum class Read { Transport, Canteen, CanteenRecords, CanteenBilling, Library, InfirmaryVisits };

// Runs one read and returns its result as a single Json, so the reads test can compare every
// endpoint the same way. Infirmary visits come back as a QList, so they fall out of the switch and
// are rebuilt here as a Json array, keeping the element order.
QCoro::Task<Json> readAsJson(ApiClient &client, Read kind)
{
    switch (kind) {
    case Read::Transport:
        co_return co_await client.schoolServices().transportOverview();
    case Read::Canteen:
        co_return co_await client.schoolServices().canteenOverview();
    case Read::CanteenRecords:
        co_return co_await client.schoolServices().canteenRecords();
    case Read::CanteenBilling:
        co_return co_await client.schoolServices().canteenBilling();
    case Read::Library:
        co_return co_await client.schoolServices().libraryOverview();
    case Read::InfirmaryVisits:
        break;
    }
    const QList<Json> records = co_await client.schoolServices().infirmaryVisits();
    Json list = Json::array();
    for (const Json &record : records)
        list.push_back(record);
    co_return list;
}

enum class Change {
    Trip,
    Attendance,
    TripStatus,
    Route,
    Driver,
    Vehicle,
    Stop,
    Assignment,
    Canteen,
    CanteenBilling,
    Library,
    InfirmaryVisit,
    HealthProtocol,
    MobileMoney,
    Signature
};

// Runs one write with fixed arguments. The padded strings such as " L1 " check that the service
// trims text, and the distinct ids show which argument becomes which body field. For example,
// createTransportTrip("aller", 3, 2, at, 6) must send driver_id 3, route_id 2 and vehicle_id 6.
QCoro::Task<> runChange(ApiClient &client, Change kind)
{
    // Shared pass-through body for the calls that take a whole Json payload. The change rows
    // expect these same bytes on the wire.
    const Json body{{"action", "save"}, {"id", 4}};
    switch (kind) {
    case Change::Trip: {
        // The 40 ms part checks that scheduled_at keeps three millisecond digits, so the body
        // shows .040.
        const QDateTime at(QDate(2026, 3, 2), QTime(7, 5, 9, 40));
        co_await client.schoolServices().createTransportTrip(QStringLiteral("aller"), 3, 2, at, 6);
        break;
    }
    case Change::Attendance:
        co_await client.schoolServices().markTransportAttendance(QStringLiteral("board"), 15, 9);
        break;
    case Change::TripStatus:
        co_await client.schoolServices().updateTransportTripStatus(QStringLiteral("completed"), 9);
        break;
    case Change::Route: {
        // Stop ids are given out of numeric order, so the expected positions 1, 2 and 3 can only
        // come from list order.
        const QList<qint64> stops{9, 4, 7};
        co_await client.schoolServices().createTransportRoute(QStringLiteral(" L1 "), QStringLiteral(" Ligne Nord "),
                                                              stops);
        break;
    }
    case Change::Driver:
        co_await client.schoolServices().createTransportDriver(QStringLiteral(" P-77 "), QStringLiteral(" Diallo "),
                                                               QStringLiteral(" 0700 "), 31);
        break;
    case Change::Vehicle:
        co_await client.schoolServices().createTransportVehicle(30, QStringLiteral(" Car 2 "),
                                                                QStringLiteral(" AB-123 "));
        break;
    case Change::Stop:
        co_await client.schoolServices().createTransportStop(QStringLiteral(" Rue 12 "), QStringLiteral(" Marché "));
        break;
    case Change::Assignment:
        // Arguments map to dropoff_stop_id 4, pickup_stop_id 9, route_id 2 and student_id 15, as
        // the assignment row shows.
        co_await client.schoolServices().assignStudentTransport(4, 9, 2, 15);
        break;
    case Change::Canteen:
        co_await client.schoolServices().manageCanteen(body);
        break;
    case Change::CanteenBilling:
        co_await client.schoolServices().manageCanteenBilling(body);
        break;
    case Change::Library:
        co_await client.schoolServices().manageLibrary(body);
        break;
    case Change::InfirmaryVisit:
        co_await client.schoolServices().createInfirmaryVisit(QStringLiteral(" Repos "), QStringLiteral(" Chute "),
                                                              true, QStringLiteral(" Fièvre "), 15);
        break;
    case Change::HealthProtocol:
        co_await client.schoolServices().saveHealthProtocol(body);
        break;
    case Change::MobileMoney:
        // The amount is passed as text with a leading zero, and the row expects it unchanged in
        // the body, while the padded phone is trimmed.
        co_await client.schoolServices().initiateMobileMoney(QStringLiteral("05000.50"), 8,
                                                             QStringLiteral(" 0700112233 "), 15);
        break;
    case Change::Signature:
        co_await client.schoolServices().requestProjectContractSignature(true, 12);
        break;
    }
}

// Waits for the store's outbox read so a test can count and inspect queued writes after going
// offline.
QList<OfflineMutation> outbox(ClientFixture &f)
{
    return test::waitFor(f.store->readOutbox());
}

// Builds a minimal transaction record. Tests vary only the reference and status so that mapped
// results can be compared with fromJson of the same record.
Json transaction(const char *reference, const char *status)
{
    return Json{{"reference_id", reference}, {"status", status}, {"amount", "5000"}, {"currency", "XOF"}};
}

} // namespace

// Registration needed so the enums can serve as QTest::addColumn types in the _data slots.
Q_DECLARE_METATYPE(Read)
Q_DECLARE_METATYPE(Change)

class ApiServicesTest : public QObject {
    Q_OBJECT

private slots:
    // Each slot ending in _data fills the rows that QTest feeds, one at a time, to the slot of the
    // same name without the suffix.
    void reads_data();
    void reads();
    void changes_data();
    void changes();
    void tripChangesGiveQueuedFlag();
    void canteenChangeTellsItsOwnOutcome();
    void routeWithoutStops();
    void driverWithoutUser();
    void infirmaryVisitBlankTexts();
    void infirmaryStudents();
    void documentResults();
    void mobileMoneyTransactions();
    void mobileMoneyTransactionByReference();
    void receiptLink_data();
    void receiptLink();
    void receiptLinkNeverFromCache();
    void contractLinks();
};

void ApiServicesTest::reads_data()
{
    QTest::addColumn<Read>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isList");
    // isList is true only for infirmary visits, the one read mapped to a list of records rather
    // than a single object.
    QTest::newRow("transport") << Read::Transport << "/api/transport" << false;
    QTest::newRow("canteen") << Read::Canteen << "/api/canteen" << false;
    QTest::newRow("canteen records") << Read::CanteenRecords << "/api/canteen/records" << false;
    QTest::newRow("canteen billing") << Read::CanteenBilling << "/api/canteen/billing" << false;
    QTest::newRow("library") << Read::Library << "/api/library" << false;
    QTest::newRow("infirmary visits") << Read::InfirmaryVisits << "/api/infirmary-visits" << true;
}

void ApiServicesTest::reads()
{
    QFETCH(Read, kind);
    QFETCH(QString, path);
    QFETCH(bool, isList);
    Signed f;
    const Json record{{"id", 3}, {"name", "Sy"}};
    // The list answer mixes in a bare number. The expected array drops it, so non-object entries
    // are skipped while the two records keep their order.
    f.server.answer(path, FakeReply::ok(isList ? Json::array({record, 5, record}) : record));
    const Json expected = isList ? Json::array({record, record}) : record;
    QCOMPARE(test::waitFor(readAsJson(*f.client, kind)), expected);
    QCOMPARE(f.server.requests().first().method, QByteArray("GET"));
    QCOMPARE(f.server.requests().first().target, path);

    // Gives each read the opposite shape from the one it maps, an object for the list read and an
    // array for the others. The read then yields an empty result instead of failing.
    f.server.answer(path, FakeReply::ok(isList ? Json{{"id", 1}} : Json::array({1})));
    QCOMPARE(test::waitFor(readAsJson(*f.client, kind)), isList ? Json::array() : Json::object());

    // The client already has an answer for this path, so going offline still yields a value, the
    // same empty mapping as the last answer, flagged through lastResponseOffline.
    f.server.goOffline();
    QCOMPARE(test::waitFor(readAsJson(*f.client, kind)), isList ? Json::array() : Json::object());
    QVERIFY(f.client->lastResponseOffline());

    // A fresh fixture has never had an answer, so the same offline read has nothing to fall back
    // on and must fail with network_error.
    Signed empty;
    empty.server.goOffline();
    const auto error = apiFailureOf(readAsJson(*empty.client, kind));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
}

void ApiServicesTest::changes_data()
{
    QTest::addColumn<Change>("kind");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("queuedOffline");
    // Compact serialization of the shared runChange body. Comparison is byte for byte, so key
    // order and the lack of spaces both matter.
    const QByteArray passed(R"({"action":"save","id":4})");
    // Body keys appear in a different order from the call's arguments, and the trimmed values show
    // that padding is removed before sending.
    QTest::newRow("trip") << Change::Trip << QByteArray("POST") << "/api/transport/trips"
                          << QByteArray(R"({"route_id":2,"vehicle_id":6,"driver_id":3,"direction":"aller",)"
                                        R"("scheduled_at":"2026-03-02T07:05:09.040"})")
                          << true;
    QTest::newRow("boarding") << Change::Attendance << QByteArray("POST") << "/api/transport/trips/9/attendance"
                              << QByteArray(R"({"student_id":15,"action":"board"})") << true;
    QTest::newRow("trip status") << Change::TripStatus << QByteArray("PATCH") << "/api/transport/trips/9/status"
                                 << QByteArray(R"({"status":"completed"})") << true;
    QTest::newRow("route") << Change::Route << QByteArray("POST") << "/api/transport/routes"
                           << QByteArray(R"({"name":"Ligne Nord","code":"L1","stops":[{"stop_id":9,"position":1},)"
                                         R"({"stop_id":4,"position":2},{"stop_id":7,"position":3}]})")
                           << false;
    QTest::newRow("driver") << Change::Driver << QByteArray("POST") << "/api/transport/drivers"
                            << QByteArray(R"({"name":"Diallo","phone":"0700","license_number":"P-77","user_id":31})")
                            << false;
    QTest::newRow("vehicle") << Change::Vehicle << QByteArray("POST") << "/api/transport/vehicles"
                             << QByteArray(R"({"label":"Car 2","registration_number":"AB-123","capacity":30})")
                             << false;
    QTest::newRow("stop") << Change::Stop << QByteArray("POST") << "/api/transport/stops"
                          << QByteArray(R"({"name":"Marché","address":"Rue 12"})") << false;
    QTest::newRow("assignment") << Change::Assignment << QByteArray("POST") << "/api/transport/assignments"
                                << QByteArray(
                                       R"({"student_id":15,"route_id":2,"pickup_stop_id":9,"dropoff_stop_id":4})")
                                << false;
    QTest::newRow("canteen") << Change::Canteen << QByteArray("POST") << "/api/canteen" << passed << true;
    // Canteen billing goes to a canteen path but, unlike manageCanteen, fails offline instead of
    // being queued.
    QTest::newRow("canteen billing never queued")
        << Change::CanteenBilling << QByteArray("POST") << "/api/canteen/billing" << passed << false;
    QTest::newRow("library") << Change::Library << QByteArray("POST") << "/api/library/manage" << passed << false;
    QTest::newRow("infirmary visit")
        << Change::InfirmaryVisit << QByteArray("POST") << "/api/infirmary-visits"
        << QByteArray(R"({"student_id":15,"reason":"Fièvre","care_provided":"Repos","incident":"Chute",)"
                      R"("parent_notified":true})")
        << false;
    QTest::newRow("health protocol") << Change::HealthProtocol << QByteArray("POST") << "/api/health-protocols"
                                     << passed << false;
    QTest::newRow("mobile money, amount as typed")
        << Change::MobileMoney << QByteArray("POST") << "/api/mobile-money/transactions"
        << QByteArray(R"({"provider":"mtn","student_id":15,"fee_id":8,"amount":"05000.50","phone":"0700112233"})")
        << false;
    QTest::newRow("signature request")
        << Change::Signature << QByteArray("POST") << "/api/project-contracts"
        << QByteArray(R"({"action":"request_signature","contract_id":12,"activate_on_signature":true})") << false;
}

// Method, target, body and key online; offline, only the trips and the canteen go to the outbox.
void ApiServicesTest::changes()
{
    QFETCH(Change, kind);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, queuedOffline);
    Signed f;
    // Every path gets the same small answer because this test checks only the outgoing request,
    // not the mapping.
    f.server.answer(path, FakeReply::ok(Json{{"id", 1}}));
    test::waitFor(runChange(*f.client, kind));
    QCOMPARE(f.server.requests().size(), 1);
    const RecordedRequest request = f.server.requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, path);
    QCOMPARE(request.body, body);
    // Each write carries an Idempotency-Key header with a fixed prefix. A missing header becomes
    // an empty value, so the check fails.
    QVERIFY(request.header("Idempotency-Key").value_or(QByteArray()).startsWith("quillmar-"));

    f.server.goOffline();
    // Queued writes must report offline and leave exactly one outbox entry whose path, method and
    // serialized body match the online request byte for byte.
    if (queuedOffline) {
        test::waitFor(runChange(*f.client, kind));
        QVERIFY(f.client->lastResponseOffline());
        const QList<OfflineMutation> entries = outbox(f);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().path, path);
        QCOMPARE(entries.first().method, QString::fromLatin1(method));
        QCOMPARE(json::dump(entries.first().body), body);
    } else {
        // Writes that are not queued must fail with network_error and leave the outbox empty, so
        // nothing is replayed later.
        const auto error = apiFailureOf(runChange(*f.client, kind));
        QVERIFY(error);
        QCOMPARE(error->code(), QStringLiteral("network_error"));
        QVERIFY(outbox(f).isEmpty());
    }
}

void ApiServicesTest::tripChangesGiveQueuedFlag()
{
    Signed f;
    f.server.answer("/api/transport/trips/9/attendance", FakeReply::ok(Json{{"id", 1}}));
    // Online, the outcome is not queued. After goOffline the same call sets queued instead of
    // failing.
    QVERIFY(!test::waitFor(f.client->schoolServices().markTransportAttendance(QStringLiteral("board"), 15, 9)).queued);
    f.server.goOffline();
    QVERIFY(test::waitFor(f.client->schoolServices().markTransportAttendance(QStringLiteral("board"), 15, 9)).queued);
    QVERIFY(test::waitFor(f.client->schoolServices().updateTransportTripStatus(QStringLiteral("started"), 9)).queued);
    const QDateTime at(QDate(2026, 3, 2), QTime(7, 0));
    QVERIFY(
        test::waitFor(f.client->schoolServices().createTransportTrip(QStringLiteral("retour"), 1, 2, at, 3)).queued);
    // The three offline calls give three entries, and the last one is the trip, so the outbox
    // keeps call order. A time without milliseconds is still written with .000.
    QCOMPARE(outbox(f).size(), 3);
    QCOMPARE(outbox(f).last().body["scheduled_at"], Json("2026-03-02T07:00:00.000"));
}

void ApiServicesTest::canteenChangeTellsItsOwnOutcome()
{
    Signed f;
    const Json body{{"action", "save"}, {"id", 4}};
    f.server.answer("/api/canteen", FakeReply::ok(Json{{"id", 12}}));
    const MutationOutcome sent = test::waitFor(f.client->schoolServices().manageCanteen(body));
    QVERIFY(!sent.queued);
    QVERIFY(!sent.outboxKey);
    // The outcome keeps the server answer, and its data member holds the record the fake server
    // returned.
    QCOMPARE(sent.answer["data"], (Json{{"id", 12}}));

    // A connection closed with no reply is handled like being offline: the change is queued, and
    // outboxKey points at the id of the stored entry so the caller can follow it.
    f.server.closeWithoutAnswer("/api/canteen");
    const MutationOutcome kept = test::waitFor(f.client->schoolServices().manageCanteen(body));
    QVERIFY(kept.queued);
    const QList<OfflineMutation> entries = outbox(f);
    QCOMPARE(entries.size(), 1);
    QCOMPARE(kept.outboxKey, std::optional<QString>(entries.first().id));
}

void ApiServicesTest::routeWithoutStops()
{
    Signed f;
    f.server.answer("/api/transport/routes", FakeReply::ok(Json{{"id", 1}}));
    // An empty stop list is still sent, as an empty stops array, rather than being left out.
    test::waitFor(f.client->schoolServices().createTransportRoute(QStringLiteral("L2"), QStringLiteral("Sud"), {}));
    QCOMPARE(f.server.requests().first().body, QByteArray(R"({"name":"Sud","code":"L2","stops":[]})"));
}

void ApiServicesTest::driverWithoutUser()
{
    Signed f;
    f.server.answer("/api/transport/drivers", FakeReply::ok(Json{{"id", 1}}));
    test::waitFor(f.client->schoolServices().createTransportDriver(QStringLiteral("P-1"), QStringLiteral("Ba"),
                                                                   QStringLiteral("07"), std::nullopt));
    // With no user id, the user_id key is left out of the body entirely rather than sent as null.
    QCOMPARE(f.server.requests().first().body, QByteArray(R"({"name":"Ba","phone":"07","license_number":"P-1"})"));
}

void ApiServicesTest::infirmaryVisitBlankTexts()
{
    Signed f;
    f.server.answer("/api/infirmary-visits", FakeReply::ok(Json{{"id", 1}}));
    // Care text made only of spaces and a null incident are both left out of the body. The false
    // parent_notified flag is still sent.
    test::waitFor(f.client->schoolServices().createInfirmaryVisit(QStringLiteral("  "), QString(), false,
                                                                  QStringLiteral("Toux"), 15));
    QCOMPARE(f.server.requests().first().body,
             QByteArray(R"({"student_id":15,"reason":"Toux","parent_notified":false})"));
}

void ApiServicesTest::infirmaryStudents()
{
    Signed f;
    const Json pupil{{"id", 15}, {"matricule", "M-15"}, {"last_name", "Koné"}, {"first_name", "Awa"}};
    // Only the object entry maps to a student. The string and the null are skipped, so one student
    // remains.
    f.server.answer("/api/infirmary-visits/students", FakeReply::ok(Json::array({pupil, "x", nullptr})));
    const QList<StudentSummary> students = test::waitFor(f.client->schoolServices().infirmaryStudents());
    QCOMPARE(students.size(), 1);
    QCOMPARE(students.first(), StudentSummary::fromJson(pupil));
    QCOMPARE(students.first().lastName, QStringLiteral("Koné"));
    QCOMPARE(f.server.requests().first().target, QStringLiteral("/api/infirmary-visits/students"));

    // Offline, the previously mapped students come back unchanged and the response is flagged as
    // offline.
    f.server.goOffline();
    QCOMPARE(test::waitFor(f.client->schoolServices().infirmaryStudents()), students);
    QVERIFY(f.client->lastResponseOffline());
}

// The network records give back the whole answer; billing and the signature request its "data".
void ApiServicesTest::documentResults()
{
    Signed f;
    const Json answer{{"data", {{"id", 5}}}, {"meta", {{"api_version", "1.0"}}}};
    // Stop and billing get the same enveloped answer, but stop creation returns the whole envelope
    // while billing returns only its data member.
    f.server.answer("/api/transport/stops", FakeReply::json(200, answer));
    f.server.answer("/api/canteen/billing", FakeReply::json(200, answer));
    // An array where an object is expected makes the signature request return an empty object.
    f.server.answer("/api/project-contracts", FakeReply::ok(Json::array({1})));
    QCOMPARE(test::waitFor(f.client->schoolServices().createTransportStop(QStringLiteral("a"), QStringLiteral("n"))),
             answer);
    const Json billing{{"month", "2026-03"}};
    QCOMPARE(test::waitFor(f.client->schoolServices().manageCanteenBilling(billing)), (Json{{"id", 5}}));
    QCOMPARE(test::waitFor(f.client->schoolServices().requestProjectContractSignature(false, 1)), Json::object());
}

void ApiServicesTest::mobileMoneyTransactions()
{
    Signed f;
    f.server.answer("/api/mobile-money/transactions",
                    FakeReply::ok(Json::array({transaction("R-1", "pending"), 3, transaction("R-2", "successful")})));
    const QList<MobileMoneyTransaction> list = test::waitFor(f.client->schoolServices().mobileMoneyTransactions());
    QCOMPARE(f.server.requests().first().method, QByteArray("GET"));
    // The list call always asks for the first page of 25 items, and the number between the two
    // records is dropped, leaving 2.
    QCOMPARE(f.server.requests().first().target,
             QStringLiteral("/api/mobile-money/transactions?page=1&itemsPerPage=25"));
    QCOMPARE(list.size(), 2);
    QCOMPARE(list[0], MobileMoneyTransaction::fromJson(transaction("R-1", "pending")));
    QVERIFY(list[1].isSuccessful());

    f.server.goOffline();
    QCOMPARE(test::waitFor(f.client->schoolServices().mobileMoneyTransactions()), list);
    QVERIFY(f.client->lastResponseOffline());

    f.server.goOnline();
    // An object answer where a list is expected gives an empty list rather than an error.
    f.server.answer("/api/mobile-money/transactions", FakeReply::ok(transaction("R-1", "pending")));
    QVERIFY(test::waitFor(f.client->schoolServices().mobileMoneyTransactions()).isEmpty());
}

void ApiServicesTest::mobileMoneyTransactionByReference()
{
    Signed f;
    // The reference is percent-encoded as one path segment: slash, space, question mark and the
    // UTF-8 bytes of é are escaped, while ~ _ . - ! * ' ( ) stay literal.
    const QString encoded = QStringLiteral("/api/mobile-money/transactions/MM%2F26%20%C3%A9~_.-!*'()%3F");
    f.server.answer(encoded, FakeReply::ok(transaction("MM/26", "pending")));
    const MobileMoneyTransaction found =
        test::waitFor(f.client->schoolServices().mobileMoneyTransaction(QStringLiteral("MM/26 é~_.-!*'()?")));
    QCOMPARE(found, MobileMoneyTransaction::fromJson(transaction("MM/26", "pending")));
    // A refresh=1 query is added to the target, while the recorded path is the encoded segment
    // alone.
    QCOMPARE(f.server.requests().first().target, encoded + QStringLiteral("?refresh=1"));
    QCOMPARE(f.server.requests().first().path, encoded);

    // A polling screen that loses the server keeps the last status it saw.
    f.server.goOffline();
    QCOMPARE(test::waitFor(f.client->schoolServices().mobileMoneyTransaction(QStringLiteral("MM/26 é~_.-!*'()?"))),
             found);
    QVERIFY(f.client->lastResponseOffline());
}

void ApiServicesTest::receiptLink_data()
{
    QTest::addColumn<Json>("data");
    QTest::addColumn<QString>("expected"); // empty: unavailable
    // Only http and https links with a host are accepted. An escape such as %2F inside the query
    // must come through untouched.
    QTest::newRow("https") << Json{{"url", "https://pay.example.org/r/1?sig=a%2Fb"}}
                           << "https://pay.example.org/r/1?sig=a%2Fb";
    QTest::newRow("http") << Json{{"url", "http://pay.example.org/r/1"}} << "http://pay.example.org/r/1";
    QTest::newRow("no scheme") << Json{{"url", "pay.example.org/r/1"}} << "";
    QTest::newRow("no host") << Json{{"url", "https:///r/1"}} << "";
    QTest::newRow("file") << Json{{"url", "file:///etc/passwd"}} << "";
    QTest::newRow("custom scheme with host") << Json{{"url", "ms-settings://x/y"}} << "";
    QTest::newRow("script") << Json{{"url", "javascript:alert(1)"}} << "";
    QTest::newRow("not text") << Json{{"url", 12}} << "";
    QTest::newRow("missing") << Json::object() << "";
}

void ApiServicesTest::receiptLink()
{
    QFETCH(Json, data);
    QFETCH(QString, expected);
    Signed f;
    const QString path = QStringLiteral("/api/mobile-money/transactions/R%2F7/receipt-link");
    f.server.answer(path, FakeReply::ok(data));
    // Every rejected row fails with receipt_link_unavailable, a fixed message and no status code,
    // since the server itself answered with 200.
    if (expected.isEmpty()) {
        const auto error = apiFailureOf(f.client->schoolServices().mobileMoneyReceiptUrl(QStringLiteral("R/7")));
        QVERIFY(error);
        QCOMPARE(error->code(), QStringLiteral("receipt_link_unavailable"));
        QCOMPARE(error->message(), QStringLiteral("Le lien du reçu est indisponible."));
        QCOMPARE(error->statusCode(), std::nullopt);
    } else {
        QCOMPARE(test::waitFor(f.client->schoolServices().mobileMoneyReceiptUrl(QStringLiteral("R/7"))).toString(),
                 expected);
    }
    // Both outcomes send a single GET, with the reference's slash encoded as %2F in the path.
    QCOMPARE(f.server.requests().first().method, QByteArray("GET"));
    QCOMPARE(f.server.requests().first().target, path);
}

void ApiServicesTest::receiptLinkNeverFromCache()
{
    Signed f;
    f.server.answer("/api/mobile-money/transactions/R-7/receipt-link",
                    FakeReply::ok(Json{{"url", "https://pay.example.org/r/7"}}));
    // The first fetch succeeds online. The offline call that follows must fail even though the
    // same reference was answered a moment ago.
    QCOMPARE(test::waitFor(f.client->schoolServices().mobileMoneyReceiptUrl(QStringLiteral("R-7"))),
             QUrl(QStringLiteral("https://pay.example.org/r/7")));
    f.server.goOffline();
    auto error = apiFailureOf(f.client->schoolServices().mobileMoneyReceiptUrl(QStringLiteral("R-7")));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
    // Offline receipt failures carry their own message that asks for a connection, not a generic
    // network message.
    QCOMPARE(error->message(), QStringLiteral("Connexion requise pour ouvrir le reçu."));

    // An unseen reference fails in the same way, so the failure does not depend on what was
    // fetched before.
    error = apiFailureOf(f.client->schoolServices().mobileMoneyReceiptUrl(QStringLiteral("R-8")));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
}

// Links are the screen's to judge: a list holding bad ones still comes through whole.
void ApiServicesTest::contractLinks()
{
    Signed f;
    const Json good{{"id", 1}, {"pdf_url", "http://docs.example.org/c/0.pdf"}};
    const Json relative{{"id", 2}, {"pdf_url", "/contracts/2.pdf"}};
    const Json hostile{{"id", 3}, {"pdf_url", "file:///home/a/c.pdf"}};
    const Json odd{{"id", 4}, {"pdf_url", 3}};
    // The string entry is the only one dropped. Relative, file and non-text links all stay in the
    // list in their original order.
    f.server.answer("/api/project-contracts", FakeReply::ok(Json::array({good, "x", relative, hostile, odd})));
    const QList<Json> contracts = test::waitFor(f.client->schoolServices().projectContracts());
    QCOMPARE(contracts, (QList<Json>{good, relative, hostile, odd}));
    QCOMPARE(f.server.requests().first().method, QByteArray("GET"));
    QCOMPARE(f.server.requests().first().target, QStringLiteral("/api/project-contracts"));

    Json data{{"contract_id", 12}, {"signature_url", "javascript:alert(1)"}};
    f.server.answer("/api/project-contracts", FakeReply::ok(data));
    // The signature answer's data is returned as is, including a signature_url that would not pass
    // the receipt link rules.
    QCOMPARE(test::waitFor(f.client->schoolServices().requestProjectContractSignature(false, 12)), data);
}

QTEST_GUILESS_MAIN(ApiServicesTest)
#include "test_api_services.moc"
