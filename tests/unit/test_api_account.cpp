// Sign-in and sign-out, the account, the active establishment, the web hand-off, the device
// registration and the dashboard, against a loopback server.
#include "services/account_api.h"
#include "services/api_exception.h"
#include "support/api_failure.h"
#include "support/client_fixture.h"

#include <QtTest/QtTest>

#include <stdexcept>

// Registers Json and the two optional types with Qt's meta-type system, so QTest data columns and
// QFETCH can carry them.
Q_DECLARE_METATYPE(Json)
Q_DECLARE_METATYPE(std::optional<qint64>)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Blocks until a token-store read finishes and returns its result. The tests use it to inspect
// what the client saved.
std::optional<QString> stored(QCoro::Task<std::optional<QString>> task)
{
    return test::waitFor(std::move(task));
}

// Returns the installation id the client stored, or an empty string when there is none. The id is
// created by the client, so tests read it back afterwards to build the exact request body they
// expect.
QString installation(ClientFixture &f)
{
    return stored(f.tokens->readInstallationId()).value_or(QString());
}

// Builds the smallest establishment object the sign-in answers need: an id and a name.
Json establishment(qint64 id, const char *name)
{
    return Json{{"id", id}, {"name", name}};
}

// A sign-in answer: tokens, and a user whose current establishment is `current` (none when 0)
// among the establishments `listed`.
Json signInData(qint64 current, const QList<qint64> &listed, bool withRefresh = true)
{
    // The list starts as an explicit array, so an empty `listed` still yields [] rather than a
    // null member.
    Json list = Json::array();
    for (const qint64 id : listed)
        list.push_back(establishment(id, "École"));
    // The user id 7 and the identifier are fixed here; signInStoresTokensAndReturnsUser checks
    // both on the returned user.
    Json user{{"id", 7}, {"identifier", "ana@ecole.test"}, {"roles", {"ROLE_ADMIN"}}, {"establishments", list}};
    // A zero `current` leaves out the "establishment" member entirely, which models a user with no
    // current establishment.
    if (current)
        user["establishment"] = establishment(current, "École");
    Json data{{"access_token", "acc-new"}};
    // Passing false drops refresh_token, so incompleteSignInStoresNothing can send an answer that
    // lacks it.
    if (withRefresh)
        data["refresh_token"] = "ref-new";
    data["user"] = user;
    return data;
}

Json dashboardData()
{
    // The dashboard answer holds metrics, an unread count and the establishment's currency.
    // meAndDashboardMapAndServeFromCache expects students 420, unread 3 and currency XOF from it.
    return Json{{"metrics", {{"students", 420}, {"monthly_payments", 1500.5}}},
                {"unread_notifications", 3},
                {"establishment", {{"name", "Lycée Sud"}, {"currency", "XOF"}}}};
}

} // namespace

// Each private slot is one test. A slot with a matching _data slot runs once per row that the
// _data slot adds.
class ApiAccountTest : public QObject {
    Q_OBJECT

private slots:
    void signInRequests_data();
    void signInRequests();
    void signInStoresTokensAndReturnsUser();
    void incompleteSignInStoresNothing_data();
    void incompleteSignInStoresNothing();
    void signInWithoutUserObjectFails();
    void signInFailures();
    void defaultEstablishment_data();
    void defaultEstablishment();
    void meAndDashboardMapAndServeFromCache();
    void meWithoutUserGivesEmptyUser();
    void hasSession_data();
    void hasSession();
    void logoutSendsRefreshTokenAndWipes();
    void logoutFailuresWipeFirst_data();
    void logoutFailuresWipeFirst();
    void logoutUnauthorizedIsNotRetried();
    void selectEstablishment();
    void selectEstablishmentFailureKeepsTheId();
    void webHandoff_data();
    void webHandoff();
    void webHandoffThatIsNoUriIsAFormatError();
    void registerDevice_data();
    void registerDevice();
    void unregisterDeviceEncodesTheId_data();
    void unregisterDeviceEncodesTheId();
    void unregisterDeviceOfflineIsNeverQueued();
};

