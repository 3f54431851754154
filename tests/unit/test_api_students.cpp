// Pupils, classes, reference lists, module records, the cash summary, messages and notifications,
// against a loopback server: targets and queries, bodies, mappings and the offline behaviour.
#include "services/api_exception.h"
#include "services/pupils_api.h"
#include "support/api_failure.h"
#include "support/client_fixture.h"

#include <QtTest/QtTest>

using Filters = QList<QPair<QString, QString>>;

// Drives PupilsApi through a signed-in ClientFixture whose loopback server records every request
// and replays canned replies, then checks the recorded method, target and body alongside the
// mapped result. Each data-driven slot fills named columns in its _data twin, and the test body
// fetches them with the same names and types. Offline cases call goOffline on the server and then
// expect one of three outcomes: the earlier cached answer with lastResponseOffline set, a queued
// result with exactly one outbox entry, or a network_error failure with an empty outbox. These
// metatype declarations let Json, filter lists and optional strings be carried through QTest
// columns.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(Filters)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using Query = PupilsApi::StudentsQuery;

// Signs in during construction, so a test that declares one already has an authenticated client
// before it sends any request it checks.
struct Signed : ClientFixture {
    Signed() { signIn(); }
};

// Builds a pupil in the server's record shape, with the matricule derived from the id (41 gives
// "M-41") and a nested class (id 3, "6e A", 31 pupils) that the mapping tests read back as
// schoolClass.
Json pupil(qint64 id, const char *lastName)
{
    return Json{{"id", id},
                {"matricule", "M-" + std::to_string(id)},
                {"last_name", lastName},
                {"first_name", "Awa"},
                {"class", {{"id", 3}, {"name", "6e A"}, {"student_count", 31}}}};
}

// Reads the queued offline mutations from the fixture's store and blocks until the read finishes,
// so each call reflects the current outbox.
QList<OfflineMutation> outbox(ClientFixture &f)
{
    return test::waitFor(f.store->readOutbox());
}

} // namespace

class ApiStudentsTest : public QObject {
    Q_OBJECT

private slots:
    void studentsQuery_data();
    void studentsQuery();
    void studentsPageMapping();
    void studentsFromCacheOffline();
    void classesAndReferenceLists();
    void moduleItemsQuery_data();
    void moduleItemsQuery();
    void moduleItemsMapping_data();
    void moduleItemsMapping();
    void createModuleRecordOnline();
    void createModuleRecordOffline_data();
    void createModuleRecordOffline();
    void createStudentBodyAndMapping();
    void createStudentQueuedGivesLocalPupil();
    void sendMessage_data();
    void sendMessage();
    void sendMessageQueuedOffline();
    void sendNotificationEvent();
    void documentAnswers_data();
    void documentAnswers();
};

// Each row pairs query inputs with the exact expected target. q follows the paging parameters and
// is trimmed, spaces become '+', non-ASCII characters are percent-encoded as UTF-8, and & = + /
// are escaped while ~ _ . - stay literal. A classId of 0 means the field is left unset.
void ApiStudentsTest::studentsQuery_data()
{
    QTest::addColumn<int>("page");
    QTest::addColumn<int>("itemsPerPage");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<qint64>("classId"); // 0: none
    QTest::addColumn<QString>("target");
    QTest::newRow("defaults") << 1 << 25 << "" << qint64(0) << "/api/students?page=1&itemsPerPage=25";
    QTest::newRow("name between blanks and class")
        << 2 << 10 << "  Koné Awa " << qint64(7) << "/api/students?page=2&itemsPerPage=10&q=Kon%C3%A9+Awa&class_id=7";
    QTest::newRow("blanks only add no q") << 1 << 25 << "   " << qint64(0) << "/api/students?page=1&itemsPerPage=25";
    QTest::newRow("reserved characters") << 1 << 25 << "a&b=c+d/~_.-" << qint64(0)
                                         << "/api/students?page=1&itemsPerPage=25&q=a%26b%3Dc%2Bd%2F~_.-";
}

