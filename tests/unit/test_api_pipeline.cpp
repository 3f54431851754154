// The request pipeline against a loopback server: headers and keys, bodies, decoding, error
// mapping, the answer cache, token refresh and redirects.
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/local_database.h"
#include "services/request_rules.h"
#include "services/secure_token_store.h"
#include "services/sign_in_refusals.h"
#include "services/sync_api.h"
#include "support/api_client_test_access.h"
#include "support/api_failure.h"
#include "support/client_fixture.h"
#include "support/forwarding_offline_store.h"
#include "support/memory_protected_storage.h"

#include <atomic>
#include <qcoro/qcorotimer.h>
#include <QtCore/QRegularExpression>
#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QTimer>
#include <QtTest/QtTest>

using Access = ApiClientTestAccess;

namespace {

// Shape shared by request ids and idempotency keys: a fixed prefix, 48 lowercase hex characters
// (group 1, compared with the stored installation id), a decimal number (group 2), then 32
// lowercase hex characters. The pattern is anchored at both ends, so any extra text fails the
// match.
const QRegularExpression kKeyPattern(QStringLiteral("^quillmar-([0-9a-f]{48})-([0-9]+)-[0-9a-f]{32}$"));

// Runs one request through the client's internal send, via the test-access helper, and blocks
// until the decoded document arrives. An exception thrown by the request reaches the calling slot
// and fails it, unless that slot catches it.
Json send(ClientFixture &f, const QString &method, const QString &path, ApiSendOptions options = {})
{
    return test::waitFor(Access::send(*f.client, method, path, std::move(options)));
}

// Sends the same request as send, but passes the task to apiFailureOf so that the test gets the
// ApiException and can check its code, message, status and details. The tests read an empty result
// as a request that did not fail.
std::optional<ApiException> failure(ClientFixture &f, const QString &method, const QString &path,
                                    ApiSendOptions options = {})
{
    return apiFailureOf(Access::send(*f.client, method, path, std::move(options)));
}

} // namespace

// Each slot covers one behaviour of the pipeline against the fixture's loopback server. Slots with
// a _data twin run once per row that the twin adds.
class ApiPipelineTest : public QObject {
    Q_OBJECT

private slots:
    void baseUrlLosesOneTrailingSlash_data();
    void baseUrlLosesOneTrailingSlash();
    void requestWithSlashEndedBaseHasNoDoubleSlash();
    void headers_data();
    void headers();
    void idempotencyRule_data();
    void idempotencyRule();
    void bodies();
    void missingTokenFailsBeforeSending();
    void unsupportedMethodIsNoApiException();
    void decoding_data();
    void decoding();
    void errorMapping_data();
    void errorMapping();
    void cacheRows_data();
    void cacheRows();
    void answerDoesNotWaitForItsCacheRow();
    void failedCacheWriteKeepsTheAnswer();
    void refreshAndRetryKeepTheKey();
    void secondUnauthorizedIsMappedWithoutWipe();
    void refusedRefreshWipesTheSignIn_data();
    void refusedRefreshWipesTheSignIn();
    void unreachableRefreshKeepsTheSignIn_data();
    void unreachableRefreshKeepsTheSignIn();
    void unauthorizedSignInWipesNothing();
    void concurrentUnauthorizedShareOneRefresh();
    void replayAfterRefreshAndLostConnectionIsNetworkError();
    void redirects_data();
    void redirects();
    void redirectToAnotherOriginLeaksNothing();
    void clientDestroyedDuringACall_data();
    void clientDestroyedDuringACall();
    void everyRequestEndsAtItsOwnDeadline();
    void clientDestroyedWhileTheStoreAnswers_data();
    void clientDestroyedWhileTheStoreAnswers();
    void clientDestroyedWhileReadingItsSignIn_data();
    void clientDestroyedWhileReadingItsSignIn();
};

// Only one trailing slash is dropped. "//" keeps one slash, a URL without a slash stays as it is,
// and a path such as /v2 keeps its segments.
void ApiPipelineTest::baseUrlLosesOneTrailingSlash_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one slash") << "https://api.example.org/"
                               << "https://api.example.org";
    QTest::newRow("two slashes") << "https://api.example.org//"
                                 << "https://api.example.org/";
    QTest::newRow("none") << "https://api.example.org"
                          << "https://api.example.org";
    QTest::newRow("path") << "https://example.org/v2/"
                          << "https://example.org/v2";
}

void ApiPipelineTest::baseUrlLosesOneTrailingSlash()
{
    QFETCH(QString, configured);
    QFETCH(QString, expected);
    QCOMPARE(ApiClient::normalizeBaseUrl(configured), expected);
}

void ApiPipelineTest::requestWithSlashEndedBaseHasNoDoubleSlash()
{
    ClientFixture f;
    f.signIn();
    // This client is built on the base URL with a slash added, and shares the fixture's token
    // store and database, so it is signed in. The last field is a five-second duration.
    ApiClient client(ApiClientOptions{f.server.baseUrl() + u'/', f.tokens, f.store, std::chrono::seconds(5)});
    f.server.route("GET", "/api/me", [](const RecordedRequest &) { return FakeReply::ok({{"id", 1}}); });
    test::waitFor(Access::send(client, "GET", "/api/me"));
    // The recorded target must be exactly "/api/me", so joining "…/" and "/api/me" must not give a
    // double slash.
    QCOMPARE(f.server.requests().size(), 1);
    QCOMPARE(f.server.requests().first().target, QStringLiteral("/api/me"));
}

void ApiPipelineTest::headers_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    // authenticated decides whether the token and establishment headers are sent.
    // withEstablishment signs in with establishment 12 or none. expectKey is true only for the
    // PATCH and DELETE rows; logout and sign-in go out without a key.
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<bool>("withEstablishment");
    QTest::addColumn<bool>("expectKey");

    QTest::newRow("signed-in GET") << "GET"
                                   << "/api/me" << true << true << false;
    QTest::newRow("GET without establishment") << "GET"
                                               << "/api/me" << true << false << false;
    QTest::newRow("PATCH marking read") << "PATCH"
                                        << "/api/messages/12/read" << true << true << true;
    QTest::newRow("DELETE") << "DELETE"
                            << "/api/devices/abc" << true << true << true;
    QTest::newRow("logout") << "POST"
                            << "/api/auth/logout" << true << true << false;
    QTest::newRow("sign-in") << "POST"
                             << "/api/auth/login" << false << true << false;
}