// There are two rows, e-mail/password sign-in and access-code sign-in. bodyBefore stops just
// before the device id, because that id is generated per installation; the test appends the stored
// id and the closing quote and brace.
void ApiAccountTest::signInRequests_data()
{
    QTest::addColumn<bool>("withCode");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("bodyBefore"); // the body up to the device id
    // The expected body has the e-mail without the spaces and newline it was typed with, while the
    // password keeps its leading and trailing spaces.
    QTest::newRow("e-mail trimmed, password as typed")
        << false << "/api/auth/login"
        << R"({"email":"ana@ecole.test","password":"  s3 cret ","device_id":")";
    QTest::newRow("access code trimmed") << true << "/api/auth/code"
                                         << R"({"code":"AB-12","device_id":")";
}

void ApiAccountTest::signInRequests()
{
    QFETCH(bool, withCode);
    QFETCH(QString, path);
    QFETCH(QString, bodyBefore);

    ClientFixture f;
    // An establishment id is stored first. The later check that no establishment header is sent
    // then proves that sign-in leaves it out even when one is available.
    test::waitFor(f.tokens->saveActiveEstablishmentId(5)); // never sent by a sign-in
    f.server.answer(path, FakeReply::ok(signInData(5, {5})));
    // The inputs carry surrounding tabs, spaces and newlines, so the expected bodies show which
    // fields are trimmed: e-mail and code are trimmed, the password is not.
    if (withCode)
        test::waitFor(f.client->account().loginWithCode(QStringLiteral("\tAB-12 ")));
    else
        test::waitFor(f.client->account().login(QStringLiteral("  ana@ecole.test \n"), QStringLiteral("  s3 cret ")));

    QCOMPARE(f.server.requests().size(), 1);
    const RecordedRequest request = f.server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, path);
    // The installation id must exist after sign-in, be 48 characters long and appear in the body.
    // So sign-in both creates the id and sends it as device_id.
    const QString id = installation(f);
    QCOMPARE(id.size(), 48);
    QCOMPARE(QString::fromUtf8(request.body), bodyBefore + id + QStringLiteral("\"}"));
    // A sign-in request carries no bearer token, no establishment header and no idempotency key.
    QVERIFY(!request.hasHeader("Authorization"));
    QVERIFY(!request.hasHeader("X-Quillmar-Establishment"));
    QVERIFY(!request.hasHeader("Idempotency-Key"));
}

void ApiAccountTest::signInStoresTokensAndReturnsUser()
{
    ClientFixture f;
    // The current establishment is 9 and two are listed (9 and 4), so the returned user must carry
    // both.
    f.server.answer("/api/auth/login", FakeReply::ok(signInData(9, {9, 4})));
    const ApiUser user =
        test::waitFor(f.client->account().login(QStringLiteral("ana@ecole.test"), QStringLiteral("pw")));
    QCOMPARE(user.id, 7);
    QCOMPARE(user.identifier, QStringLiteral("ana@ecole.test"));
    QCOMPARE(user.establishments.size(), 2);
    // Both tokens from the answer are persisted as given, after which hasSession reports a
    // session.
    QCOMPARE(stored(f.tokens->readAccessToken()), std::optional<QString>(QStringLiteral("acc-new")));
    QCOMPARE(stored(f.tokens->readRefreshToken()), std::optional<QString>(QStringLiteral("ref-new")));
    QVERIFY(test::waitFor(f.client->account().hasSession()));
}

// Three faulty sign-in answers: the refresh token missing, the access token missing, and a refresh
// token that is present but empty. Each must be rejected as incomplete.
void ApiAccountTest::incompleteSignInStoresNothing_data()
{
    QTest::addColumn<Json>("data");
    Json noRefresh = signInData(9, {9}, false);
    Json noAccess = signInData(9, {9});
    noAccess.erase("access_token");
    Json emptyRefresh = signInData(9, {9});
    emptyRefresh["refresh_token"] = "";
    QTest::newRow("no refresh token") << noRefresh;
    QTest::newRow("no access token") << noAccess;
    QTest::newRow("empty refresh token") << emptyRefresh;
}

void ApiAccountTest::incompleteSignInStoresNothing()
{
    QFETCH(Json, data);
    ClientFixture f;
    // An earlier session (old-acc, old-ref, establishment 3) is set up so the test can show that a
    // rejected answer overwrites none of it.
    f.signIn(QStringLiteral("old-acc"), QStringLiteral("old-ref"), 3);
    f.server.answer("/api/auth/code", FakeReply::ok(data));
    const auto error = apiFailureOf(f.client->account().loginWithCode(QStringLiteral("X1")));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("invalid_response"));
    QCOMPARE(error->message(), QStringLiteral("Réponse de connexion incomplète."));
    // All three stored values are unchanged, so the answer is checked before any token or
    // establishment is written.
    QCOMPARE(stored(f.tokens->readAccessToken()), std::optional<QString>(QStringLiteral("old-acc")));
    QCOMPARE(stored(f.tokens->readRefreshToken()), std::optional<QString>(QStringLiteral("old-ref")));
    QCOMPARE(test::waitFor(f.tokens->readActiveEstablishmentId()), std::optional<qint64>(3));
}