void ApiStudentsTest::studentsQuery()
{
    QFETCH(int, page);
    QFETCH(int, itemsPerPage);
    QFETCH(QString, typed);
    QFETCH(qint64, classId);
    QFETCH(QString, target);
    Signed f;
    // An empty list is enough here, because only the outgoing request is checked.
    f.server.answer("/api/students", FakeReply::ok(Json::array()));
    Query query;
    query.page = page;
    query.itemsPerPage = itemsPerPage;
    query.query = typed;
    // Only a non-zero id is assigned, so rows with 0 leave classId unset and the expected target
    // has no class_id.
    if (classId)
        query.classId = classId;
    test::waitFor(f.client->pupils().students(query));
    // Exactly one request is expected: building the query must not trigger extra calls.
    QCOMPARE(f.server.requests().size(), 1);
    QCOMPARE(f.server.requests().first().method, QByteArray("GET"));
    QCOMPARE(f.server.requests().first().target, target);
}

void ApiStudentsTest::studentsPageMapping()
{
    Signed f;
    // The string in the middle is not an object, so the mapper drops it: three entries give two
    // pupils, and index 1 is Diallo.
    const Json list = Json::array({pupil(1, "Koné"), "not a pupil", pupil(2, "Diallo")});
    f.server.answerNext(
        "/api/students",
        FakeReply::json(200, Json{{"data", list},
                                  {"meta", {{"pagination", {{"page", 2}, {"total_pages", 5}, {"total_items", 96}}}}}}));
    Query query;
    query.page = 2;
    StudentPage page = test::waitFor(f.client->pupils().students(query));
    QCOMPARE(page.items.size(), 2);
    QCOMPARE(page.items[1].lastName, QStringLiteral("Diallo"));
    QCOMPARE(page.items[0].schoolClass->name, QStringLiteral("6e A"));
    QCOMPARE(page.page, 2);
    QCOMPARE(page.totalPages, 5);
    QCOMPARE(page.totalItems, 96);

    // This reply has no meta block, so page falls back to the requested 4, totalPages to 1 and
    // totalItems to 0.
    f.server.answerNext("/api/students", FakeReply::json(200, Json{{"data", Json::array({pupil(3, "Sy")})}}));
    query.page = 4;
    page = test::waitFor(f.client->pupils().students(query));
    QCOMPARE(page.items.size(), 1);
    QCOMPARE(page.page, 4);
    QCOMPARE(page.totalPages, 1);
    QCOMPARE(page.totalItems, 0);
}

void ApiStudentsTest::studentsFromCacheOffline()
{
    Signed f;
    f.server.answer("/api/students", FakeReply::ok(Json::array({pupil(1, "Koné")})));
    Query query;
    query.query = QStringLiteral("Koné");
    const StudentPage online = test::waitFor(f.client->pupils().students(query));
    // Offline, the same query must return a page equal to the online one, and the client must flag
    // that the answer came from cache.
    f.server.goOffline();
    QCOMPARE(test::waitFor(f.client->pupils().students(query)), online);
    QVERIFY(f.client->lastResponseOffline());

    query.page = 3; // never asked: the bare path's answer stands in for it
    QCOMPARE(test::waitFor(f.client->pupils().students(query)).items, online.items);
}