void ApiPipelineTest::headers()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(bool, authenticated);
    QFETCH(bool, withEstablishment);
    QFETCH(bool, expectKey);

    ClientFixture f;
    f.signIn(QStringLiteral("tok-7"), QStringLiteral("ref-7"),
             withEstablishment ? std::optional<qint64>(12) : std::nullopt);
    f.server.answer(path, FakeReply::ok(Json::object()));

    ApiSendOptions options;
    options.authenticated = authenticated;
    send(f, method, path, options);

    QCOMPARE(f.server.requests().size(), 1);
    const RecordedRequest request = f.server.requests().first();
    QCOMPARE(request.method, method.toLatin1());
    // Both JSON headers are expected on every row, including GET requests that have no body.
    QCOMPARE(request.header("Accept"), std::optional<QByteArray>("application/json"));
    QCOMPARE(request.header("Content-Type"), std::optional<QByteArray>("application/json"));

    const auto requestId = request.header("X-Request-Id");
    QVERIFY(requestId);
    // The request id must have the key shape, and its first group must equal the installation id
    // from the token store. With this id, requests from one installation can be told apart from
    // those of another.
    const auto idMatch = kKeyPattern.match(QString::fromLatin1(*requestId));
    QVERIFY2(idMatch.hasMatch(), requestId->constData());
    const QString installation = *test::waitFor(f.tokens->readInstallationId());
    QCOMPARE(idMatch.captured(1), installation);

    const auto key = request.header("Idempotency-Key");
    QCOMPARE(key.has_value(), expectKey);
    if (key) {
        // A key, when present, has the same shape as the request id but must differ from the
        // request id of the same request.
        QVERIFY(kKeyPattern.match(QString::fromLatin1(*key)).hasMatch());
        QVERIFY(*key != *requestId);
    }

    QCOMPARE(request.header("Authorization"), authenticated ? std::optional<QByteArray>("Bearer tok-7") : std::nullopt);
    // The establishment header needs both a signed-in request and an establishment. The
    // unauthenticated sign-in row has establishment 12 yet must send no header.
    QCOMPARE(request.header("X-Quillmar-Establishment"),
             authenticated && withEstablishment ? std::optional<QByteArray>("12") : std::nullopt);
}

void ApiPipelineTest::idempotencyRule_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("expected");
    // A key is required for POST, PATCH and DELETE under /api/. GET, the refresh, the web hand-off
    // and paths outside /api/ do not need one. Only the path before the query counts, so
    // "/other?x=/api/students" is outside /api/.
    QTest::newRow("GET") << "GET"
                         << "/api/students" << false;
    QTest::newRow("POST") << "POST"
                          << "/api/students" << true;
    QTest::newRow("PATCH") << "PATCH"
                           << "/api/messages/1/read" << true;
    QTest::newRow("DELETE") << "DELETE"
                            << "/api/devices/x" << true;
    QTest::newRow("refresh") << "POST"
                             << "/api/auth/refresh" << false;
    QTest::newRow("web hand-off") << "POST"
                                  << "/api/auth/web-handoff" << false;
    QTest::newRow("outside /api/") << "POST"
                                   << "/health" << false;
    QTest::newRow("query is not the path") << "POST"
                                           << "/other?x=/api/students" << false;
}

void ApiPipelineTest::idempotencyRule()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(bool, expected);
    QCOMPARE(request_rules::requiresMutationIdempotency(method, path), expected);
}

// POST without a body sends "{}", PATCH sends its body, and DELETE sends no bytes at all.
void ApiPipelineTest::bodies()
{
    ClientFixture f;
    f.signIn();
    f.server.answer("/api/sanctions", FakeReply::ok(Json::object()));

    send(f, "POST", "/api/sanctions");
    ApiSendOptions withBody;
    Json body = Json::object();
    body["student_id"] = 4;
    body["amount"] = 2.5;
    body["reason"] = "Retard répété";
    withBody.body = body;
    send(f, "PATCH", "/api/sanctions", withBody);
    send(f, "DELETE", "/api/sanctions");

    const auto requests = f.server.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests[0].body, QByteArray("{}"));
    // The expected bytes are compact and keep insertion order (student_id, amount, reason). The
    // accented text appears as written, not escaped.
    QCOMPARE(requests[1].body, QByteArray("{\"student_id\":4,\"amount\":2.5,\"reason\":\"Retard répété\"}"));
    QVERIFY(requests[2].body.isEmpty());
}

// No signIn here, so there is no token. The request fails locally with a 401-shaped error, and the
// empty request list shows that nothing reached the server.
void ApiPipelineTest::missingTokenFailsBeforeSending()
{
    ClientFixture f;
    const auto error = failure(f, "GET", "/api/me");
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("authentication_required"));
    QCOMPARE(error->message(), QStringLiteral("Veuillez vous reconnecter."));
    QCOMPARE(error->statusCode(), std::optional<int>(401));
    QVERIFY(f.server.requests().isEmpty());
}

void ApiPipelineTest::unsupportedMethodIsNoApiException()
{
    ClientFixture f;
    f.signIn();
    // PUT must throw rather than return. QFAIL catches a send that went through, and the empty
    // request list shows the method is checked before anything is sent.
    try {
        send(f, "PUT", "/api/students/1");
        QFAIL("PUT was sent");
    } catch (const UnsupportedOperationError &error) {
        QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Méthode HTTP non prise en charge: PUT"));
    }
    QVERIFY(f.server.requests().isEmpty());
}

void ApiPipelineTest::decoding_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<bool>("unreadable");
    QTest::addColumn<QByteArray>("expected"); // the decoded document, when readable

    // Empty bodies, a top-level array and a bare number are all readable, and each decodes to an
    // empty object.
    QTest::newRow("204 empty") << 204 << QByteArray() << QByteArray("application/json") << false << QByteArray("{}");
    QTest::newRow("200 empty") << 200 << QByteArray() << QByteArray("application/json") << false << QByteArray("{}");
    QTest::newRow("array") << 200 << QByteArray("[1,2]") << QByteArray("application/json") << false << QByteArray("{}");
    QTest::newRow("number") << 200 << QByteArray("5") << QByteArray("application/json") << false << QByteArray("{}");
    // A readable object keeps its key order, and 5.0 stays distinct from 5 when dumped again.
    QTest::newRow("order and number kind kept")
        << 200 << QByteArray(R"({"z":5.0,"a":5})") << QByteArray("application/json") << false
        << QByteArray(R"({"z":5.0,"a":5})");
    QTest::newRow("HTML 500") << 500 << QByteArray("<html><body>Erreur</body></html>") << QByteArray("text/html")
                              << true << QByteArray();
    QTest::newRow("HTML 200") << 200 << QByteArray("<!doctype html>") << QByteArray("text/html") << true
                              << QByteArray();
    QTest::newRow("invalid UTF-8") << 200 << QByteArray("{\"name\":\"\xC3\x28\"}") << QByteArray("application/json")
                                   << true << QByteArray();
    QTest::newRow("truncated") << 200 << QByteArray("{\"data\":") << QByteArray("application/json") << true
                               << QByteArray();
    // The two depth rows bracket a limit: 1025 nested arrays are refused, while one object holding
    // 999 arrays (1000 levels) is accepted. Its expected value is left empty, so only success is
    // checked.
    QTest::newRow("nesting 1025") << 200 << QByteArray(1025, '[') + QByteArray(1025, ']')
                                  << QByteArray("application/json") << true << QByteArray();
    QTest::newRow("nesting 1000") << 200 << QByteArray("{\"a\":") + QByteArray(999, '[') + QByteArray(999, ']') + "}"
                                  << QByteArray("application/json") << false << QByteArray();
    // The body is 10 MiB of characters plus the 11 bytes of its wrapper, and this size is refused
    // as unreadable.
    QByteArray huge = "{\"data\":\"" + QByteArray(10 * 1024 * 1024, 'x') + "\"}";
    QTest::newRow("10 MB") << 200 << huge << QByteArray("application/json") << true << QByteArray();
}