void ApiAccountTest::signInWithoutUserObjectFails()
{
    ClientFixture f;
    Json data = signInData(9, {9});
    // Replacing the user object with a string leaves the tokens valid but the user unusable. This
    // must still fail with invalid_response and leave no active establishment stored.
    data["user"] = "ana";
    f.server.answer("/api/auth/login", FakeReply::ok(data));
    const auto error = apiFailureOf(f.client->account().login(QStringLiteral("a"), QStringLiteral("b")));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("invalid_response"));
    QVERIFY(!test::waitFor(f.tokens->readActiveEstablishmentId()));
}

void ApiAccountTest::signInFailures()
{
    ClientFixture f;
    // failNext answers the next login with 401 and an error body. The caller gets the body's code
    // and message unchanged.
    f.server.failNext("/api/auth/login", 401,
                      Json{{"error", {{"code", "invalid_credentials"}, {"message", "Identifiants invalides."}}}});
    auto error = apiFailureOf(f.client->account().login(QStringLiteral("a"), QStringLiteral("b")));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("invalid_credentials"));
    QCOMPARE(error->message(), QStringLiteral("Identifiants invalides."));
    // A 401 on sign-in must not trigger a token refresh.
    QCOMPARE(f.server.countTo("/api/auth/refresh"), 0);

    // Offline, a sign-in fails with network_error and is not put in the outbox of queued changes.
    f.server.goOffline();
    error = apiFailureOf(f.client->account().loginWithCode(QStringLiteral("c")));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
    QVERIFY(test::waitFor(f.store->readOutbox()).isEmpty());
}

void ApiAccountTest::defaultEstablishment_data()
{
    QTest::addColumn<std::optional<qint64>>("before");
    QTest::addColumn<qint64>("current");
    QTest::addColumn<QList<qint64>>("listed");
    QTest::addColumn<std::optional<qint64>>("after");
    using Id = std::optional<qint64>;
    QTest::newRow("stored one still listed stays") << Id(4) << qint64(9) << QList<qint64>{9, 4} << Id(4);
    QTest::newRow("stored one no longer listed") << Id(2) << qint64(9) << QList<qint64>{9, 4} << Id(9);
    QTest::newRow("none stored takes current") << Id() << qint64(9) << QList<qint64>{9} << Id(9);
    QTest::newRow("none stored, no current") << Id() << qint64(0) << QList<qint64>{4} << Id();
    QTest::newRow("unlisted, no current: stays") << Id(2) << qint64(0) << QList<qint64>{4} << Id(2);
}

void ApiAccountTest::defaultEstablishment()
{
    QFETCH(std::optional<qint64>, before);
    QFETCH(qint64, current);
    QFETCH(QList<qint64>, listed);
    QFETCH(std::optional<qint64>, after);
    ClientFixture f;
    // An empty `before` leaves the store without any active establishment.
    if (before)
        test::waitFor(f.tokens->saveActiveEstablishmentId(*before));
    f.server.answer("/api/auth/login", FakeReply::ok(signInData(current, listed)));
    test::waitFor(f.client->account().login(QStringLiteral("a"), QStringLiteral("b")));
    QCOMPARE(test::waitFor(f.tokens->readActiveEstablishmentId()), after);
}