void ApiStudentsTest::classesAndReferenceLists()
{
    Signed f;
    // The bare 12 in the class list is not an object and is skipped, leaving one class.
    f.server.answer("/api/classes", FakeReply::ok(Json::array({Json{{"id", 3}, {"name", "6e A"}}, 12})));
    f.server.answer("/api/reference-data", FakeReply::ok(Json{{"teachings", Json::array()}, {"recipients", {1}}}));
    f.server.answer("/api/cash/summary", FakeReply::ok(Json{{"balance", 1200}, {"currency", "XOF"}}));

    const QList<SchoolClass> classes = test::waitFor(f.client->pupils().classes());
    QCOMPARE(classes.size(), 1);
    QCOMPARE(classes.first().name, QStringLiteral("6e A"));
    QCOMPARE(test::waitFor(f.client->pupils().referenceData()),
             (Json{{"teachings", Json::array()}, {"recipients", {1}}}));
    QCOMPARE(test::waitFor(f.client->pupils().cashSummary()), (Json{{"balance", 1200}, {"currency", "XOF"}}));
    for (const RecordedRequest &request : f.server.requests())
        QCOMPARE(request.method, QByteArray("GET"));

    // A class document with no data maps to an empty list, and reference data that arrives as an
    // array instead of an object maps to an empty object.
    f.server.answer("/api/classes", FakeReply::json(200, Json{{"meta", Json::object()}}));
    f.server.answer("/api/reference-data", FakeReply::ok(Json::array({1})));
    QVERIFY(test::waitFor(f.client->pupils().classes()).isEmpty());
    QCOMPARE(test::waitFor(f.client->pupils().referenceData()), Json::object());

    // The cash summary was answered once online, so offline it is served from that stored answer.
    f.server.goOffline();
    QCOMPARE(test::waitFor(f.client->pupils().cashSummary()), (Json{{"balance", 1200}, {"currency", "XOF"}}));
    QVERIFY(f.client->lastResponseOffline());

    // A fresh fixture has nothing cached, so going offline makes classes() fail with network_error
    // instead of returning an empty list.
    ClientFixture empty;
    empty.signIn();
    empty.server.goOffline();
    const auto error = apiFailureOf(empty.client->pupils().classes());
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
}

void ApiStudentsTest::moduleItemsQuery_data()
{
    QTest::addColumn<Filters>("filters");
    QTest::addColumn<int>("itemsPerPage");
    QTest::addColumn<QString>("target");
    // Filters are appended after page and itemsPerPage in the order given. A filter named page or
    // itemsPerPage overwrites the default in place rather than adding a duplicate, so the last row
    // yields page=3&itemsPerPage=10 even though itemsPerPage is 50.
    QTest::newRow("defaults") << Filters{} << 50 << "/api/notes?page=1&itemsPerPage=50";
    QTest::newRow("student filter") << Filters{{"student_id", "12"}} << 50
                                    << "/api/notes?page=1&itemsPerPage=50&student_id=12";
    QTest::newRow("filters in their order, encoded")
        << Filters{{"status", "en attente"}, {"classe", "6e A/B"}} << 100
        << "/api/notes?page=1&itemsPerPage=100&status=en+attente&classe=6e+A%2FB";
    QTest::newRow("page and size filters replace in place")
        << Filters{{"term", "2"}, {"itemsPerPage", "10"}, {"page", "3"}} << 50
        << "/api/notes?page=3&itemsPerPage=10&term=2";
}

void ApiStudentsTest::moduleItemsQuery()
{
    QFETCH(Filters, filters);
    QFETCH(int, itemsPerPage);
    QFETCH(QString, target);
    Signed f;
    f.server.answer("/api/notes", FakeReply::ok(Json::array()));
    PupilsApi::ModuleItemsQuery query;
    query.filters = filters;
    query.itemsPerPage = itemsPerPage;
    // The module path is passed by the caller, so the same query builder serves any list endpoint.
    test::waitFor(f.client->pupils().moduleItems(QStringLiteral("/api/notes"), query));
    QCOMPARE(f.server.requests().first().method, QByteArray("GET"));
    QCOMPARE(f.server.requests().first().target, target);
}