void ApiPipelineTest::decoding()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(bool, unreadable);
    QFETCH(QByteArray, expected);

    ClientFixture f;
    f.signIn();
    f.server.answer("/api/dashboard", FakeReply::raw(status, body, contentType));

    if (unreadable) {
        const auto error = failure(f, "GET", "/api/dashboard");
        QVERIFY(error);
        QCOMPARE(error->code(), QStringLiteral("invalid_response"));
        QCOMPARE(error->message(), QStringLiteral("Le serveur a retourné une réponse illisible."));
        // An unreadable answer keeps its HTTP status, even 200, and carries no details, so callers
        // cannot mistake it for a structured server error.
        QCOMPARE(error->statusCode(), std::optional<int>(status));
        QVERIFY(error->details().empty());
    } else {
        const Json document = send(f, "GET", "/api/dashboard");
        // An empty expected value means the row only checks that decoding succeeded.
        if (!expected.isEmpty())
            QCOMPARE(json::dump(document), expected);
    }
}

void ApiPipelineTest::errorMapping_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("details");

    // The code comes from error.code only when it is text. The message comes from error.message
    // when it is text, then from a top-level detail that is text, then from the generic sentence.
    // Details are the error object as sent when it is an object, otherwise {}.
    QTest::newRow("detail only") << 404 << QByteArray(R"({"detail":"Élève introuvable."})") << "api_error"
                                 << "Élève introuvable." << QByteArray("{}");
    QTest::newRow("code without message")
        << 409 << QByteArray(R"({"error":{"code":"conflict","existing":{"id":3}}})") << "conflict"
        << "Une erreur est survenue." << QByteArray(R"({"code":"conflict","existing":{"id":3}})");
    // The message is present, so the top-level detail "x" is ignored, and the details hold only
    // the error object.
    QTest::newRow("code and message") << 422
                                      << QByteArray(
                                             R"({"error":{"code":"invalid","message":"Classe pleine."},"detail":"x"})")
                                      << "invalid"
                                      << "Classe pleine."
                                      << QByteArray(R"({"code":"invalid","message":"Classe pleine."})");
    QTest::newRow("message falls back to detail")
        << 400 << QByteArray(R"({"error":{"code":"bad"},"detail":"Champ manquant."})") << "bad"
        << "Champ manquant." << QByteArray(R"({"code":"bad"})");
    QTest::newRow("empty body") << 503 << QByteArray() << "api_error"
                                << "Une erreur est survenue." << QByteArray("{}");
    QTest::newRow("error not an object") << 500 << QByteArray(R"({"error":"boom"})") << "api_error"
                                         << "Une erreur est survenue." << QByteArray("{}");
    // A number code falls back to api_error. The message array and the number detail are both
    // rejected, so the generic sentence is used, but the details still keep the whole error
    // object.
    QTest::newRow("code not text") << 400 << QByteArray(R"({"error":{"code":7,"message":["m"]},"detail":3})")
                                   << "api_error"
                                   << "Une erreur est survenue." << QByteArray(R"({"code":7,"message":["m"]})");
    // A 304 without a Location is treated as an error status, not as a redirect.
    QTest::newRow("3xx without redirect") << 304 << QByteArray() << "api_error"
                                          << "Une erreur est survenue." << QByteArray("{}");
}

void ApiPipelineTest::errorMapping()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QByteArray, details);

    ClientFixture f;
    f.signIn();
    f.server.answer("/api/students", FakeReply::raw(status, body));
    const auto error = failure(f, "GET", "/api/students");
    QVERIFY(error);
    QCOMPARE(error->code(), code);
    QCOMPARE(error->message(), message);
    QCOMPARE(error->statusCode(), std::optional<int>(status));
    QCOMPARE(json::dump(error->details()), details);
    // HTTP error answers carry no cause. Only transport failures, as in the replay test, attach
    // one.
    QVERIFY(!error->cause());
}

void ApiPipelineTest::cacheRows_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("authenticated");
    QTest::addColumn<QStringList>("cachedKeys");
    QTest::addColumn<QStringList>("uncachedKeys");

    // A signed-in GET with a query writes the exact key and the bare path. Without a query it
    // writes one row. A query selecting by student_id writes only the exact key, so a filtered
    // answer never stands in for the whole list. POST and unauthenticated calls write nothing.
    QTest::newRow("query: exact and bare")
        << "GET"
        << "/api/students?page=2&per_page=20" << true
        << QStringList{"/api/students?page=2&per_page=20", "/api/students"} << QStringList{};
    QTest::newRow("no query: one row") << "GET"
                                       << "/api/students" << true << QStringList{"/api/students"} << QStringList{};
    QTest::newRow("selection by id: exact only")
        << "GET"
        << "/api/notes?student_id=5" << true << QStringList{"/api/notes?student_id=5"} << QStringList{"/api/notes"};
    QTest::newRow("POST: none") << "POST"
                                << "/api/students" << true << QStringList{} << QStringList{"/api/students"};
    QTest::newRow("not signed in: none") << "GET"
                                         << "/api/students" << false << QStringList{} << QStringList{"/api/students"};
}

void ApiPipelineTest::cacheRows()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(bool, authenticated);
    QFETCH(QStringList, cachedKeys);
    QFETCH(QStringList, uncachedKeys);

    ClientFixture f;
    f.signIn();
    // The server routes on the bare path, so the query changes only the cache keys.
    const QString bare = path.section(u'?', 0, 0);
    f.server.answer(bare, FakeReply::json(200, {{"data", {{"page", 2}}}, {"meta", {{"revision", 9}}}}));
    ApiSendOptions options;
    options.authenticated = authenticated;
    send(f, method, path, options);

    for (const QString &key : cachedKeys) {
        const auto cached = test::waitFor(f.store->readCache(key));
        QVERIFY2(cached, qPrintable(key));
        QCOMPARE((*cached)["data"]["page"].get<int>(), 2);
    }
    for (const QString &key : uncachedKeys)
        QVERIFY2(!test::waitFor(f.store->readCache(key)), qPrintable(key));
}

