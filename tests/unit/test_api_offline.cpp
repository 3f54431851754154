// The offline fallback: cached reads, queued changes and their synthetic answer, the offline flag,
// and the transport failures that lead there (refused, dropped, silent and trickling servers).
#include "services/api_exception.h"
#include "services/request_rules.h"
#include "support/api_client_test_access.h"
#include "support/api_failure.h"
#include "support/client_fixture.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

using Access = ApiClientTestAccess;
using namespace std::chrono_literals;

namespace {

// Sends a request through the client's test access point and waits for the JSON it resolves to.
Json send(ClientFixture &f, const QString &method, const QString &path, ApiSendOptions options = {})
{
    return test::waitFor(Access::send(*f.client, method, path, std::move(options)));
}

// Same as send, but returns the ApiException the request fails with, or nothing on success.
std::optional<ApiException> failure(ClientFixture &f, const QString &method, const QString &path,
                                    ApiSendOptions options = {})
{
    return apiFailureOf(Access::send(*f.client, method, path, std::move(options)));
}

// Seeds the local cache under `key`, as if an earlier online read had stored it.
void cache(ClientFixture &f, const QString &key, const Json &document)
{
    test::waitFor(f.store->writeCache(key, document));
}

// Builds send options with only the body set and every other option at its default.
ApiSendOptions withBody(const Json &body)
{
    ApiSendOptions options;
    options.body = body;
    return options;
}

} // namespace

class ApiOfflineTest : public QObject {
    Q_OBJECT

private slots:
    void cachedReadKeepsMetaAndMarksOffline();
    void cachedReadWithoutMeta();
    void answersAreCachedAsTheyWereRead_data();
    void answersAreCachedAsTheyWereRead();
    void bareFallback_data();
    void bareFallback();
    void readWithoutCacheIsNetworkError();
    void queueable_data();
    void queueable();
    void queuedChangeAnswerAndEntry();
    void queueingTheSameOperationTwiceKeepsOneEntry();
    void notQueued_data();
    void notQueued();
    void entityKeys_data();
    void entityKeys();
    void offlineFlagFollowsTheLastAnswer();
    void transportFailures_data();
    void transportFailures();
    void timedOutRequestsDoNotStallLaterOnes();
};

void ApiOfflineTest::cachedReadKeepsMetaAndMarksOffline()
{
    ClientFixture f;
    f.signIn();
    // The cached document has its own meta. The offline answer keeps those members and appends
    // "offline":true after them.
    cache(f, "/api/dashboard",
          {{"data", {{"metrics", Json::array()}}}, {"meta", {{"revision", 4}, {"api_version", "1.0"}}}});
    f.server.goOffline();

    // The spy counts flag changes; going from online to an offline answer emits exactly once.
    QSignalSpy flag(f.client.get(), &ApiClient::lastResponseOfflineChanged);
    const Json answer = send(f, "GET", "/api/dashboard");
    QCOMPARE(json::dump(answer),
             QByteArray(R"({"data":{"metrics":[]},"meta":{"revision":4,"api_version":"1.0","offline":true}})"));
    QVERIFY(f.client->lastResponseOffline());
    QCOMPARE(flag.size(), 1);

    // The cached copy is left untouched; the offline marker exists only in the returned document.
    const auto stored = test::waitFor(f.store->readCache("/api/dashboard"));
    QVERIFY(stored && !(*stored)["meta"].contains("offline"));
}

void ApiOfflineTest::cachedReadWithoutMeta()
{
    ClientFixture f;
    f.signIn();
    cache(f, "/api/me", {{"data", {{"id", 3}}}});
    f.server.goOffline();
    // Without a cached meta, the offline answer gains a meta object holding only the offline
    // marker.
    QCOMPARE(json::dump(send(f, "GET", "/api/me")), QByteArray(R"({"data":{"id":3},"meta":{"offline":true}})"));
}