void ApiStudentsTest::moduleItemsMapping_data()
{
    QTest::addColumn<Json>("document");
    QTest::addColumn<Json>("expected"); // the records as a JSON list
    // A single data object is wrapped as a one-record list, non-object list entries such as 2 and
    // null are dropped, and a missing data key gives an empty list.
    QTest::newRow("one object") << Json{{"data", {{"id", 4}}}} << Json::array({Json{{"id", 4}}});
    QTest::newRow("list skips non-objects")
        << Json{{"data", Json::array({Json{{"id", 1}}, 2, nullptr, Json{{"id", 3}}})}}
        << Json::array({Json{{"id", 1}}, Json{{"id", 3}}});
    QTest::newRow("missing") << Json{{"meta", Json::object()}} << Json::array();
}

void ApiStudentsTest::moduleItemsMapping()
{
    QFETCH(Json, document);
    QFETCH(Json, expected);
    Signed f;
    f.server.answer("/api/notes", FakeReply::json(200, document));
    const QList<Json> records = test::waitFor(f.client->pupils().moduleItems(QStringLiteral("/api/notes"), {}));
    // The records are copied into a JSON array so the whole result can be compared with the
    // expected column in one step.
    Json got = Json::array();
    for (const Json &record : records)
        got.push_back(record);
    QCOMPARE(got, expected);
}

void ApiStudentsTest::createModuleRecordOnline()
{
    Signed f;
    f.server.answer("/api/announcements", FakeReply::ok(Json{{"id", 9}, {"queued", false}}));
    // The body is sent unchanged, including the title's blanks, and the call carries an
    // Idempotency-Key header.
    const Json body{{"title", "  Réunion "}, {"audience", "parents"}};
    QVERIFY(!test::waitFor(f.client->pupils().createModuleRecord(QStringLiteral("/api/announcements"), body)).queued);
    const RecordedRequest request = f.server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, QByteArray(R"({"title":"  Réunion ","audience":"parents"})"));
    QVERIFY(request.hasHeader("Idempotency-Key"));
}

void ApiStudentsTest::createModuleRecordOffline_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("queued");
    // Offline, only grades and payments are queued; every other module path fails with
    // network_error and leaves the outbox empty.
    QTest::newRow("grade is queued") << "/api/notes" << true;
    QTest::newRow("payment is queued") << "/api/payments" << true;
    QTest::newRow("announcement fails") << "/api/announcements" << false;
    QTest::newRow("notification record fails") << "/api/notifications" << false;
    QTest::newRow("transport fails") << "/api/transport" << false;
}

void ApiStudentsTest::createModuleRecordOffline()
{
    QFETCH(QString, path);
    QFETCH(bool, queued);
    Signed f;
    f.server.goOffline();
    const Json body{{"student_id", 5}, {"value", 14.5}};
    if (queued) {
        // A queued result must leave exactly one outbox entry with the same path and body, so it
        // can be replayed later.
        QVERIFY(test::waitFor(f.client->pupils().createModuleRecord(path, body)).queued);
        const QList<OfflineMutation> entries = outbox(f);
        QCOMPARE(entries.size(), 1);
        QCOMPARE(entries.first().path, path);
        QCOMPARE(entries.first().body, body);
    } else {
        const auto error = apiFailureOf(f.client->pupils().createModuleRecord(path, body));
        QVERIFY(error);
        QCOMPARE(error->code(), QStringLiteral("network_error"));
        QVERIFY(outbox(f).isEmpty());
    }
}

void ApiStudentsTest::createStudentBodyAndMapping()
{
    Signed f;
    f.server.answer("/api/students", FakeReply::ok(pupil(41, "Koné")));
    // The positional fields are matricule, last name, first name, class id, gender and birth date,
    // as the expected body shows. Text fields are trimmed, and nullopt fields are left out of the
    // body.
    PupilsApi::NewStudent student{
        QStringLiteral(" M-41 "), QStringLiteral(" Koné"), QStringLiteral("Awa  "), 3, std::nullopt, std::nullopt};
    const StudentSummary created = test::waitFor(f.client->pupils().createStudent(student)).value;
    QCOMPARE(created.id, 41);
    QCOMPARE(created.schoolClass->name, QStringLiteral("6e A"));
    QCOMPARE(f.server.requests().first().method, QByteArray("POST"));
    QCOMPARE(f.server.requests().first().body,
             QByteArray(R"({"matricule":"M-41","last_name":"Koné","first_name":"Awa","class_id":3})"));

    // Once both optionals are set, gender and birth_date are appended after class_id in that
    // order.
    student.gender = QStringLiteral("F");
    student.birthDate = QStringLiteral("2014-03-09");
    test::waitFor(f.client->pupils().createStudent(student));
    QCOMPARE(f.server.requests().last().body,
             QByteArray(R"({"matricule":"M-41","last_name":"Koné","first_name":"Awa","class_id":3,)"
                        R"("gender":"F","birth_date":"2014-03-09"})"));
}