void ApiPipelineTest::answerDoesNotWaitForItsCacheRow()
{
    ClientFixture f;
    f.signIn();
    f.server.answer(QStringLiteral("/api/students"),
                    FakeReply::json(200, {{"data", {{"page", 3}}}, {"meta", {{"revision", 2}}}}));
    // Holds the database worker: a read that waited for its cache row could not complete.
    const auto gate = std::make_shared<QSemaphore>();
    // The transaction blocks inside acquire on the database worker. Everything queued to the store
    // after it waits, including any cache write.
    QCoro::Task<> busyWorker = f.store->database().transaction([gate](LocalDatabaseExecutor &) { gate->acquire(); });
    // Lets a read that does wait finish after all, so that such a fault fails below, not by hanging,
    // and frees the worker however the test ends.
    QTimer safety;
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [gate] { gate->release(); });
    // Ten seconds is the longest a wrongly waiting send could block before failing.
    safety.start(10000);
    // Runs on every way out of the slot, so the worker is never left blocked after the test.
    const auto freeWorker = qScopeGuard([gate] { gate->release(); });

    const Json answer = send(f, "GET", "/api/students?page=3");
    QCOMPARE(answer["data"]["page"].get<int>(), 3);
    // The task is still pending, which shows the answer came back while the worker was blocked.
    // The cache write was queued, not awaited.
    QVERIFY2(!busyWorker.isReady(), "the answer waited for the database");

    // Reads issued now queue behind the rows of that answer and find them, offline reads too.
    QCoro::Task<std::optional<Json>> storeRead = f.store->readCache(QStringLiteral("/api/students?page=3"));
    f.server.goOffline();
    // This offline read asks for the bare path, so it can only be served from the bare row written
    // for "/api/students?page=3".
    QCoro::Task<Json> offlineRead = Access::send(*f.client, QStringLiteral("GET"), QStringLiteral("/api/students"));
    gate->release();
    test::waitFor(std::move(busyWorker));
    const std::optional<Json> stored = test::waitFor(std::move(storeRead));
    QVERIFY(stored);
    QCOMPARE((*stored)["data"]["page"].get<int>(), 3);
    const Json offline = test::waitFor(std::move(offlineRead));
    QCOMPARE(offline["data"]["page"].get<int>(), 3);
    // The offline flag is added to meta when an answer comes from the cache.
    QCOMPARE(offline["meta"]["offline"].get<bool>(), true);
}

namespace {

// Counts the reports of an answer left uncached, and hands every message on to Qt Test.
std::atomic_int uncachedReports{0};
// Holds the handler that was installed before the counter, so every message still reaches Qt Test
// and the handler can be put back afterwards.
QtMessageHandler handlerBeforeCounting = nullptr;
void countUncachedReports(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Only warnings with this exact prefix are counted. Everything is forwarded, counted or not.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("An answer could not be cached")))
        ++uncachedReports;
    handlerBeforeCounting(type, context, message);
}

} // namespace

void ApiPipelineTest::failedCacheWriteKeepsTheAnswer()
{
    uncachedReports = 0;
    handlerBeforeCounting = qInstallMessageHandler(countUncachedReports);
    // Puts the previous handler back on every exit, so later slots are not counted.
    const auto restoreHandler = qScopeGuard([] { qInstallMessageHandler(handlerBeforeCounting); });
    ClientFixture f;
    f.signIn();
    f.server.answer(QStringLiteral("/api/me"), FakeReply::ok({{"id", 4}}));
    // A database under a path that cannot be a folder: its opening fails, and so does every write.
    QFile blocker(f.folder.filePath(QStringLiteral("not-a-folder")));
    // Creates an ordinary file, so the database path underneath it cannot be a folder.
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto broken = std::make_shared<SqliteOfflineStore>(blocker.fileName());
    ApiClient client(ApiClientOptions{f.server.baseUrl(), f.tokens, broken, std::chrono::seconds(5)});

    // Qt Test expects this warning once and fails the slot if it never comes. The counting handler
    // runs first, so the warning is still counted.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^An answer could not be cached: ")));
    const Json answer = test::waitFor(Access::send(client, QStringLiteral("GET"), QStringLiteral("/api/me")));
    QCOMPARE(answer["data"]["id"].get<int>(), 4);
    // The answer came from the server, so the failed cache write must not mark the client as
    // offline.
    QVERIFY(!client.lastResponseOffline());
    // Queued behind the failed write, so it fails too; its own end can reach this thread first
    // (it may be over before it is awaited), so the write's report is waited for.
    QVERIFY_THROWS_EXCEPTION(LocalDatabaseError, test::waitFor(broken->readCache(QStringLiteral("/api/me"))));
    // QTRY polls the event loop until the write's report arrives, because it may come after the
    // failed read.
    QTRY_COMPARE(uncachedReports.load(), 1);
}

void ApiPipelineTest::refreshAndRetryKeepTheKey()
{
    ClientFixture f;
    f.signIn(QStringLiteral("old-access"), QStringLiteral("refresh-1"), 3);
    f.server.route("POST", "/api/messages", [](const RecordedRequest &request) {
        // Any token other than new-access gets a 401, so the first send triggers one refresh and
        // the retry succeeds.
        return request.header("Authorization") == QByteArray("Bearer new-access")
                   ? FakeReply::ok({{"id", 8}})
                   : FakeReply::json(401, Json::object());
    });
    f.server.route("POST", "/api/auth/refresh", [](const RecordedRequest &) {
        return FakeReply::ok({{"access_token", "new-access"}, {"refresh_token", "refresh-2"}});
    });

    const Json answer = send(f, "POST", "/api/messages");
    QCOMPARE(answer["data"]["id"].get<int>(), 8);

    const auto sent = f.server.requestsTo("/api/messages");
    QCOMPARE(sent.size(), 2);
    // The retry reuses the idempotency key, so the server counts the change once, but it gets a
    // fresh request id.
    QCOMPARE(sent[0].header("Idempotency-Key"), sent[1].header("Idempotency-Key"));
    QVERIFY(sent[0].header("X-Request-Id") != sent[1].header("X-Request-Id"));

    const auto refresh = f.server.requestsTo("/api/auth/refresh");
    QCOMPARE(refresh.size(), 1);
    // The refresh body carries only the old refresh token. None of the four per-request headers
    // listed below may appear on it.
    QCOMPARE(refresh[0].body, QByteArray(R"({"refresh_token":"refresh-1"})"));
    for (const char *absent : {"X-Request-Id", "Authorization", "Idempotency-Key", "X-Quillmar-Establishment"})
        QVERIFY2(!refresh[0].hasHeader(absent), absent);
    QCOMPARE(refresh[0].header("Accept"), std::optional<QByteArray>("application/json"));
    QCOMPARE(refresh[0].header("Content-Type"), std::optional<QByteArray>("application/json"));
    // The rotated refresh token from the answer has replaced refresh-1 in the store.
    QCOMPARE(test::waitFor(f.tokens->readRefreshToken()), std::optional<QString>("refresh-2"));
}

void ApiPipelineTest::secondUnauthorizedIsMappedWithoutWipe()
{
    ClientFixture f;
    f.signIn(QStringLiteral("a"), QStringLiteral("r"), 3);
    f.server.answer("/api/me", FakeReply::json(401, {{"error", {{"code", "token_expired"}, {"message", "Expiré"}}}}));
    f.server.route("POST", "/api/auth/refresh", [](const RecordedRequest &) {
        return FakeReply::ok({{"access_token", "b"}, {"refresh_token", "r2"}});
    });
    // The retry after the refresh also gets a 401. It is mapped from its own body and not
    // refreshed again: two calls to /api/me and one refresh.
    const auto error = failure(f, "GET", "/api/me");
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("token_expired"));
    QCOMPARE(error->statusCode(), std::optional<int>(401));
    QCOMPARE(f.server.countTo("/api/me"), 2);
    QCOMPARE(f.server.countTo("/api/auth/refresh"), 1);
    QCOMPARE(test::waitFor(f.tokens->readAccessToken()), std::optional<QString>("b"));
    // The refreshed access token "b" and establishment 3 stay stored, so a second 401 wipes
    // nothing.
    QCOMPARE(test::waitFor(f.tokens->readActiveEstablishmentId()), std::optional<qint64>(3));
}

