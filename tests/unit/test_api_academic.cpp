// Teacher presence, orientation, admissions, meetings, activity authorizations, extracurricular
// activities and announcements against a loopback server: targets, bodies, mappings and offline.
#include "services/academic_api.h"
#include "services/api_exception.h"
#include "support/api_failure.h"
#include "support/client_fixture.h"

#include <QtTest/QtTest>

// Both types are used as columns in data-driven rows below.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Each test builds its own signed-in client, so its cache and outbox start empty.
struct Signed : ClientFixture {
    Signed() { signIn(); }
};

enum class Read { Overview, Settings, Orientation, Admissions, Meetings, Authorizations, Activities };

// Every read as its answer in JSON: a map stays a map, a list of records becomes a JSON list.
QCoro::Task<Json> readAsJson(ApiClient &client, Read kind)
{
    // The two presence reads return a single document, which is passed on as it is.
    if (kind == Read::Overview)
        co_return co_await client.academic().teacherPresenceOverview();
    if (kind == Read::Settings)
        co_return co_await client.academic().teacherPresenceSettings();
    QList<Json> records;
    if (kind == Read::Orientation)
        records = co_await client.academic().orientationRecords();
    else if (kind == Read::Admissions)
        records = co_await client.academic().admissions();
    else if (kind == Read::Meetings)
        records = co_await client.academic().parentTeacherMeetings();
    else if (kind == Read::Authorizations)
        records = co_await client.academic().activityAuthorizations();
    else
        records = co_await client.academic().extracurricularActivities();
    // The record list is turned back into a JSON array, so one QCOMPARE against a Json checks both
    // kinds of read.
    Json list = Json::array();
    for (const Json &record : records)
        list.push_back(record);
    co_return list;
}

enum class Change { CheckIn, CheckOut, Settings, Orientation, Admission, Decision, Activity, Announcement };

// Each case makes one write with fixed arguments whose expected request is a row in changes_data;
// CheckIn with "qr", "QR-1" and 44 must send
// {"timetable_session_id":44,"method":"qr","scan_code":"QR-1"}, keys in a different order from the
// arguments.
QCoro::Task<> runChange(ApiClient &client, Change kind)
{
    switch (kind) {
    case Change::CheckIn:
        co_await client.academic().teacherCheckIn(QStringLiteral("qr"), QStringLiteral("QR-1"), 44);
        break;
    case Change::CheckOut:
        co_await client.academic().teacherCheckOut(17);
        break;
    case Change::Settings:
        co_await client.academic().updateTeacherPresenceSettings(true);
        break;
    case Change::Orientation:
        // Arguments go year, choices, decision, recommendation, student id, project; the expected
        // body reorders them as student_id, academic_year, student_project, choices,
        // recommendation, decision.
        co_await client.academic().saveOrientationRecord(QStringLiteral("2025-2026"), QStringLiteral("S"),
                                                         QStringLiteral("admis"), QStringLiteral("Série S"), 5,
                                                         QStringLiteral("Médecine"));
        break;
    case Change::Admission:
        co_await client.academic().updateAdmission(8, QStringLiteral("accept"));
        break;
    case Change::Decision:
        // true with comment "OK" for authorization 3 must give target /3/decision and
        // "decision":"authorized".
        co_await client.academic().decideActivityAuthorization(true, QStringLiteral("OK"), 3);
        break;
    // The braces give the local body its own scope, since a jump to a later case may not skip its
    // initialization.
    case Change::Activity: {
        const Json body{{"name", "Chorale"}, {"capacity", 20}};
        co_await client.academic().createExtracurricularActivity(body);
        break;
    }
    case Change::Announcement: {
        const Json body{{"action", "publish"}, {"id", 2}};
        co_await client.academic().manageAnnouncement(body);
        break;
    }
    }
}

// Blocks until the fixture's store returns the queued mutations.
QList<OfflineMutation> outbox(ClientFixture &f)
{
    return test::waitFor(f.store->readOutbox());
}

} // namespace

// The enums must be metatypes to be used as data columns.
Q_DECLARE_METATYPE(Read)
Q_DECLARE_METATYPE(Change)

class ApiAcademicTest : public QObject {
    Q_OBJECT

private slots:
    void reads_data();
    void reads();
    void readMappings_data();
    void readMappings();
    void changes_data();
    void changes();
    void checkInScanCode_data();
    void checkInScanCode();
    void checkInOutQueuedOnlyWhenServerSaysSo();
    void settingsUpdateGivesWholeDocument();
    void orientationTrimsAndMapsData();
    void admissionOptions_data();
    void admissionOptions();
    void authorizationDecision_data();
    void authorizationDecision();
    void errorAnswersAndUnreadableAnswers();
};