void ApiStudentsTest::createStudentQueuedGivesLocalPupil()
{
    Signed f;
    // Offline creation is queued and returns a local pupil built from the input alone: id 0, and a
    // class holding only id 8 with an empty name and a count of 0.
    f.server.goOffline();
    const PupilsApi::NewStudent student{QStringLiteral("M-7"), QStringLiteral("Sy"), QStringLiteral("Ali"), 8,
                                        QStringLiteral("M"),   std::nullopt};
    const StudentSummary local = test::waitFor(f.client->pupils().createStudent(student)).value;
    QCOMPARE(local.id, 0);
    QCOMPARE(local.matricule, QStringLiteral("M-7"));
    QCOMPARE(local.lastName, QStringLiteral("Sy"));
    QCOMPARE(local.firstName, std::optional<QString>(QStringLiteral("Ali")));
    QCOMPARE(local.schoolClass, std::optional<SchoolClass>(SchoolClass{8, QString(), 0}));
    QCOMPARE(outbox(f).size(), 1);
    // The queued body keeps the class id, so a replay creates the pupil in class 8.
    QCOMPARE(outbox(f).first().body["class_id"], Json(8));
}

void ApiStudentsTest::sendMessage_data()
{
    QTest::addColumn<std::optional<QString>>("subject");
    QTest::addColumn<QByteArray>("body");
    // The content "\n Bonjour " is trimmed to "Bonjour". A subject is trimmed and sent after
    // content, while a blank or absent subject is omitted entirely.
    QTest::newRow("subject trimmed") << std::optional<QString>(QStringLiteral(" Absence "))
                                     << QByteArray(R"({"recipient_id":12,"content":"Bonjour","subject":"Absence"})");
    QTest::newRow("blank subject left out")
        << std::optional<QString>(QStringLiteral("   ")) << QByteArray(R"({"recipient_id":12,"content":"Bonjour"})");
    QTest::newRow("no subject") << std::optional<QString>() << QByteArray(R"({"recipient_id":12,"content":"Bonjour"})");
}

void ApiStudentsTest::sendMessage()
{
    QFETCH(std::optional<QString>, subject);
    QFETCH(QByteArray, body);
    Signed f;
    f.server.answer("/api/messages", FakeReply::ok(Json{{"id", 3}}));
    QVERIFY(!test::waitFor(f.client->pupils().sendMessage(QStringLiteral("\n Bonjour "), 12, subject)).queued);
    QCOMPARE(f.server.requests().first().method, QByteArray("POST"));
    QCOMPARE(f.server.requests().first().target, QStringLiteral("/api/messages"));
    QCOMPARE(f.server.requests().first().body, body);
}

void ApiStudentsTest::sendMessageQueuedOffline()
{
    Signed f;
    // An offline message is queued under /api/messages rather than failing.
    f.server.goOffline();
    QVERIFY(test::waitFor(f.client->pupils().sendMessage(QStringLiteral("Bonjour"), 12, std::nullopt)).queued);
    QCOMPARE(outbox(f).size(), 1);
    QCOMPARE(outbox(f).first().path, QStringLiteral("/api/messages"));
}