namespace {

// Leaves one row in each local table, so that a wipe shows.
void seedLocalData(ClientFixture &f)
{
    test::waitFor(f.store->writeCache(QStringLiteral("/api/students"), Json{{"data", Json::array()}}));
    OfflineMutation queued;
    queued.id = QStringLiteral("op-1");
    queued.method = QStringLiteral("POST");
    queued.path = QStringLiteral("/api/sanctions");
    queued.createdAt = QDateTime::currentDateTime();
    test::waitFor(f.store->enqueue(queued));
    test::waitFor(
        f.store->recordConflict(OfflineConflict{QStringLiteral("op-0"), QStringLiteral("Conflit"), Json::object(),
                                                std::nullopt, QDateTime::currentDateTime(), std::nullopt}));
}

} // namespace

void ApiPipelineTest::refusedRefreshWipesTheSignIn_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // A 401 or 400 from the refresh counts as a refusal of the sign-in.
    QTest::newRow("refresh answered 401") << 401 << QByteArray(R"({"error":{"code":"invalid_token"}})");
    QTest::newRow("refresh answered 400") << 400 << QByteArray();
}

void ApiPipelineTest::refusedRefreshWipesTheSignIn()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    ClientFixture f;
    f.signIn(QStringLiteral("a"), QStringLiteral("r"), 5);
    seedLocalData(f);
    const QString installation = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");
    test::waitFor(f.tokens->saveInstallationId(installation));
    f.server.answer("/api/dashboard",
                    FakeReply::json(401, {{"error", {{"code", "expired"}, {"message", "Session expirée"}}}}));
    f.server.answer("/api/auth/refresh", FakeReply::raw(status, body));
    QSignalSpy refusals(&SignInRefusals::instance(), &SignInRefusals::refused);

    // The error reported is the original request's 401 mapping (code "expired"), not the refresh's
    // answer.
    const auto error = failure(f, "GET", "/api/dashboard");
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("expired"));
    QCOMPARE(error->message(), QStringLiteral("Session expirée"));
    QCOMPARE(refusals.size(), 1);

    // Tokens, establishment and cached answers are cleared, and refused is emitted once. The
    // outbox, conflicts and installation id written before the call survive.
    QVERIFY(!test::waitFor(f.tokens->readAccessToken()));
    QVERIFY(!test::waitFor(f.tokens->readRefreshToken()));
    QVERIFY(!test::waitFor(f.tokens->readActiveEstablishmentId()));
    QVERIFY(!test::waitFor(f.store->readCache(QStringLiteral("/api/students"))));
    // What nobody has received yet waits for the account that owns it (the session decides).
    QCOMPARE(test::waitFor(f.store->readOutbox()).size(), 1);
    QCOMPARE(test::waitFor(f.store->readConflicts()).size(), 1);
    QCOMPARE(test::waitFor(f.tokens->readInstallationId()).value_or(QString()), installation);
}

void ApiPipelineTest::unreachableRefreshKeepsTheSignIn_data()
{
    QTest::addColumn<FakeReply>("refreshReply");
    // None of these is a refusal: a server error, a dropped connection, a missing answer, a portal
    // page, a redirect elsewhere, an answer lacking the refresh token, or a rate limit.
    QTest::newRow("server error") << FakeReply::json(503, {{"detail", "maintenance"}});
    QTest::newRow("connection dropped") << FakeReply::close();
    QTest::newRow("no answer in time") << FakeReply::never();
    QTest::newRow("captive portal page") << FakeReply::raw(200, "<html>Wi-Fi</html>", "text/html");
    QTest::newRow("redirected away") << FakeReply::redirect(302, QStringLiteral("http://portal.invalid/login"));
    QTest::newRow("answer without both tokens") << FakeReply::ok({{"access_token", "x"}});
    QTest::newRow("too many requests") << FakeReply::json(429, Json::object());
}

void ApiPipelineTest::unreachableRefreshKeepsTheSignIn()
{
    QFETCH(FakeReply, refreshReply);

    // The short deadline lets the row whose refresh never answers end within the slot.
    ClientFixture f(std::chrono::milliseconds(400));
    f.signIn(QStringLiteral("a"), QStringLiteral("r"), 5);
    seedLocalData(f);
    for (const QString &path :
         {QStringLiteral("/api/dashboard"), QStringLiteral("/api/students"), QStringLiteral("/api/attendance")})
        f.server.answer(path, FakeReply::json(401, Json::object()));
    f.server.answer("/api/auth/refresh", refreshReply);
    QSignalSpy refusals(&SignInRefusals::instance(), &SignInRefusals::refused);

    // Nobody refused anything: the call goes as if the server could not be reached, so nothing
    // claims the user must sign in again. A read without a copy fails as unreachable...
    const auto error = failure(f, "GET", "/api/dashboard");
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
    QCOMPARE(error->statusCode(), std::nullopt);
    // ...one with a copy is served from it, offline, and a change waits in the outbox.
    const Json cached = test::waitFor(Access::send(*f.client, "GET", "/api/students"));
    QCOMPARE(cached["meta"]["offline"], Json(true));
    QVERIFY(f.client->lastResponseOffline());
    ApiSendOptions change;
    change.body = Json{{"student_id", 4}};
    // A body-carrying POST with no usable answer is queued and answered locally with queued set to
    // true.
    const Json queued = test::waitFor(Access::send(*f.client, "POST", "/api/attendance", change));
    QCOMPARE(queued["data"]["queued"], Json(true));
    QCOMPARE(refusals.size(), 0);

    QCOMPARE(test::waitFor(f.tokens->readAccessToken()), std::optional<QString>("a"));
    QCOMPARE(test::waitFor(f.tokens->readRefreshToken()), std::optional<QString>("r"));
    QCOMPARE(test::waitFor(f.tokens->readActiveEstablishmentId()), std::optional<qint64>(5));
    // Two entries: the seeded op-1 plus the attendance change just queued.
    QCOMPARE(test::waitFor(f.store->readOutbox()).size(), 2);
    QCOMPARE(test::waitFor(f.store->readConflicts()).size(), 1);
    QVERIFY(test::waitFor(f.store->readCache(QStringLiteral("/api/students"))));
}

void ApiPipelineTest::unauthorizedSignInWipesNothing()
{
    ClientFixture f;
    f.signIn(QStringLiteral("a"), QStringLiteral("r"));
    seedLocalData(f);
    f.server.answer(
        "/api/auth/login",
        FakeReply::json(401, {{"error", {{"code", "invalid_credentials"}, {"message", "Identifiants invalides."}}}}));
    ApiSendOptions options;
    options.authenticated = false;
    // Sign-in is sent unauthenticated, so its 401 is mapped directly, with no refresh and no wipe.
    const auto error = failure(f, "POST", "/api/auth/login", options);
    QVERIFY(error);
    QCOMPARE(error->message(), QStringLiteral("Identifiants invalides."));
    QCOMPARE(f.server.countTo("/api/auth/refresh"), 0);
    QCOMPARE(test::waitFor(f.tokens->readAccessToken()), std::optional<QString>("a"));
    QCOMPARE(test::waitFor(f.store->readOutbox()).size(), 1);
}