void ApiAcademicTest::reads_data()
{
    QTest::addColumn<Read>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("isList");
    // Only the two presence reads answer with a map; every other read answers with a list.
    QTest::newRow("presence overview") << Read::Overview << "/api/teacher-presence" << false;
    QTest::newRow("presence settings") << Read::Settings << "/api/settings/teacher-presence" << false;
    QTest::newRow("orientation") << Read::Orientation << "/api/orientation-records" << true;
    QTest::newRow("admissions") << Read::Admissions << "/api/admissions" << true;
    QTest::newRow("meetings") << Read::Meetings << "/api/parent-teacher-meetings" << true;
    QTest::newRow("authorizations") << Read::Authorizations << "/api/activity-authorizations" << true;
    QTest::newRow("activities") << Read::Activities << "/api/extracurricular-activities" << true;
}

// Target, mapping, then the cached answer offline; an empty cache fails.
void ApiAcademicTest::reads()
{
    QFETCH(Read, kind);
    QFETCH(QString, path);
    QFETCH(bool, isList);
    Signed f;
    const Json record{{"id", 7}, {"label", "Koné"}};
    // The list answer holds a string between two records; the client is expected to drop it, so
    // [record,"skipped",{"id":8}] reads back as [record,{"id":8}].
    const Json data = isList ? Json::array({record, "skipped", Json{{"id", 8}}}) : record;
    f.server.answer(path, FakeReply::ok(data));
    const Json expected = isList ? Json::array({record, Json{{"id", 8}}}) : record;
    QCOMPARE(test::waitFor(readAsJson(*f.client, kind)), expected);
    // One read makes exactly one GET to its path.
    QCOMPARE(f.server.requests().size(), 1);
    QCOMPARE(f.server.requests().first().method, QByteArray("GET"));
    QCOMPARE(f.server.requests().first().target, path);
    QVERIFY(!f.client->lastResponseOffline());

    // Offline, the same read is served from what the first one cached, and the client flags the
    // answer as offline.
    f.server.goOffline();
    QCOMPARE(test::waitFor(readAsJson(*f.client, kind)), expected);
    QVERIFY(f.client->lastResponseOffline());

    // A fresh fixture has nothing cached, so the offline read fails with network_error.
    Signed empty;
    empty.server.goOffline();
    const auto error = apiFailureOf(readAsJson(*empty.client, kind));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
}

void ApiAcademicTest::readMappings_data()
{
    QTest::addColumn<Read>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<Json>("document");
    QTest::addColumn<Json>("expected");
    // A map read falls back to an empty object and a list read to an empty array, whether data is
    // missing or of the other kind.
    QTest::newRow("overview: data a list")
        << Read::Overview << "/api/teacher-presence" << Json{{"data", Json::array({1})}} << Json::object();
    QTest::newRow("settings: no data") << Read::Settings << "/api/settings/teacher-presence"
                                       << Json{{"meta", Json::object()}} << Json::object();
    QTest::newRow("admissions: no data") << Read::Admissions << "/api/admissions" << Json{{"meta", Json::object()}}
                                         << Json::array();
    QTest::newRow("meetings: data an object")
        << Read::Meetings << "/api/parent-teacher-meetings" << Json{{"data", {{"id", 1}}}} << Json::array();
}

void ApiAcademicTest::readMappings()
{
    QFETCH(Read, kind);
    QFETCH(QString, path);
    QFETCH(Json, document);
    QFETCH(Json, expected);
    Signed f;
    // The document is sent whole so that its data member can be absent or of the wrong kind.
    f.server.answer(path, FakeReply::json(200, document));
    QCOMPARE(test::waitFor(readAsJson(*f.client, kind)), expected);
}

void ApiAcademicTest::changes_data()
{
    QTest::addColumn<Change>("kind");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("check-in") << Change::CheckIn << QByteArray("POST") << "/api/teacher-presence/check-in"
                              << QByteArray(R"({"timetable_session_id":44,"method":"qr","scan_code":"QR-1"})");
    // Check-out always sends the method "manual" and puts the id in the path.
    QTest::newRow("check-out") << Change::CheckOut << QByteArray("POST") << "/api/teacher-presence/17/check-out"
                               << QByteArray(R"({"method":"manual"})");
    // The settings change alone uses PATCH; every other write here is a POST.
    QTest::newRow("settings") << Change::Settings << QByteArray("PATCH") << "/api/settings/teacher-presence"
                              << QByteArray(R"({"auto_close_from_timetable":true})");
    QTest::newRow("orientation") << Change::Orientation << QByteArray("POST") << "/api/orientation-records"
                                 << QByteArray(R"({"student_id":5,"academic_year":"2025-2026",)"
                                               R"("student_project":"Médecine","choices":"S",)"
                                               R"("recommendation":"Série S","decision":"admis"})");
    QTest::newRow("admission") << Change::Admission << QByteArray("POST") << "/api/admissions"
                               << QByteArray(R"({"id":8,"action":"accept"})");
    QTest::newRow("decision") << Change::Decision << QByteArray("POST") << "/api/activity-authorizations/3/decision"
                              << QByteArray(R"({"decision":"authorized","comment":"OK"})");
    QTest::newRow("activity") << Change::Activity << QByteArray("POST") << "/api/extracurricular-activities"
                              << QByteArray(R"({"name":"Chorale","capacity":20})");
    QTest::newRow("announcement") << Change::Announcement << QByteArray("POST") << "/api/announcements/manage"
                                  << QByteArray(R"({"action":"publish","id":2})");
}