void ApiStudentsTest::sendNotificationEvent()
{
    Signed f;
    f.server.answer("/api/notification-events", FakeReply::ok(Json{{"id", 1}}));
    const QStringList channels{QStringLiteral("sms"), QStringLiteral("push")};
    const QList<qint64> recipients{4, 9};
    test::waitFor(f.client->pupils().sendNotificationEvent(channels, QStringLiteral(" Sortie annulée "), recipients,
                                                           QStringLiteral(" Info ")));
    const RecordedRequest request = f.server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    // Title and message are trimmed, the keys follow a fixed order, and event_type is always
    // school.manual. The Idempotency-Key must start with a fixed prefix.
    QCOMPARE(request.body, QByteArray(R"({"recipient_ids":[4,9],"title":"Info","message":"Sortie annulée",)"
                                      R"("channels":["sms","push"],"event_type":"school.manual"})"));
    QVERIFY(request.header("Idempotency-Key").value_or(QByteArray()).startsWith("quillmar-"));

    // Notification events are not queued offline: the call fails with network_error and the outbox
    // stays empty.
    f.server.goOffline();
    const auto error = apiFailureOf(
        f.client->pupils().sendNotificationEvent(channels, QStringLiteral("m"), recipients, QStringLiteral("t")));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
    QVERIFY(outbox(f).isEmpty());
}

void ApiStudentsTest::documentAnswers_data()
{
    // Per the column's note, kind selects which call the lambda below makes.
    QTest::addColumn<int>("kind"); // 0 message read, 1 notification read, 2 delivery retry
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("queuedOffline");
    QTest::newRow("message read") << 0 << QByteArray("PATCH") << "/api/messages/31/read" << true;
    QTest::newRow("notification read") << 1 << QByteArray("PATCH") << "/api/notifications/31/read" << true;
    QTest::newRow("delivery retry") << 2 << QByteArray("POST") << "/api/notification-deliveries/31/retry" << false;
}

void ApiStudentsTest::documentAnswers()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(bool, queuedOffline);
    Signed f;
    // Wraps the three calls in one Task<Json>. The two read marks yield the answer field of their
    // result, while the retry already returns Json.
    const auto call = [&f, kind]() -> QCoro::Task<Json> {
        if (kind == 0)
            co_return (co_await f.client->pupils().markMessageRead(31)).answer;
        if (kind == 1)
            co_return (co_await f.client->pupils().markNotificationRead(31)).answer;
        co_return co_await f.client->pupils().retryNotificationDelivery(31);
    };
    const Json answer{{"data", {{"id", 31}, {"read", true}}}, {"meta", {{"api_version", "1.0"}}}};
    f.server.answer(path, FakeReply::json(200, answer));
    QCOMPARE(test::waitFor(call()), answer);
    const RecordedRequest request = f.server.requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, path);
    // These calls send an empty object as the body and still carry an Idempotency-Key.
    QCOMPARE(request.body, QByteArray("{}"));
    QVERIFY(request.hasHeader("Idempotency-Key"));

    f.server.goOffline();
    // Offline, a read mark is queued and returns a generated answer with data.queued and
    // meta.offline both true, and the outbox keeps the HTTP method. A delivery retry fails
    // instead.
    if (queuedOffline) {
        const Json queued = test::waitFor(call());
        QCOMPARE(queued["data"]["queued"], Json(true));
        QCOMPARE(queued["meta"]["offline"], Json(true));
        QCOMPARE(outbox(f).size(), 1);
        QCOMPARE(outbox(f).first().method, QString::fromLatin1(method));
    } else {
        const auto error = apiFailureOf(call());
        QVERIFY(error);
        QCOMPARE(error->code(), QStringLiteral("network_error"));
        QVERIFY(outbox(f).isEmpty());
    }
}

// Runs the test object without a GUI application, and the moc include supplies the Q_OBJECT code
// for a class declared in this .cpp.
QTEST_GUILESS_MAIN(ApiStudentsTest)
#include "test_api_students.moc"