void ApiPipelineTest::concurrentUnauthorizedShareOneRefresh()
{
    ClientFixture f;
    f.signIn(QStringLiteral("access-0"), QStringLiteral("refresh-0"));
    seedLocalData(f);

    // A server that rotates refresh tokens: a refresh token works once.
    auto generation = std::make_shared<int>(0);
    f.server.route("POST", "/api/auth/refresh", [generation](const RecordedRequest &request) {
        // Each refresh token works once. After a rotation, refresh-0 gets invalid_refresh, a 401
        // that would wipe the sign-in.
        if (request.json().value("refresh_token", std::string()) != "refresh-" + std::to_string(*generation))
            return FakeReply::json(401, {{"error", {{"code", "invalid_refresh"}}}});
        ++*generation;
        return FakeReply::ok({{"access_token", "access-" + std::to_string(*generation)},
                              {"refresh_token", "refresh-" + std::to_string(*generation)}});
    });
    for (const QString &path :
         {QStringLiteral("/api/me"), QStringLiteral("/api/dashboard"), QStringLiteral("/api/students")}) {
        f.server.route("GET", path, [generation](const RecordedRequest &request) {
            const QByteArray current = "Bearer access-" + QByteArray::number(*generation);
            // access-0 is always refused because generation starts at 0. Each read needs the token
            // of the current generation.
            return request.header("Authorization") == current && *generation > 0 ? FakeReply::ok({{"ok", true}})
                                                                                 : FakeReply::json(401, Json::object());
        });
    }

    // All three reads start before any is awaited, so their 401s overlap. If each refreshed on its
    // own, the second would present refresh-0 after the rotation and be refused.
    auto a = Access::send(*f.client, "GET", "/api/me");
    auto b = Access::send(*f.client, "GET", "/api/dashboard");
    auto c = Access::send(*f.client, "GET", "/api/students");
    QVERIFY(test::waitFor(std::move(a))["data"]["ok"].get<bool>());
    QVERIFY(test::waitFor(std::move(b))["data"]["ok"].get<bool>());
    QVERIFY(test::waitFor(std::move(c))["data"]["ok"].get<bool>());

    QCOMPARE(f.server.countTo("/api/auth/refresh"), 1);
    QCOMPARE(test::waitFor(f.tokens->readRefreshToken()), std::optional<QString>("refresh-1"));
    // The seeded outbox entry is still there, so no refusal wiped local data.
    QCOMPARE(test::waitFor(f.store->readOutbox()).size(), 1);
}

void ApiPipelineTest::replayAfterRefreshAndLostConnectionIsNetworkError()
{
    ClientFixture f;
    f.signIn();
    f.server.answer("/api/sanctions", FakeReply::close());
    // Per the slot's name, the first send meets the 401 and the retry after the refresh meets the
    // dropped connection.
    f.server.answerNext("/api/sanctions", FakeReply::json(401, Json::object()));
    f.server.route("POST", "/api/auth/refresh", [](const RecordedRequest &) {
        return FakeReply::ok({{"access_token", "x2"}, {"refresh_token", "y2"}});
    });
    ApiSendOptions replay;
    // Replays carry their own key and must not queue again; a failure is handed back to the
    // replaying code.
    replay.queueOnFailure = false;
    replay.idempotencyKey = QStringLiteral("quillmar-kept-key");
    const auto error = failure(f, "POST", "/api/sanctions", replay);
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
    // A transport failure keeps its cause, unlike HTTP error mapping, and the empty outbox shows
    // queueOnFailure set to false was honoured.
    QVERIFY(error->cause());
    QVERIFY(test::waitFor(f.store->readOutbox()).isEmpty());
}

void ApiPipelineTest::redirects_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("followed");

    // GET follows 301 and 302, and every method follows 307 and 308. Changes meeting 301, 302 or
    // 303 stop with that status.
    QTest::newRow("GET 302") << "GET" << 302 << true;
    QTest::newRow("GET 301") << "GET" << 301 << true;
    QTest::newRow("POST 302") << "POST" << 302 << false;
    QTest::newRow("POST 303") << "POST" << 303 << false;
    QTest::newRow("PATCH 301") << "PATCH" << 301 << false;
    QTest::newRow("DELETE 302") << "DELETE" << 302 << false;
    QTest::newRow("POST 307") << "POST" << 307 << true;
    QTest::newRow("PATCH 308") << "PATCH" << 308 << true;
}

void ApiPipelineTest::redirects()
{
    QFETCH(QString, method);
    QFETCH(int, status);
    QFETCH(bool, followed);

    ClientFixture f;
    f.signIn(QStringLiteral("tok"), QStringLiteral("ref"));
    f.server.answer("/api/payments", FakeReply::redirect(status, QStringLiteral("/api/payments-v2")));
    f.server.answer("/api/payments-v2", FakeReply::ok({{"moved", true}}));

    ApiSendOptions options;
    Json body = Json::object();
    body["amount"] = 1500;
    if (method != QLatin1String("GET"))
        options.body = body;
    options.queueOnFailure = true;

    if (followed) {
        const Json answer = send(f, method, "/api/payments", options);
        QVERIFY(answer["data"]["moved"].get<bool>());
        const auto moved = f.server.requestsTo("/api/payments-v2");
        QCOMPARE(moved.size(), 1);
        // A followed redirect keeps the method, the bearer token and the body.
        QCOMPARE(moved[0].method, method.toLatin1());
        QCOMPARE(moved[0].header("Authorization"), std::optional<QByteArray>("Bearer tok"));
        if (method != QLatin1String("GET"))
            QCOMPARE(moved[0].body, QByteArray(R"({"amount":1500})"));
    } else {
        const auto error = failure(f, method, "/api/payments", options);
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(status));
        QCOMPARE(f.server.countTo("/api/payments-v2"), 0);
        // An unfollowed redirect ends as an error with the redirect status and is not queued, even
        // with queueOnFailure.
        QVERIFY(test::waitFor(f.store->readOutbox()).isEmpty());
    }
}

void ApiPipelineTest::redirectToAnotherOriginLeaksNothing()
{
    ClientFixture f;
    f.signIn(QStringLiteral("secret-token"), QStringLiteral("ref"), 4);
    FakeServer elsewhere;
    QVERIFY(elsewhere.start());
    elsewhere.answer("/steal", FakeReply::ok(Json::object()));
    // The other server listens on another loopback port, so the redirect target is another origin.
    f.server.answer("/api/me", FakeReply::redirect(302, elsewhere.baseUrl() + QStringLiteral("/steal")));

    const auto error = failure(f, "GET", "/api/me");
    QVERIFY(error);
    QCOMPARE(error->statusCode(), std::optional<int>(302));
    // The redirect is not followed, and the signed-in token never reaches the other server.
    QVERIFY(elsewhere.requests().isEmpty());
}