// Method, target, body and key online; offline nothing of this family is ever queued.
void ApiAcademicTest::changes()
{
    QFETCH(Change, kind);
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    Signed f;
    f.server.answer(path, FakeReply::ok(Json{{"id", 1}}));
    test::waitFor(runChange(*f.client, kind));
    QCOMPARE(f.server.requests().size(), 1);
    const RecordedRequest request = f.server.requests().first();
    QCOMPARE(request.method, method);
    QCOMPARE(request.target, path);
    QCOMPARE(request.body, body);
    // Every write carries an Idempotency-Key starting with "quillmar-"; value_or turns a missing
    // header into an empty one, which fails the check.
    QVERIFY(request.header("Idempotency-Key").value_or(QByteArray()).startsWith("quillmar-"));

    // Offline, each of these writes fails with network_error and leaves the outbox empty.
    f.server.goOffline();
    const auto error = apiFailureOf(runChange(*f.client, kind));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
    QVERIFY(outbox(f).isEmpty());
}

void ApiAcademicTest::checkInScanCode_data()
{
    QTest::addColumn<std::optional<QString>>("scanCode");
    QTest::addColumn<QByteArray>("body");
    // The scan code is trimmed, and a blank or missing code leaves the key out; the method " Scan
    // " is sent untrimmed in every row.
    QTest::newRow("between blanks: trimmed")
        << std::optional<QString>(QStringLiteral("  QR-9 \n"))
        << QByteArray(R"({"timetable_session_id":3,"method":" Scan ","scan_code":"QR-9"})");
    QTest::newRow("blanks: left out") << std::optional<QString>(QStringLiteral("   "))
                                      << QByteArray(R"({"timetable_session_id":3,"method":" Scan "})");
    QTest::newRow("none: left out") << std::optional<QString>()
                                    << QByteArray(R"({"timetable_session_id":3,"method":" Scan "})");
}

void ApiAcademicTest::checkInScanCode()
{
    QFETCH(std::optional<QString>, scanCode);
    QFETCH(QByteArray, body);
    Signed f;
    f.server.answer("/api/teacher-presence/check-in", FakeReply::ok(Json{{"id", 1}}));
    // An answer without "queued" means the check-in was not queued.
    QVERIFY(!test::waitFor(f.client->academic().teacherCheckIn(QStringLiteral(" Scan "), scanCode, 3)).queued);
    QCOMPARE(f.server.requests().first().body, body);
}

void ApiAcademicTest::checkInOutQueuedOnlyWhenServerSaysSo()
{
    Signed f;
    f.server.answer("/api/teacher-presence/check-in", FakeReply::ok(Json{{"queued", true}}));
    // Only a boolean true counts as queued; the string "true" does not.
    f.server.answer("/api/teacher-presence/5/check-out", FakeReply::ok(Json{{"queued", "true"}}));
    QVERIFY(test::waitFor(f.client->academic().teacherCheckIn(QStringLiteral("manual"), std::nullopt, 1)).queued);
    QVERIFY(!test::waitFor(f.client->academic().teacherCheckOut(5)).queued);
    // A new answer on the same path replaces the earlier one.
    f.server.answer("/api/teacher-presence/5/check-out", FakeReply::ok(Json{{"queued", true}}));
    QVERIFY(test::waitFor(f.client->academic().teacherCheckOut(5)).queued);
}

void ApiAcademicTest::settingsUpdateGivesWholeDocument()
{
    Signed f;
    // The update returns the whole document, meta included, not only its data.
    const Json answer{{"data", {{"auto_close_from_timetable", false}}}, {"meta", {{"api_version", "1.0"}}}};
    f.server.answer("/api/settings/teacher-presence", FakeReply::json(200, answer));
    QCOMPARE(test::waitFor(f.client->academic().updateTeacherPresenceSettings(false)), answer);
    QCOMPARE(f.server.requests().first().body, QByteArray(R"({"auto_close_from_timetable":false})"));
}