// The cache keeps an answer's own text when it is the document the caller got; whatever the
// server sent, a later offline read gives back that document.
void ApiOfflineTest::answersAreCachedAsTheyWereRead_data()
{
    // Rows include extra whitespace, escaped Unicode, an array and a bare number, so non-object
    // bodies are covered too.
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("object with spaces") << QByteArray(
        " \n {\"data\": {\"id\": 7},\n \"meta\": {\"revision\": \"r7\"}}\n");
    QTest::newRow("escaped text") << QByteArray(R"({"data":{"nom":"\u00c9l\u00e8ve \"N\u00b01\""},"meta":{}})");
    QTest::newRow("array") << QByteArray(R"([{"data":1}])");
    QTest::newRow("number") << QByteArray("42");
}

void ApiOfflineTest::answersAreCachedAsTheyWereRead()
{
    QFETCH(QByteArray, body);
    ClientFixture f;
    f.signIn();
    f.server.route("GET", "/api/records", [body](const RecordedRequest &) { return FakeReply::raw(200, body); });

    const Json online = send(f, "GET", "/api/records");
    const std::optional<Json> stored = test::waitFor(f.store->readCache("/api/records"));
    QVERIFY(stored);
    // The cached document must serialise exactly like the document the online call returned.
    QCOMPARE(json::dump(*stored), json::dump(online));

    f.server.goOffline();
    Json offline = send(f, "GET", "/api/records");
    QVERIFY(f.client->lastResponseOffline());
    // Removing the offline marker, and the meta object when it held only that marker and the
    // online answer had none, must give back the online document.
    offline["meta"].erase("offline");
    if (offline["meta"].empty() && !online.contains("meta"))
        offline.erase("meta");
    QCOMPARE(json::dump(offline), json::dump(online));
}

void ApiOfflineTest::bareFallback_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("servedFromBare");

    QTest::newRow("another page") << "/api/students?page=2&per_page=20" << true;
    QTest::newRow("search text") << "/api/students?q=Kone" << true;
    QTest::newRow("pupil id") << "/api/students?student_id=9" << false;
    QTest::newRow("class id") << "/api/students?class_id=4&page=1" << false;
    QTest::newRow("any *_id") << "/api/students?establishment_id=2" << false;
}

void ApiOfflineTest::bareFallback()
{
    QFETCH(QString, path);
    QFETCH(bool, servedFromBare);

    ClientFixture f;
    f.signIn();
    cache(f, "/api/students", {{"data", {{"from", "bare"}}}, {"meta", {{"pagination", {{"page", 1}}}}}});
    f.server.goOffline();

    if (servedFromBare) {
        const Json answer = send(f, "GET", path);
        // Data and pagination come from the bare document, so page 1 comes back even for a page=2
        // request, with the offline marker added.
        QCOMPARE(answer["data"]["from"].get<std::string>(), std::string("bare"));
        QCOMPARE(answer["meta"]["offline"].get<bool>(), true);
        QCOMPARE(answer["meta"]["pagination"]["page"].get<int>(), 1);
    } else {
        const auto error = failure(f, "GET", path);
        QVERIFY(error);
        QCOMPARE(error->code(), QStringLiteral("network_error"));
        // A failed read does not raise the offline flag.
        QVERIFY(!f.client->lastResponseOffline());
    }
}

void ApiOfflineTest::readWithoutCacheIsNetworkError()
{
    ClientFixture f;
    f.signIn();
    f.server.goOffline();
    const auto error = failure(f, "GET", "/api/timetable");
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
    QCOMPARE(error->message(),
             QStringLiteral("Serveur Quillmar inaccessible. Les donnees locales restent disponibles."));
    QCOMPARE(error->statusCode(), std::nullopt);
    QVERIFY(error->details().empty());
    // A read with no cache to fall back on fails with no status and empty details, and its cause
    // is the underlying TransportError.
    QVERIFY(error->cause());
    QVERIFY(dynamic_cast<const TransportError *>(error->cause().get()));
}