void ApiPipelineTest::clientDestroyedDuringACall_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<bool>("kept");
    // Reads are never kept. Changes are kept whether their answer arrives late or never.
    QTest::newRow("read answered later") << "GET" << true << false;
    QTest::newRow("read never answered") << "GET" << false << false;
    QTest::newRow("change answered later") << "POST" << true << true;
    QTest::newRow("change never answered") << "POST" << false << true;
}

// The application closes while a call is out: when its answer (or its time-out) comes, the call
// ends without touching the client that is gone and reports nothing; a change is kept in the
// outbox under the key it was sent with, so that it goes out again and counts once.
void ApiPipelineTest::clientDestroyedDuringACall()
{
    QFETCH(QString, method);
    QFETCH(bool, answered);
    QFETCH(bool, kept);
    // With a 300 ms deadline, the 150 ms delay makes the answer arrive after the reset. A reply
    // that never comes ends by time-out, also after the reset.
    ClientFixture f(std::chrono::milliseconds(300));
    f.signIn(QStringLiteral("tok"));
    if (answered) {
        f.server.answer("/api/payments", FakeReply::ok(Json::object()));
        f.server.delay("/api/payments", 150);
    } else {
        f.server.answer("/api/payments", FakeReply::never());
    }
    ApiSendOptions options;
    if (method == QLatin1String("POST"))
        options.body = Json{{"amount", 1500}};
    options.queueOnFailure = true;
    // The lambda is called at once, and startDetached runs its task with nobody awaiting it.
    // Method and options are taken by value into the coroutine, while the client is held by
    // reference.
    quillmar::startDetached([](ApiClient &client, QString m, ApiSendOptions o) -> QCoro::Task<> {
        const Json answer = co_await Access::send(client, m, QStringLiteral("/api/payments"), o);
        Q_UNUSED(answer);
    }(*f.client, method, options));
    // The client is destroyed only once the request has reached the server.
    QTRY_COMPARE_WITH_TIMEOUT(f.server.countTo("/api/payments"), 1, 5000);
    f.client.reset();

    // 600 ms is longer than both the 150 ms delay and the 300 ms deadline.
    QTest::qWait(600);
    const QList<OfflineMutation> outbox = test::waitFor(f.store->readOutbox());
    QCOMPARE(outbox.size(), kept ? 1 : 0);
    if (kept) {
        const RecordedRequest sent = f.server.requestsTo("/api/payments").first();
        // The kept entry carries the key the server already saw, so a later send counts once.
        QCOMPARE(outbox.first().idempotencyKey.value_or(QString()).toUtf8(),
                 sent.header("Idempotency-Key").value_or(QByteArray()));
        QCOMPARE(outbox.first().body, (Json{{"amount", 1500}}));
    }
}

// The requests in flight share one timer for their deadlines: one that was answered must not take
// a later one's time-out with it, and two that are never answered each end at their own deadline,
// not at the first one's nor together.
void ApiPipelineTest::everyRequestEndsAtItsOwnDeadline()
{
    ClientFixture f(std::chrono::milliseconds(400));
    f.signIn(QStringLiteral("tok"));
    f.server.answer("/api/dashboard", FakeReply::ok(Json::object()));
    f.server.answer("/api/students", FakeReply::never());
    // An answered request first passes through the shared deadline timer and is removed from it.
    test::waitFor(Access::send(*f.client, "GET", "/api/dashboard"));

    QElapsedTimer clock;
    clock.start();
    std::optional<qint64> ended[2];
    // Catches the time-out so that the end is recorded either way, measured on the clock shared by
    // both calls.
    const auto unanswered = [](ApiClient &client, QElapsedTimer &started, std::optional<qint64> &end) -> QCoro::Task<> {
        try {
            const Json answer = co_await Access::send(client, QStringLiteral("GET"), QStringLiteral("/api/students"));
            Q_UNUSED(answer);
        } catch (const ApiException &) {
        }
        end = started.elapsed();
    };
    quillmar::startDetached(unanswered(*f.client, clock, ended[0]));
    // The second call starts 200 ms after the first, so their deadlines are about 400 ms and 600
    // ms on the clock.
    QTest::qWait(200);
    quillmar::startDetached(unanswered(*f.client, clock, ended[1]));
    QTRY_VERIFY_WITH_TIMEOUT(ended[0] && ended[1], 5000);
    QCOMPARE(f.server.countTo("/api/students"), 2);
    QVERIFY2(*ended[0] >= 400, qPrintable(QString::number(*ended[0])));
    QVERIFY2(*ended[1] >= 600, qPrintable(QString::number(*ended[1])));
    // The two ends must be at least 100 ms apart, so the calls do not end together.
    QVERIFY2(*ended[1] - *ended[0] >= 100, qPrintable(QStringLiteral("%1 then %2").arg(*ended[0]).arg(*ended[1])));
}

namespace {

// Forwards to a real store; the answer cache's reads and the outbox's edits wait until opened,
// so that a test can make the client go while a call waits on the store.
class HeldStore final : public ForwardingOfflineStore {
public:
    using ForwardingOfflineStore::ForwardingOfflineStore;

    // Number of calls currently paused in held. The test waits for it to reach one.
    int waiting = 0;
    bool open = false;
    // Off by default, so outbox reads pass straight through unless a row asks for them to be held.
    bool holdsOutboxReads = false;

    QCoro::Task<QList<OfflineMutation>> readOutbox() override
    {
        if (holdsOutboxReads)
            co_await held();
        co_return co_await inner().readOutbox();
    }
    QCoro::Task<> updateOutbox(OutboxEdit edit) override
    {
        co_await held();
        co_await inner().updateOutbox(std::move(edit));
    }
    QCoro::Task<std::optional<Json>> readCache(QString key) override
    {
        co_await held();
        co_return co_await inner().readCache(std::move(key));
    }

private:
    QCoro::Task<> held()
    {
        ++waiting;
        // Polls every 10 ms for at most 1000 turns, about ten seconds. After that the call goes on
        // even if open is never set, so the test does not hang.
        for (int turn = 0; !open && turn < 1000; ++turn)
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
        --waiting;
    }
};

// Builds a registration queued a minute earlier, whose id also serves as its idempotency key.
OfflineMutation queuedRegistration(const QString &id)
{
    OfflineMutation mutation;
    mutation.id = id;
    mutation.method = QStringLiteral("POST");
    mutation.path = QStringLiteral("/api/registrations");
    mutation.body = Json{{"student_id", 4}, {"class_id", 2}};
    mutation.createdAt = QDateTime::currentDateTime().addSecs(-60);
    mutation.idempotencyKey = id;
    return mutation;
}

} // namespace