void ApiAcademicTest::orientationTrimsAndMapsData()
{
    Signed f;
    f.server.answer("/api/orientation-records", FakeReply::ok(Json{{"id", 12}, {"decision", "admis"}}));
    // Each text is trimmed at both ends while inner text such as "S, L" is kept; the result is the
    // saved record.
    const Json saved = test::waitFor(
        f.client->academic().saveOrientationRecord(QStringLiteral(" 2025-2026 "), QStringLiteral("\tS, L "),
                                                   QStringLiteral(" admis"), QStringLiteral("Série S  "), 5,
                                                   QStringLiteral("  Médecine\n")));
    QCOMPARE(saved, (Json{{"id", 12}, {"decision", "admis"}}));
    QCOMPARE(f.server.requests().first().body,
             QByteArray(R"({"student_id":5,"academic_year":"2025-2026","student_project":"Médecine",)"
                        R"("choices":"S, L","recommendation":"Série S","decision":"admis"})"));
}

void ApiAcademicTest::admissionOptions_data()
{
    QTest::addColumn<std::optional<QString>>("note");
    QTest::addColumn<std::optional<QString>>("scheduledAt");
    QTest::addColumn<std::optional<QString>>("type");
    QTest::addColumn<QByteArray>("body");
    const std::optional<QString> none;
    // Options always follow id and action as scheduled_at, type, note; the note is sent untrimmed.
    QTest::newRow("all options in their order")
        << std::optional<QString>(QStringLiteral(" Dossier complet "))
        << std::optional<QString>(QStringLiteral("2026-01-12T09:30:00"))
        << std::optional<QString>(QStringLiteral("oral"))
        << QByteArray(R"({"id":8,"action":"schedule","scheduled_at":"2026-01-12T09:30:00","type":"oral",)"
                      R"("note":" Dossier complet "})");
    // An empty note is still sent, whereas a missing option leaves its key out.
    QTest::newRow("note only") << std::optional<QString>(QStringLiteral("")) << none << none
                               << QByteArray(R"({"id":8,"action":"schedule","note":""})");
    QTest::newRow("none") << none << none << none << QByteArray(R"({"id":8,"action":"schedule"})");
}

void ApiAcademicTest::admissionOptions()
{
    QFETCH(std::optional<QString>, note);
    QFETCH(std::optional<QString>, scheduledAt);
    QFETCH(std::optional<QString>, type);
    QFETCH(QByteArray, body);
    Signed f;
    f.server.answer("/api/admissions", FakeReply::ok(Json{{"id", 8}}));
    AcademicApi::AdmissionUpdate options;
    options.note = note;
    options.scheduledAt = scheduledAt;
    options.type = type;
    test::waitFor(f.client->academic().updateAdmission(8, QStringLiteral("schedule"), options));
    QCOMPARE(f.server.requests().first().body, body);
}

void ApiAcademicTest::authorizationDecision_data()
{
    QTest::addColumn<bool>("authorized");
    QTest::addColumn<QString>("comment");
    QTest::addColumn<QByteArray>("body");
    // A refusal with an empty or blank comment sends no comment; a real comment is trimmed.
    QTest::newRow("refused, empty comment") << false << "" << QByteArray(R"({"decision":"refused"})");
    QTest::newRow("refused, blank comment") << false << "  \n" << QByteArray(R"({"decision":"refused"})");
    QTest::newRow("authorized, comment trimmed")
        << true << "  Bon voyage " << QByteArray(R"({"decision":"authorized","comment":"Bon voyage"})");
}

void ApiAcademicTest::authorizationDecision()
{
    QFETCH(bool, authorized);
    QFETCH(QString, comment);
    QFETCH(QByteArray, body);
    Signed f;
    // The server's answer comes back as sent, whatever decision was asked for.
    f.server.answer("/api/activity-authorizations/21/decision", FakeReply::ok(Json{{"status", "refused"}}));
    QCOMPARE(test::waitFor(f.client->academic().decideActivityAuthorization(authorized, comment, 21)),
             (Json{{"status", "refused"}}));
    QCOMPARE(f.server.requests().first().target, QStringLiteral("/api/activity-authorizations/21/decision"));
    QCOMPARE(f.server.requests().first().body, body);
}

void ApiAcademicTest::errorAnswersAndUnreadableAnswers()
{
    Signed f;
    // A 422 answer gives a failure that keeps the status code.
    f.server.failNext("/api/admissions", 422,
                      Json{{"error", {{"code", "validation_error"}, {"message", "Action inconnue."}}}});
    auto error = apiFailureOf(f.client->academic().updateAdmission(8, QStringLiteral("zzz")));
    QVERIFY(error);
    QCOMPARE(error->statusCode(), std::optional<int>(422));

    // A body that is not JSON fails with invalid_response.
    f.server.answer("/api/teacher-presence", FakeReply::raw(200, "<html>"));
    error = apiFailureOf(f.client->academic().teacherPresenceOverview());
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("invalid_response"));
}

// QTEST_GUILESS_MAIN runs these tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ApiAcademicTest)
#include "test_api_academic.moc"