// The first me() and dashboard() calls go online and fill the cache. After goOffline the same
// calls must return equal values taken from that cache and raise lastResponseOffline.
void ApiAccountTest::meAndDashboardMapAndServeFromCache()
{
    ClientFixture f;
    f.signIn();
    f.server.answer("/api/me", FakeReply::ok(Json{{"user", {{"id", 11}, {"identifier", "kofi@ecole.test"}}}}));
    f.server.answer("/api/dashboard", FakeReply::ok(dashboardData()));

    const ApiUser user = test::waitFor(f.client->account().me());
    const DashboardData dashboard = test::waitFor(f.client->account().dashboard());
    QCOMPARE(user.id, 11);
    // metric() returns an optional double; 420 is the students value in dashboardData.
    QCOMPARE(dashboard.metric(QStringLiteral("students")), std::optional<double>(420));
    QCOMPARE(dashboard.unreadNotifications, 3);
    QCOMPARE(dashboard.currency, QStringLiteral("XOF"));
    QCOMPARE(f.server.requestsTo("/api/me").first().method, QByteArray("GET"));
    QCOMPARE(f.server.requestsTo("/api/dashboard").first().target, QStringLiteral("/api/dashboard"));
    // An answer from the server leaves the offline flag cleared.
    QVERIFY(!f.client->lastResponseOffline());

    f.server.goOffline();
    QCOMPARE(test::waitFor(f.client->account().me()), user);
    QVERIFY(f.client->lastResponseOffline());
    QCOMPARE(test::waitFor(f.client->account().dashboard()), dashboard);
    QVERIFY(f.client->lastResponseOffline());
}

void ApiAccountTest::meWithoutUserGivesEmptyUser()
{
    ClientFixture f;
    f.signIn();
    // An /api/me answer without a "user" member gives the same result as ApiUser::fromJson on an
    // empty object, not an error.
    f.server.answer("/api/me", FakeReply::ok(Json{{"profile", {{"id", 11}}}}));
    QCOMPARE(test::waitFor(f.client->account().me()), ApiUser::fromJson(Json::object()));

    // A second, fresh fixture has no cached dashboard, so an offline dashboard read has nothing to
    // fall back on and fails with network_error.
    ClientFixture offline;
    offline.signIn();
    offline.server.goOffline();
    const auto error = apiFailureOf(offline.client->account().dashboard());
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
}

void ApiAccountTest::hasSession_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");
    QTest::addColumn<bool>("expected");
    QTest::newRow("both") << "a"
                          << "r" << true;
    QTest::newRow("no refresh") << "a"
                                << "" << false;
    QTest::newRow("no access") << ""
                               << "r" << false;
    QTest::newRow("none") << ""
                          << "" << false;
}

void ApiAccountTest::hasSession()
{
    QFETCH(QString, access);
    QFETCH(QString, refresh);
    QFETCH(bool, expected);
    ClientFixture f;
    // The tokens are written straight into storage under the store's own keys, bypassing sign-in,
    // so hasSession is judged on stored state alone.
    if (!access.isEmpty())
        test::waitFor(f.storage->write(SecureTokenStore::kAccessTokenKey, access));
    if (!refresh.isEmpty())
        test::waitFor(f.storage->write(SecureTokenStore::kRefreshTokenKey, refresh));
    QCOMPARE(test::waitFor(f.client->account().hasSession()), expected);
    // hasSession decides locally and sends no request.
    QCOMPARE(f.server.requests().size(), 0);
}

namespace {

// Leaves a cached answer, a queued change and a conflict in the local store.
void fillLocalStore(ClientFixture &f)
{
    // This cached /api/me entry is one of the things verifyWiped expects sign-out to remove.
    test::waitFor(f.store->writeCache(QStringLiteral("/api/me"), Json{{"data", Json::object()}}));
    OfflineMutation mutation;
    mutation.id = QStringLiteral("op-1");
    mutation.method = QStringLiteral("POST");
    mutation.path = QStringLiteral("/api/notes");
    mutation.body = Json{{"student_id", 3}};
    mutation.createdAt = QDateTime::currentDateTime();
    mutation.status = QStringLiteral("pending");
    mutation.entityKey = QStringLiteral("post:/api/notes:3");
    // The pending mutation lands in the outbox, which verifyWiped expects to find empty after
    // sign-out.
    test::waitFor(f.store->enqueue(mutation));
}

void verifyWiped(ClientFixture &f)
{
    // Tokens, active establishment, cache, outbox and conflicts must all be gone.
    QVERIFY(!stored(f.tokens->readAccessToken()));
    QVERIFY(!stored(f.tokens->readRefreshToken()));
    QVERIFY(!test::waitFor(f.tokens->readActiveEstablishmentId()));
    QVERIFY(!test::waitFor(f.store->readCache(QStringLiteral("/api/me"))));
    QVERIFY(test::waitFor(f.store->readOutbox()).isEmpty());
    QVERIFY(test::waitFor(f.store->readConflicts()).isEmpty());
    QVERIFY(stored(f.tokens->readInstallationId())); // the installation id survives sign-out
}

} // namespace