void ApiOfflineTest::queueable_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");

    // A POST to each prefix is queueable. The trailing slash matters: "/api/notifications/" is
    // queueable while "/api/notifications" itself is not.
    const char *prefixes[] = {
        "/api/students", "/api/registrations",     "/api/notes",    "/api/attendance",     "/api/sanctions",
        "/api/payments", "/api/cash/transactions", "/api/messages", "/api/notifications/", "/api/transport/trips",
        "/api/canteen",  "/api/canteen/records",   "/api/cash"};
    for (const char *prefix : prefixes)
        QTest::newRow(prefix) << "POST" << QString::fromLatin1(prefix) << true;
    QTest::newRow("bulk grades") << "POST"
                                 << "/api/notes/bulk" << true;
    QTest::newRow("message read") << "PATCH"
                                  << "/api/messages/12/read" << true;
    QTest::newRow("trip status") << "PATCH"
                                 << "/api/transport/trips/3/status" << true;
    QTest::newRow("DELETE payment") << "DELETE"
                                    << "/api/payments/4" << true;
    // GET is never queued, and paths outside the listed prefixes are not either.
    QTest::newRow("GET") << "GET"
                         << "/api/students" << false;
    QTest::newRow("notifications itself") << "POST"
                                          << "/api/notifications" << false;
    QTest::newRow("notification events") << "POST"
                                         << "/api/notification-events" << false;
    QTest::newRow("teacher presence") << "POST"
                                      << "/api/teacher-presence" << false;
    QTest::newRow("library") << "POST"
                             << "/api/library/loans" << false;
    QTest::newRow("transport config") << "POST"
                                      << "/api/transport/routes" << false;
    QTest::newRow("mobile money") << "POST"
                                  << "/api/mobile-money/payments" << false;
    QTest::newRow("devices") << "POST"
                             << "/api/devices" << false;
    QTest::newRow("sign-in") << "POST"
                             << "/api/auth/login" << false;
}

void ApiOfflineTest::queueable()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(bool, expected);
    QCOMPARE(request_rules::queueable(method, path), expected);
}

void ApiOfflineTest::queuedChangeAnswerAndEntry()
{
    ClientFixture f;
    f.signIn();
    f.server.goOffline();

    Json body = Json::object();
    body["student_id"] = 42;
    body["_revision"] = 3;
    body["amount"] = 5.0;
    // An offline POST to a queueable path with a query string.
    const Json answer = send(f, "POST", "/api/payments?source=desk", withBody(body));
    const auto outbox = test::waitFor(f.store->readOutbox());
    QCOMPARE(outbox.size(), 1);
    const OfflineMutation &entry = outbox.first();

    // The synthetic answer reports queued and the outbox entry's id, with api_version 1.0 and the
    // offline marker.
    QCOMPARE(json::dump(answer), QByteArray(R"({"data":{"queued":true,"offline_operation_id":")") + entry.id.toUtf8() +
                                     QByteArray(R"("},"meta":{"api_version":"1.0","offline":true}})"));
    QVERIFY(f.client->lastResponseOffline());
    // The generated id has a fixed prefix and doubles as the idempotency key.
    QVERIFY(entry.id.startsWith(QLatin1String("quillmar-")));
    QCOMPARE(entry.idempotencyKey, std::optional<QString>(entry.id));
    QCOMPARE(entry.method, QStringLiteral("POST"));
    // The entry keeps the query in its path, but its entity key drops it: the method is
    // lowercased, the path has no query, and student_id 42 is appended.
    QCOMPARE(entry.path, QStringLiteral("/api/payments?source=desk"));
    QCOMPARE(json::dump(entry.body), QByteArray(R"({"student_id":42,"_revision":3,"amount":5.0})"));
    QCOMPARE(entry.status, QStringLiteral("pending"));
    QCOMPARE(entry.attempts, 0);
    QCOMPARE(entry.entityKey, std::optional<QString>("post:/api/payments:42"));
    // baseRevision is taken from _revision 3 as the text "3", while _revision stays in the stored
    // body.
    QCOMPARE(entry.baseRevision, std::optional<QString>("3"));
    QVERIFY(!entry.nextAttemptAt);
    QVERIFY(qAbs(entry.createdAt.secsTo(QDateTime::currentDateTime())) <= 2);
}