void ApiPipelineTest::clientDestroyedWhileTheStoreAnswers_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QStringList>("outboxAfter");
    // After each row the outbox must hold exactly these entries. A queued payment is listed as
    // "payment" because its id is generated.
    QTest::newRow("read falling back to the cache") << "read" << QStringList();
    QTest::newRow("change going into the outbox") << "change" << QStringList{QStringLiteral("payment")};
    // The first change went out; the client goes while its registration is written to the cache.
    QTest::newRow("replay") << "replay" << QStringList{QStringLiteral("op-2")};
    // The client goes while the resolution looks its entry up: nothing is sent, nothing dropped.
    QTest::newRow("conflict resolution") << "resolve" << QStringList{QStringLiteral("op-1")};
}

// The application closes while a call waits on the database: the call ends without touching the
// client that is gone, and the outbox keeps every change the server has not taken (and only those).
void ApiPipelineTest::clientDestroyedWhileTheStoreAnswers()
{
    QFETCH(QString, call);
    QFETCH(QStringList, outboxAfter);
    ClientFixture f;
    f.signIn(QStringLiteral("tok"));
    // Only the client goes through HeldStore. The test reads f.store directly, so its own checks
    // are never held.
    auto held = std::make_shared<HeldStore>(f.store);
    auto client =
        std::make_unique<ApiClient>(ApiClientOptions{f.server.baseUrl(), f.tokens, held, std::chrono::seconds(5)});
    // Gives the offline read a cached row to fall back to, so it reaches the held readCache.
    test::waitFor(f.store->writeCache(QStringLiteral("/api/students"), Json{{"data", Json::array()}}));
    if (call == QLatin1String("replay")) {
        test::waitFor(f.store->enqueue(queuedRegistration(QStringLiteral("op-1"))));
        test::waitFor(f.store->enqueue(queuedRegistration(QStringLiteral("op-2"))));
        f.server.answer("/api/registrations", FakeReply::ok(Json{{"id", 90}}));
    } else if (call == QLatin1String("resolve")) {
        test::waitFor(f.store->enqueue(queuedRegistration(QStringLiteral("op-1"))));
        held->holdsOutboxReads = true;
    } else {
        // Offline, the read falls back to the cache and the change goes to the outbox, both
        // through held calls.
        f.server.goOffline();
    }

    // Shared with the coroutine, so its verdict can be read after the coroutine ends.
    auto outcome = std::make_shared<QString>();
    auto run = [](ApiClient &c, QString kind, std::shared_ptr<QString> told) -> QCoro::Task<> {
        try {
            if (kind == QLatin1String("replay")) {
                co_await c.sync().syncPending();
            } else if (kind == QLatin1String("resolve")) {
                OfflineConflict conflict;
                conflict.operationId = QStringLiteral("op-1");
                conflict.localPayload = Json{{"student_id", 4}, {"class_id", 2}};
                conflict.existing = Json{{"id", 5}};
                co_await c.sync().resolveRegistrationConflict(conflict, RegistrationConflictStrategy::keepServer);
            } else {
                ApiSendOptions options;
                options.queueOnFailure = true;
                const bool read = kind == QLatin1String("read");
                if (!read)
                    options.body = Json{{"amount", 1500}};
                co_await Access::send(c, read ? QStringLiteral("GET") : QStringLiteral("POST"),
                                      read ? QStringLiteral("/api/students") : QStringLiteral("/api/payments"),
                                      options);
            }
            *told = QStringLiteral("answered");
        } catch (const ClientClosedError &) {
            *told = QStringLiteral("closed");
        } catch (const std::exception &error) {
            *told = QString::fromUtf8(error.what());
        }
    }(*client, call, outcome);
    // Exactly one call is paused in the store when the client is destroyed. Opening the store
    // afterwards lets that call resume with the client gone.
    QTRY_COMPARE_WITH_TIMEOUT(held->waiting, 1, 5000);
    client.reset();
    held->open = true;
    // Unlike the detached calls, this task is kept and polled until it finishes.
    QTRY_VERIFY_WITH_TIMEOUT(run.isReady(), 5000);
    QCOMPARE(*outcome, QStringLiteral("closed"));

    QStringList kept;
    for (const OfflineMutation &entry : test::waitFor(f.store->readOutbox()))
        kept.append(entry.path == QLatin1String("/api/payments") ? QStringLiteral("payment") : entry.id);
    QCOMPARE(kept, outboxAfter);
    if (call == QLatin1String("replay"))
        QCOMPARE(f.server.countTo("/api/registrations"), 1);
    if (call == QLatin1String("resolve"))
        QCOMPARE(f.server.countTo("/api/registrations/5/resolve-conflict"), 0);
}

namespace {

// A keyring that takes its time to answer, as a real one does on a loaded desktop.
class SlowStorage : public MemoryProtectedStorage {
public:
    // Each read waits 200 ms before answering. Writes are not slowed.
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        co_await QCoro::sleepFor(std::chrono::milliseconds(200));
        std::optional<QString> value = co_await MemoryProtectedStorage::read(key);
        co_return value;
    }
};

} // namespace

void ApiPipelineTest::clientDestroyedWhileReadingItsSignIn_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("kept");
    QTest::newRow("read") << "GET" << false;
    QTest::newRow("change") << "POST" << true;
}

// The application closes before a call has even left: it resumes on nothing that is gone, sends
// nothing, and a change is kept in the outbox to go out at the next start.
void ApiPipelineTest::clientDestroyedWhileReadingItsSignIn()
{
    QFETCH(QString, method);
    QFETCH(bool, kept);
    ClientFixture f;
    auto slow = std::make_shared<SlowStorage>();
    auto tokens = std::make_shared<SecureTokenStore>(slow);
    // Tokens are saved through the slow storage itself, so the client's first token read takes 200
    // ms.
    test::waitFor(tokens->saveTokens(QStringLiteral("tok"), QStringLiteral("ref")));
    auto client =
        std::make_unique<ApiClient>(ApiClientOptions{f.server.baseUrl(), tokens, f.store, std::chrono::seconds(5)});
    f.server.answer("/api/payments", FakeReply::ok(Json::object()));

    ApiSendOptions options;
    if (method == QLatin1String("POST"))
        options.body = Json{{"amount", 1500}};
    options.queueOnFailure = true;
    quillmar::startDetached([](ApiClient &c, QString m, ApiSendOptions o) -> QCoro::Task<> {
        const Json answer = co_await Access::send(c, m, QStringLiteral("/api/payments"), o);
        Q_UNUSED(answer);
    }(*client, method, options));
    // 50 ms falls inside the 200 ms token read, so the client goes before the request can be
    // built.
    QTest::qWait(50);
    client.reset();

    QTest::qWait(600);
    // Nothing is sent, even though the token read completes after the reset.
    QCOMPARE(f.server.countTo("/api/payments"), 0);
    const QList<OfflineMutation> outbox = test::waitFor(f.store->readOutbox());
    QCOMPARE(outbox.size(), kept ? 1 : 0);
    if (kept) {
        QCOMPARE(outbox.first().body, (Json{{"amount", 1500}}));
        // The kept change already has its key, although it never went out.
        QVERIFY(!outbox.first().idempotencyKey.value_or(QString()).isEmpty());
    }
}

// Runs the slots with a non-GUI application object, so the timers and coroutines have an event
// loop.
QTEST_GUILESS_MAIN(ApiPipelineTest)
#include "test_api_pipeline.moc"