void ApiAccountTest::logoutSendsRefreshTokenAndWipes()
{
    ClientFixture f;
    // Signs in with access "acc", refresh "ref-9" and establishment 4. The request checks below
    // expect exactly these values.
    f.signIn(QStringLiteral("acc"), QStringLiteral("ref-9"), 4);
    // An installation id is saved so that verifyWiped can confirm it survives sign-out.
    test::waitFor(f.tokens->saveInstallationId(QStringLiteral("inst")));
    fillLocalStore(f);
    f.server.answer("/api/auth/logout", FakeReply::ok(Json::object()));
    test::waitFor(f.client->account().logout());
    const RecordedRequest request = f.server.requestsTo("/api/auth/logout").first();
    QCOMPARE(request.method, QByteArray("POST"));
    // The body carries only the refresh token, and Authorization uses the access token. Sign-out
    // sends no idempotency key.
    QCOMPARE(request.body, QByteArray(R"({"refresh_token":"ref-9"})"));
    QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer acc"));
    QVERIFY(!request.hasHeader("Idempotency-Key"));
    verifyWiped(f);
}

void ApiAccountTest::logoutFailuresWipeFirst_data()
{
    QTest::addColumn<QString>("access");
    QTest::addColumn<QString>("refresh");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QByteArray>("body"); // empty when nothing may be sent
    // Each row is a sign-out that fails, and the local wipe must happen anyway. Offline gives
    // network_error and sends nothing. No access token gives authentication_required before
    // anything is sent. A 500 passes on the body's server_down. Without a refresh token, the body
    // sent is an empty object.
    QTest::newRow("server unreachable") << "acc"
                                        << "ref" << true << 200 << "network_error" << QByteArray();
    QTest::newRow("no access token") << ""
                                     << "ref" << false << 200 << "authentication_required" << QByteArray();
    QTest::newRow("error answer") << "acc"
                                  << "ref" << false << 500 << "server_down" << QByteArray(R"({"refresh_token":"ref"})");
    QTest::newRow("no refresh token: empty object") << "acc"
                                                    << "" << false << 500 << "server_down" << QByteArray("{}");
}

void ApiAccountTest::logoutFailuresWipeFirst()
{
    QFETCH(QString, access);
    QFETCH(QString, refresh);
    QFETCH(bool, offline);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QByteArray, body);

    ClientFixture f;
    test::waitFor(f.tokens->saveInstallationId(QStringLiteral("inst")));
    if (!access.isEmpty())
        test::waitFor(f.storage->write(SecureTokenStore::kAccessTokenKey, access));
    if (!refresh.isEmpty())
        test::waitFor(f.storage->write(SecureTokenStore::kRefreshTokenKey, refresh));
    test::waitFor(f.tokens->saveActiveEstablishmentId(4));
    fillLocalStore(f);
    // Every row installs the same error answer. In the first two rows, where status is 200, no
    // request is ever made, so the answer is not reached.
    f.server.answer("/api/auth/logout",
                    FakeReply::json(status, Json{{"error", {{"code", "server_down"}, {"message", "Panne."}}}}));
    if (offline)
        f.server.goOffline();

    const auto error = apiFailureOf(f.client->account().logout());
    QVERIFY(error);
    QCOMPARE(error->code(), code);
    // The wipe is checked whatever the error code, so local data is cleared even when the server
    // call fails or never happens.
    verifyWiped(f);
    if (body.isEmpty())
        QCOMPARE(f.server.countTo("/api/auth/logout"), 0);
    else
        QCOMPARE(f.server.requestsTo("/api/auth/logout").first().body, body);
}

void ApiAccountTest::logoutUnauthorizedIsNotRetried()
{
    ClientFixture f;
    f.signIn();
    // A refresh that would succeed is prepared. Still, no refresh is sent, logout goes out once,
    // token_expired reaches the caller and the session is gone.
    f.server.answer("/api/auth/logout", FakeReply::json(401, Json{{"error", {{"code", "token_expired"}}}}));
    f.server.answer("/api/auth/refresh", FakeReply::ok(Json{{"access_token", "a2"}, {"refresh_token", "r2"}}));
    const auto error = apiFailureOf(f.client->account().logout());
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("token_expired"));
    QCOMPARE(f.server.countTo("/api/auth/refresh"), 0);
    QCOMPARE(f.server.countTo("/api/auth/logout"), 1);
    QVERIFY(!test::waitFor(f.client->account().hasSession()));
}