// A caller-supplied idempotency key becomes the operation id. Sending the same change twice gives
// identical answers and one outbox entry.
void ApiOfflineTest::queueingTheSameOperationTwiceKeepsOneEntry()
{
    ClientFixture f;
    f.signIn();
    f.server.goOffline();
    ApiSendOptions options;
    options.idempotencyKey = QStringLiteral("quillmar-same");
    const Json first = send(f, "PATCH", "/api/notifications/5/read", options);
    const Json second = send(f, "PATCH", "/api/notifications/5/read", options);
    QCOMPARE(first, second);
    QCOMPARE(first["data"]["offline_operation_id"].get<std::string>(), std::string("quillmar-same"));
    QCOMPARE(test::waitFor(f.store->readOutbox()).size(), 1);
}

void ApiOfflineTest::notQueued_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<bool>("queueOnFailure");

    QTest::newRow("not queueable") << "POST"
                                   << "/api/notification-events" << true << true;
    QTest::newRow("queueing refused") << "POST"
                                      << "/api/canteen/billing" << true << false;
    QTest::newRow("not signed in") << "POST"
                                   << "/api/auth/login" << false << true;
    QTest::newRow("queueable path, sign-in style") << "POST"
                                                   << "/api/students" << false << true;
}

void ApiOfflineTest::notQueued()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(bool, authenticated);
    QFETCH(bool, queueOnFailure);

    ClientFixture f;
    f.signIn();
    f.server.goOffline();
    ApiSendOptions options;
    options.authenticated = authenticated;
    options.queueOnFailure = queueOnFailure;
    const auto error = failure(f, method, path, options);
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
    QVERIFY(test::waitFor(f.store->readOutbox()).isEmpty());
    // With no synthetic answer, the offline flag stays false.
    QVERIFY(!f.client->lastResponseOffline());
}

void ApiOfflineTest::entityKeys_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body"); // empty: no body
    QTest::addColumn<QString>("expected");

    QTest::newRow("new pupil") << "POST"
                               << "/api/students" << QByteArray(R"({"first_name":"Awa"})") << "post:/api/students:";
    QTest::newRow("message read") << "PATCH"
                                  << "/api/messages/12/read" << QByteArray() << "patch:/api/messages/12/read:";
    QTest::newRow("registration") << "POST"
                                  << "/api/registrations" << QByteArray(R"({"student_id":42})")
                                  << "post:/api/registrations:42";
    QTest::newRow("id first") << "PATCH"
                              << "/api/sanctions?x=1" << QByteArray(R"({"student_id":4,"id":"s-9"})")
                              << "patch:/api/sanctions:s-9";
    QTest::newRow("null id skipped") << "POST"
                                     << "/api/attendance/bulk"
                                     << QByteArray(R"({"id":null,"student_id":null,"attendance_id":7})")
                                     << "post:/api/attendance/bulk:7";
}

void ApiOfflineTest::entityKeys()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);
    // An empty row body stands for a request without a body.
    const std::optional<Json> parsed = body.isEmpty() ? std::nullopt : json::parse(body);
    QCOMPARE(request_rules::entityKey(method, path, parsed), expected);
}

void ApiOfflineTest::offlineFlagFollowsTheLastAnswer()
{
    ClientFixture f;
    f.signIn();
    // This answer is installed now for the online GET further down.
    f.server.answer("/api/messages", FakeReply::ok(Json::object()));
    f.server.goOffline();
    send(f, "POST", "/api/messages", withBody({{"body", "Bonjour"}}));
    QVERIFY(f.client->lastResponseOffline());

    // A network_error leaves the flag as it was.
    QVERIFY(failure(f, "GET", "/api/never-cached"));
    QVERIFY(f.client->lastResponseOffline());

    // goOnline reports whether the server is listening again.
    QVERIFY(f.server.goOnline());
    send(f, "GET", "/api/messages");
    QVERIFY(!f.client->lastResponseOffline());

    // An error answer of the server leaves it too.
    f.server.answer("/api/broken", FakeReply::json(500, Json::object()));
    QVERIFY(failure(f, "GET", "/api/broken"));
    QVERIFY(!f.client->lastResponseOffline());

    // Any answer, an error one included, shows the server reachable again.
    f.server.goOffline();
    send(f, "POST", "/api/messages", withBody({{"body", "Encore"}}));
    QVERIFY(f.client->lastResponseOffline());
    QVERIFY(f.server.goOnline());
    QVERIFY(failure(f, "GET", "/api/broken"));
    QVERIFY(!f.client->lastResponseOffline());
}