void ApiAccountTest::selectEstablishment()
{
    ClientFixture f;
    // The session starts with establishment 4 active.
    f.signIn(QStringLiteral("acc"), QStringLiteral("ref"), 4);
    f.server.answer("/api/establishments/12/select", FakeReply::ok(Json::object()));
    f.server.answer("/api/me", FakeReply::ok(Json{{"user", {{"id", 1}}}}));
    ApiEstablishment target;
    target.id = 12;
    test::waitFor(f.client->account().selectEstablishment(target));
    const RecordedRequest request = f.server.requestsTo("/api/establishments/12/select").first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, QByteArray("{}"));
    // The select request still carries the old establishment 4 in its header, and it has an
    // idempotency key and an empty-object body. Once it succeeds, 12 is stored and the next
    // /api/me request carries 12.
    QCOMPARE(request.header("X-Quillmar-Establishment"), std::optional<QByteArray>("4"));
    QVERIFY(request.hasHeader("Idempotency-Key"));
    QCOMPARE(test::waitFor(f.tokens->readActiveEstablishmentId()), std::optional<qint64>(12));

    test::waitFor(f.client->account().me());
    QCOMPARE(f.server.requestsTo("/api/me").first().header("X-Quillmar-Establishment"),
             std::optional<QByteArray>("12"));
}

void ApiAccountTest::selectEstablishmentFailureKeepsTheId()
{
    ClientFixture f;
    f.signIn(QStringLiteral("acc"), QStringLiteral("ref"), 4);
    // A 403 on select passes on its code and leaves the stored id at 4.
    f.server.answer("/api/establishments/12/select", FakeReply::json(403, Json{{"error", {{"code", "forbidden"}}}}));
    ApiEstablishment target;
    target.id = 12;
    auto error = apiFailureOf(f.client->account().selectEstablishment(target));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("forbidden"));
    QCOMPARE(test::waitFor(f.tokens->readActiveEstablishmentId()), std::optional<qint64>(4));

    // Offline, select fails with network_error, keeps 4 and is not queued.
    f.server.goOffline();
    error = apiFailureOf(f.client->account().selectEstablishment(target));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
    QCOMPARE(test::waitFor(f.tokens->readActiveEstablishmentId()), std::optional<qint64>(4));
    QVERIFY(test::waitFor(f.store->readOutbox()).isEmpty());
}

void ApiAccountTest::webHandoff_data()
{
    QTest::addColumn<Json>("data");
    QTest::addColumn<QString>("expected"); // empty when the hand-off is unavailable
    QTest::newRow("https") << Json{{"url", "https://portail.ecole.test/handoff?t=a%20b"}}
                           << "https://portail.ecole.test/handoff?t=a%20b";
    QTest::newRow("http, upper-case scheme")
        << Json{{"url", "HTTP://portail.ecole.test/h"}} << "http://portail.ecole.test/h";
    QTest::newRow("missing") << Json::object() << "";
    QTest::newRow("null") << Json{{"url", nullptr}} << "";
    QTest::newRow("empty") << Json{{"url", ""}} << "";
    QTest::newRow("not a text") << Json{{"url", 5}} << "";
    QTest::newRow("script") << Json{{"url", "javascript:alert(1)"}} << "";
    QTest::newRow("file") << Json{{"url", "file:///etc/passwd"}} << "";
    QTest::newRow("custom scheme") << Json{{"url", "ms-settings:privacy"}} << "";
    QTest::newRow("relative") << Json{{"url", "/portal"}} << "";
}

void ApiAccountTest::webHandoff()
{
    QFETCH(Json, data);
    QFETCH(QString, expected);
    ClientFixture f;
    f.signIn();
    f.server.answer("/api/auth/web-handoff", FakeReply::ok(data));
    if (expected.isEmpty()) {
        // The client builds this error itself, not from an HTTP status, so it has no status code
        // and an empty details object.
        const auto error = apiFailureOf(f.client->account().webHandoffUrl());
        QVERIFY(error);
        QCOMPARE(error->code(), QStringLiteral("web_handoff_unavailable"));
        QCOMPARE(error->message(), QStringLiteral("Lien de connexion web indisponible."));
        QVERIFY(!error->statusCode());
        QCOMPARE(error->details(), Json::object());
    } else {
        QCOMPARE(test::waitFor(f.client->account().webHandoffUrl()).toString(QUrl::FullyEncoded), expected);
    }
    // Either way, the hand-off is a POST with an empty-object body and no idempotency key.
    const RecordedRequest request = f.server.requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.body, QByteArray("{}"));
    QVERIFY(!request.hasHeader("Idempotency-Key"));
}