void ApiOfflineTest::transportFailures_data()
{
    QTest::addColumn<FakeReply>("reply");
    QTest::addColumn<bool>("timedOut");

    QTest::newRow("connection dropped") << FakeReply::close() << false;
    QTest::newRow("never answers") << FakeReply::never() << true;
    // One byte every 100 ms keeps the connection busy well past the bound on the whole answer.
    QTest::newRow("trickles") << FakeReply::trickled(200, {{"data", {{"x", std::string(200, 'y')}}}}, 100) << true;
    // The lambda returns a copy of the ok reply with its delay set.
    QTest::newRow("answers too late") << [] {
        FakeReply late = FakeReply::ok(Json::object());
        late.delayMs = 2000;
        return late;
    }() << true;
}

void ApiOfflineTest::transportFailures()
{
    QFETCH(FakeReply, reply);
    QFETCH(bool, timedOut);

    // Each request gets a 600 ms bound.
    ClientFixture f(600ms);
    f.signIn();
    cache(f, "/api/students", {{"data", {{"cached", true}}}});
    // The same failing reply serves three paths: the cached read falls back, the queueable change
    // is queued, and the uncached read fails.
    f.server.answer("/api/students", reply);
    f.server.answer("/api/sanctions", reply);
    f.server.answer("/api/nothing-cached", reply);

    QElapsedTimer clock;
    clock.start();
    const Json read = send(f, "GET", "/api/students");
    QVERIFY(read["data"]["cached"].get<bool>());
    QVERIFY(read["meta"]["offline"].get<bool>());
    const Json change = send(f, "POST", "/api/sanctions", withBody({{"student_id", 2}}));
    QVERIFY(change["data"]["queued"].get<bool>());
    QCOMPARE(test::waitFor(f.store->readOutbox()).size(), 1);

    const auto error = failure(f, "GET", "/api/nothing-cached");
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));

    if (timedOut) {
        // Three timed-out requests of 600 ms plus 1500 ms of slack gives a ceiling of 3300 ms for
        // the whole test.
        QVERIFY2(clock.elapsed() < 3 * 600 + 1500, qPrintable(QString::number(clock.elapsed())));
        const auto *cause = dynamic_cast<const TransportError *>(error->cause().get());
        // If the uncached read failed with a TransportError cause, it must come from a single
        // request to its path.
        QVERIFY(cause == nullptr || f.server.countTo("/api/nothing-cached") == 1);
    }
}

void ApiOfflineTest::timedOutRequestsDoNotStallLaterOnes()
{
    // Each request gets a 400 ms bound.
    ClientFixture f(400ms);
    f.signIn();
    f.server.answer("/api/slow", FakeReply::never());
    FakeReply late = FakeReply::ok({{"late", true}});
    // A delay of 250 ms lies inside the 400 ms bound, so this answer is timely.
    late.delayMs = 250;
    f.server.answer("/api/late", late);
    f.server.answer("/api/fast", FakeReply::ok({{"ok", true}}));

    // More silent requests than the network layer keeps connections per host.
    std::vector<QCoro::Task<Json>> silent;
    // The eight requests must all time out, and the fast request after them must still succeed; if
    // it fails, its cause is printed.
    for (int i = 0; i < 8; ++i)
        silent.push_back(Access::send(*f.client, "GET", "/api/slow"));
    for (auto &task : silent)
        QVERIFY(apiFailureOf(std::move(task)));
    const auto fast = apiFailureOf(Access::send(*f.client, "GET", "/api/fast"));
    QVERIFY2(!fast, fast && fast->cause() ? fast->cause()->what() : "");

    // Freeing the timed-out connections leaves a timely request that is still in flight alone.
    auto timedOut = Access::send(*f.client, "GET", "/api/slow");
    QTest::qWait(250);
    auto inFlight = Access::send(*f.client, "GET", "/api/late");
    QVERIFY(apiFailureOf(std::move(timedOut)));
    QVERIFY(test::waitFor(std::move(inFlight))["data"]["late"].get<bool>());
}

QTEST_GUILESS_MAIN(ApiOfflineTest)
#include "test_api_offline.moc"