void ApiAccountTest::webHandoffThatIsNoUriIsAFormatError()
{
    ClientFixture f;
    f.signIn();
    // An unclosed bracket in the host makes the text unparsable as a URI.
    f.server.answer("/api/auth/web-handoff", FakeReply::ok(Json{{"url", "http://[::1/x"}}));
    bool formatError = false;
    // Such an address must surface as std::invalid_argument, not as an ApiException, so code that
    // handles API failures does not treat it as one.
    try {
        test::waitFor(f.client->account().webHandoffUrl());
    } catch (const ApiException &) {
        QFAIL("a malformed address is no expected failure");
    } catch (const std::invalid_argument &) {
        formatError = true;
    }
    QVERIFY(formatError);
}

void ApiAccountTest::registerDevice_data()
{
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<QString>("middle");
    QTest::newRow("with push token") << std::optional<QString>(QStringLiteral(" tok:1 "))
                                     << R"(","platform":"android","push_token":" tok:1 ","app_version":"1.0.0"})";
    QTest::newRow("without push token: no member")
        << std::optional<QString>() << R"(","platform":"android","app_version":"1.0.0"})";
}

void ApiAccountTest::registerDevice()
{
    QFETCH(std::optional<QString>, token);
    QFETCH(QString, middle);
    ClientFixture f;
    f.signIn();
    f.server.answer("/api/devices", FakeReply::ok(Json{{"id", 1}}));
    test::waitFor(f.client->account().registerDevice(QStringLiteral("android"), token));
    const RecordedRequest request = f.server.requestsTo("/api/devices").first();
    QCOMPARE(request.method, QByteArray("POST"));
    // The installation id is read after the call, so the expected body uses whatever id the client
    // created.
    QCOMPARE(QString::fromUtf8(request.body), QStringLiteral("{\"installation_id\":\"") + installation(f) + middle);
    QVERIFY(request.hasHeader("Idempotency-Key"));

    // Offline, registration fails with network_error and is not queued.
    f.server.goOffline();
    const auto error = apiFailureOf(f.client->account().registerDevice(QStringLiteral("android"), token));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
    QVERIFY(test::waitFor(f.store->readOutbox()).isEmpty());
}

void ApiAccountTest::unregisterDeviceEncodesTheId_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("path");
    const QString hex = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef");
    QTest::newRow("48 hex digits unchanged") << hex << QStringLiteral("/api/devices/") + hex;
    QTest::newRow("one path segment") << "a b/c?d#é"
                                      << "/api/devices/a%20b%2Fc%3Fd%23%C3%A9";
}

void ApiAccountTest::unregisterDeviceEncodesTheId()
{
    QFETCH(QString, id);
    QFETCH(QString, path);
    ClientFixture f;
    f.signIn();
    test::waitFor(f.tokens->saveInstallationId(id));
    // The route matches only a DELETE at the encoded path, so one recorded request with that
    // target proves the encoding.
    f.server.route("DELETE", path, [](const RecordedRequest &) { return FakeReply::empty(); });
    test::waitFor(f.client->account().unregisterDevice());
    QCOMPARE(f.server.requests().size(), 1);
    const RecordedRequest request = f.server.requests().first();
    QCOMPARE(request.method, QByteArray("DELETE"));
    QCOMPARE(request.target, path);
    QVERIFY(request.hasHeader("Idempotency-Key"));
}

// An offline unregister fails with network_error and leaves the outbox empty.
void ApiAccountTest::unregisterDeviceOfflineIsNeverQueued()
{
    ClientFixture f;
    f.signIn();
    f.server.goOffline();
    const auto error = apiFailureOf(f.client->account().unregisterDevice());
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("network_error"));
    QVERIFY(test::waitFor(f.store->readOutbox()).isEmpty());
}

QTEST_GUILESS_MAIN(ApiAccountTest)
#include "test_api_account.moc"
