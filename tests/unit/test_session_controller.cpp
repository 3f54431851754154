// The session's observable state over a real client and a loopback server: restore, sign-in,
// replay, establishment switch and sign-out, and what each tells its listeners.
#include "controllers/session_controller.h"
#include "controllers/session_lifecycle.h"
#include "services/account_api.h"
#include "services/api_pipeline.h"
#include "services/detached_task.h"
#include "services/offline_store.h"
#include "services/protected_storage.h"
#include "services/push_notification_service.h"
#include "services/sync_api.h"
#include "support/api_failure.h"
#include "support/client_fixture.h"
#include "support/fake_local_notification_service.h"
#include "support/fake_push_messaging_client.h"
#include "support/test_waits.h"

#include <QtCore/QUrl>
#include <QtTest/QtTest>

#include <chrono>
#include <memory>

namespace {

// Profile JSON whose active establishment is the given id (5 by default). The list of
// establishments always holds 5 and 6, so tests pass 6 to stand for the profile read back after a
// switch.
Json userData(qint64 id, qint64 establishment = 5)
{
    return Json{{"id", id},
                {"identifier", "ana@ecole.test"},
                {"first_name", "Ana"},
                {"roles", {"ROLE_ADMIN"}},
                {"establishment", {{"id", establishment}, {"name", "École"}}},
                {"establishments", {{{"id", 5}, {"name", "École"}}, {{"id", 6}, {"name", "Annexe"}}}}};
}

// The login answer always hands out access token "acc-new" and refresh token "ref-new";
// logoutWaitsForARunningReplay checks the replay's bearer against "acc-new".
Json signInData(qint64 userId)
{
    return Json{{"access_token", "acc-new"}, {"refresh_token", "ref-new"}, {"user", userData(userId)}};
}

// unread_notifications is always 3, while the students metric defaults to 420. Tests tell a server
// dashboard (420 or a chosen count) from the copy kept by keepSignInDocuments (41).
Json dashboardData(int students = 420)
{
    return Json{{"metrics", {{"students", students}}}, {"unread_notifications", 3}};
}

// One controller over a fresh client and server, with a push service that is never available.
struct Session {
    // Installs default answers for every path a sign-in, a dashboard load, a device registration
    // and a sign-out touch; tests override them per path. Each changed notice appends busy() and
    // syncing() at that moment, so the lists show the flags at every notice and their length
    // counts the notices.
    explicit Session(std::chrono::milliseconds timeout = std::chrono::seconds(5)) : f(timeout)
    {
        f.server.answer("/api/auth/login", FakeReply::ok(signInData(7)));
        f.server.answer("/api/me", FakeReply::ok(Json{{"user", userData(7)}}));
        f.server.answer("/api/dashboard", FakeReply::ok(dashboardData()));
        f.server.answer("/api/devices", FakeReply::ok(Json::object()));
        f.server.answer("/api/auth/logout", FakeReply::ok(Json::object()));
        QObject::connect(&controller, &SessionController::changed, [this] {
            busyAtNotice.append(controller.busy());
            syncingAtNotice.append(controller.syncing());
        });
    }

    // Uses fixed credentials and returns login's result; the server's answer decides who signs in.
    bool signIn() { return test::waitFor(controller.login(QStringLiteral("ana@ecole.test"), QStringLiteral("pw"))); }
    // Reads through the client's account API, not the controller, so it reports what is stored
    // rather than what is shown.
    bool hasTokens() { return test::waitFor(f.client->account().hasSession()); }
    int notices() const { return static_cast<int>(busyAtNotice.size()); }

    // Declared first: members are built in declaration order, and controller below takes
    // *f.client, so the fixture must exist before it.
    ClientFixture f;
    PushNotificationService push{PushPlatform::Linux, std::nullopt, std::make_shared<FakePushMessagingClient>(),
                                 std::make_shared<FakeLocalNotificationService>()};
    // Takes the address of push, so push must be declared, and therefore built, before the
    // controller.
    SessionController controller{*f.client, &push};
    QList<bool> busyAtNotice;
    QList<bool> syncingAtNotice;
};

// The idempotency key equals the id, so tests can find the entry on the wire by its
// Idempotency-Key header (for example "op-1").
OfflineMutation queuedChange(const QString &path, const QString &id = QStringLiteral("op-1"))
{
    OfflineMutation mutation;
    mutation.id = id;
    mutation.method = QStringLiteral("POST");
    mutation.path = path;
    mutation.body = Json{{"name", "Kofi"}};
    mutation.createdAt = QDateTime::currentDateTime();
    mutation.idempotencyKey = id;
    return mutation;
}

// What a start finds when an earlier sign-in of user 7 left its profile and dashboard behind.
void keepSignInDocuments(ClientFixture &f)
{
    // Stored in the same data/meta envelope as a cached answer. The dashboard copy counts 41
    // students, so a test can tell it from a fresh 420.
    test::waitFor(f.store->writeCache(QStringLiteral("/api/me"),
                                      Json{{"data", {{"user", userData(7)}}}, {"meta", Json::object()}}));
    test::waitFor(f.store->writeCache(QStringLiteral("/api/dashboard"),
                                      Json{{"data", dashboardData(41)}, {"meta", Json::object()}}));
}

// Answers `path` as the server does for a token it accepts and refuses the others.
void acceptOnlyToken(FakeServer &server, const QByteArray &method, const QString &path, const QByteArray &token,
                     const Json &data)
{
    // Compares the Authorization header exactly with "Bearer " plus the token. A missing header or
    // any other token gets the 401 token_expired body.
    server.route(method, path, [token, data](const RecordedRequest &request) {
        if (request.header("Authorization") == std::optional<QByteArray>("Bearer " + token))
            return FakeReply::ok(data);
        return FakeReply::json(401, Json{{"error", {{"code", "token_expired"}, {"message", "Jeton expiré."}}}});
    });
}

} // namespace

class SessionControllerTest : public QObject {
    Q_OBJECT

private slots:
    void restoreWithoutTokensSendsNothing();
    void restore_data();
    void restore();
    void offlineStateEndsWithTheFirstSuccess();
    void offlineStartAfterSignIn();
    void signInNotifiesAtStartAndEnd();
    void failedSignInSetsMessageClearedByNextAttempt();
    void anotherAccountKeepsItsHandsOff();
    void refusedRunSendsNothingUnderTheNextSignIn();
    void switchWaitsForTheReplayAndEntriesKeepTheirSchool();
    void finalAnswerEndsTheWait();
    void guardedOperationsSkipSilently();
    void selectEstablishmentReloads();
    void switchReplaysFirstAndEmptiesOnlyTheCache();
    void switchTakenButNotReadBackShowsTheChosenSchool_data();
    void switchTakenButNotReadBackShowsTheChosenSchool();
    void syncMessages_data();
    void syncMessages();
    void syncOfflineChangesNotifies();
    void pushMessageRefreshesOnlyWhenSignedIn();
    void logoutClearsEverything_data();
    void logoutClearsEverything();
    void logoutWaitsForARunningReplay();
    void signOutDuringAHeldReplaySendsNothingAfterTheWipe();
    void refusedRefreshEndsTheSessionAndKeepsTheQueue_data();
    void refusedRefreshEndsTheSessionAndKeepsTheQueue();
    void signOutDeletesOnlyWhatItCounted();
    void signOutCompletesLocallyWhenTheWindowCloses();
    void workEndingAfterTheControllerIsGone_data();
    void workEndingAfterTheControllerIsGone();
};

// With no stored tokens, restore makes no request and leaves no user, yet still marks the
// controller initialized and emits changed exactly once.
void SessionControllerTest::restoreWithoutTokensSendsNothing()
{
    Session s;
    test::waitFor(s.controller.restore());
    QVERIFY(s.f.server.requests().isEmpty());
    QVERIFY(!s.controller.user());
    QVERIFY(s.controller.initialized());
    QCOMPARE(s.notices(), 1);
}

void SessionControllerTest::restore_data()
{
    QTest::addColumn<bool>("expired"); // the server refuses the stored access token everywhere
    QTest::addColumn<FakeReply>("me"); // the profile's answer otherwise
    QTest::addColumn<FakeReply>("refresh");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<bool>("kept"); // the profile and dashboard of an earlier sign-in are cached
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<bool>("tokensKept");
    QTest::addColumn<bool>("fresh");    // profile and dashboard came from the server
    QTest::addColumn<bool>("replayed"); // the queued change went out during the start

    // The error body used for the 500, 401 and 403 rows.
    const Json refused{{"error", {{"code", "invalid_token"}, {"message", "Non."}}}};
    const FakeReply profile = FakeReply::ok(Json{{"user", userData(7)}});
    const FakeReply renewed = FakeReply::ok(Json{{"access_token", "acc-2"}, {"refresh_token", "ref-2"}});
    // A 200 reply that is not JSON, standing for a page served in place of the API.
    const FakeReply html = FakeReply::raw(200, "<html>portail captif</html>", "text/html");
    // Columns in order: expired, me, refresh, reachable, kept, signedIn, offline, tokensKept,
    // fresh, replayed. This row has everything answer, so the profile and dashboard are fresh and
    // the queued change goes out.
    QTest::newRow("profile answered") << false << profile << renewed << true << true << true << false << true << true
                                      << true;
    // The server did not refuse anything: the start goes on from what this device kept.
    QTest::newRow("expired token, refresh 503") << true << profile << FakeReply::json(503, Json::object()) << true
                                                << true << true << true << true << false << false;
    QTest::newRow("expired token, refresh 502") << true << profile << FakeReply::json(502, Json::object()) << true
                                                << true << true << true << true << false << false;
    // A 200 refresh answer that cannot be parsed counts like a 5xx: not a refusal, so the tokens
    // stay and the start goes on offline.
    QTest::newRow("expired token, refresh unreadable")
        << true << profile << html << true << true << true << true << true << false << false;
    QTest::newRow("expired token, refresh 429") << true << profile << FakeReply::json(429, Json::object()) << true
                                                << true << true << true << true << false << false;
    // The profile failed but the server takes the change: it goes out at once, and that success
    // ends the offline state.
    QTest::newRow("profile 500") << false << FakeReply::json(500, refused) << renewed << true << true << true << false
                                 << true << false << true;
    QTest::newRow("profile unreadable") << false << html << renewed << true << true << true << false << true << false
                                        << true;
    // With the server offline, the start uses the kept copy, stays offline and leaves the change
    // queued.
    QTest::newRow("server unreachable") << false << profile << renewed << false << true << true << true << true << false
                                        << false;
    // Nothing was kept and the profile failed, so nobody is signed in; the tokens remain and no
    // replay happens.
    QTest::newRow("profile 500, nothing kept") << false << FakeReply::json(500, refused) << renewed << true << false
                                               << false << false << true << false << false;
    // Refusals end the sign-in; the queued change still waits for this account.
    QTest::newRow("refresh refused") << true << profile << FakeReply::json(401, refused) << true << true << false
                                     << false << false << false << false;
    // A 403 on the profile ends the session like a refused refresh: no user, no tokens.
    QTest::newRow("forbidden") << false << FakeReply::json(403, refused) << renewed << true << true << false << false
                               << false << false << false;
}

void SessionControllerTest::restore()
{
    QFETCH(bool, expired);
    QFETCH(FakeReply, me);
    QFETCH(FakeReply, refresh);
    QFETCH(bool, reachable);
    QFETCH(bool, kept);
    QFETCH(bool, signedIn);
    QFETCH(bool, offline);
    QFETCH(bool, tokensKept);
    QFETCH(bool, fresh);
    QFETCH(bool, replayed);

    Session s;
    // The fixture's sign-in stands for an earlier session, whose tokens restore then finds.
    s.f.signIn();
    if (kept)
        keepSignInDocuments(s.f);
    test::waitFor(s.f.store->enqueue(queuedChange(QStringLiteral("/api/students"))));
    FakeServer &server = s.f.server;
    // Drops the Session's default answers, so only the replies set for this row apply below.
    server.clearScenarios();
    server.answer("/api/auth/refresh", refresh);
    if (expired) {
        // Only a renewed token would do, and none comes.
        acceptOnlyToken(server, "GET", QStringLiteral("/api/me"), "acc-2", Json{{"user", userData(7)}});
        acceptOnlyToken(server, "GET", QStringLiteral("/api/dashboard"), "acc-2", dashboardData());
        acceptOnlyToken(server, "POST", QStringLiteral("/api/devices"), "acc-2", Json::object());
        acceptOnlyToken(server, "POST", QStringLiteral("/api/students"), "acc-2", Json{{"id", 1}});
    } else {
        server.answer("/api/me", me);
        server.answer("/api/dashboard", FakeReply::ok(dashboardData()));
        server.answer("/api/devices", FakeReply::ok(Json::object()));
        server.answer("/api/students", FakeReply::ok(Json{{"id", 1}}));
    }
    if (!reachable)
        server.goOffline();

    test::waitFor(s.controller.restore());
    QVERIFY(s.controller.initialized());
    QCOMPARE(s.controller.user().has_value(), signedIn);
    QCOMPARE(s.controller.dashboard().has_value(), signedIn);
    QCOMPARE(s.controller.offline(), offline);
    QCOMPARE(s.hasTokens(), tokensKept);
    // Fresh path: the server's profile and dashboard are shown, the device is registered once and
    // the one queued change has gone out.
    if (fresh) {
        QCOMPARE(s.controller.user()->id, 7);
        QCOMPARE(s.controller.dashboard()->unreadNotifications, 3);
        QCOMPARE(server.countTo("/api/devices"), 1);
        QCOMPARE(s.controller.syncMessage(),
                 std::optional<QString>(QStringLiteral("1 modification(s) synchronisee(s).")));
        QVERIFY(test::waitFor(s.f.store->readOutbox()).isEmpty());
        return;
    }
    // Kept-copy path: 41 students proves the dashboard came from the cache, not the server's 420.
    if (signedIn) {
        // From this device's own copy: the profile and the dashboard it kept.
        QCOMPARE(s.controller.user()->id, 7);
        QCOMPARE(s.controller.dashboard()->metric(QStringLiteral("students")), std::optional<double>(41));
    }
    const QList<OfflineMutation> outbox = test::waitFor(s.f.store->readOutbox());
    if (replayed) {
        QVERIFY(outbox.isEmpty());
        QCOMPARE(s.controller.pendingOperations(), 0);
        return;
    }
    // The change nobody received is still queued, under its key, for this account, and a user
    // signed in on this device's copy sees that it waits.
    QCOMPARE(outbox.size(), 1);
    QCOMPARE(outbox.first().idempotencyKey, std::optional<QString>(QStringLiteral("op-1")));
    // The entry stays in the outbox in every non-replayed row, but the controller only counts it
    // while a user is signed in; otherwise it reports 0.
    QCOMPARE(s.controller.pendingOperations(), signedIn ? 1 : 0);
}

// After a start on this device's copy, the first success of the server ends the offline state on
// screen, without waiting for the next refresh.
void SessionControllerTest::offlineStateEndsWithTheFirstSuccess()
{
    Session s;
    s.f.signIn();
    keepSignInDocuments(s.f);
    test::waitFor(s.f.store->enqueue(queuedChange(QStringLiteral("/api/students"))));
    FakeServer &server = s.f.server;
    server.clearScenarios();
    // Both paths fail, so the start runs on the kept copy and the one replay attempt at start
    // leaves the change queued.
    server.answer("/api/me", FakeReply::json(500, Json::object()));
    server.answer("/api/students", FakeReply::json(500, Json::object()));
    test::waitFor(s.controller.restore());
    QVERIFY(s.controller.user());
    QVERIFY(s.controller.offline());
    QCOMPARE(s.controller.pendingOperations(), 1);
    QCOMPARE(server.countTo("/api/students"), 1); // tried at start

    // The first answer that succeeds after the offline start.
    server.answer("/api/dashboard", FakeReply::ok(dashboardData()));
    // Connected before the call, so any syncStateChanged emitted during it is caught.
    QSignalSpy indicators(&s.controller, &SessionController::syncStateChanged);
    // The request goes through the client's account API, not the controller, yet the controller's
    // offline state still ends.
    test::waitFor(s.f.client->account().dashboard());
    QVERIFY(!s.controller.offline());
    QVERIFY(!indicators.isEmpty());
}

void SessionControllerTest::offlineStartAfterSignIn()
{
    Session first;
    QVERIFY(first.signIn());
    // The sign-in does not fetch /api/me; the login answer already carries the user.
    QCOMPARE(first.f.server.countTo("/api/me"), 0);
    first.f.server.goOffline();

    // A second controller on the same client and push service stands for a restart. With the
    // server offline, its restore has only what the first sign-in kept.
    SessionController next(*first.f.client, &first.push);
    test::waitFor(next.restore());
    QVERIFY(next.user());
    QCOMPARE(next.user()->id, 7);
    QCOMPARE(next.user()->firstName, std::optional<QString>(QStringLiteral("Ana")));
    QCOMPARE(next.user()->establishments.size(), 2);
    // The restored profile equals the one shown after sign-in, field for field.
    QCOMPARE(*next.user(), *first.controller.user());
    QVERIFY(next.dashboard());
    QCOMPARE(next.dashboard()->metric(QStringLiteral("students")), std::optional<double>(420));
    QVERIFY(next.offline());
    // Starting offline does not discard the stored tokens.
    QVERIFY(first.hasTokens());
}

void SessionControllerTest::signInNotifiesAtStartAndEnd()
{
    Session s;
    QVERIFY(s.signIn());
    // Exactly two notices: busy at the start of login, not busy at the end.
    QCOMPARE(s.busyAtNotice, (QList<bool>{true, false}));
    QCOMPARE(s.controller.user()->id, 7);
    QCOMPARE(s.controller.dashboard()->unreadNotifications, 3);
    QVERIFY(!s.controller.offline());
    QVERIFY(!s.controller.errorMessage());
    const auto devices = s.f.server.requestsTo("/api/devices");
    QCOMPARE(devices.size(), 1);
    QCOMPARE(devices.first().json()["platform"], Json("android"));
}

void SessionControllerTest::failedSignInSetsMessageClearedByNextAttempt()
{
    Session s;
    // Only the next login gets the 401; the later attempt gets the default answer.
    s.f.server.failNext("/api/auth/login", 401,
                        Json{{"error", {{"code", "invalid_credentials"}, {"message", "Identifiants invalides."}}}});
    QVERIFY(!s.signIn());
    QVERIFY(!s.controller.user());
    QVERIFY(!s.controller.dashboard());
    QVERIFY(!s.controller.busy());
    QCOMPARE(s.controller.errorMessage(), std::optional<QString>(QStringLiteral("Identifiants invalides.")));
    // One notice when the attempt starts and one when it fails.
    QCOMPARE(s.notices(), 2);

    // Starts as a non-empty sentinel so the check below tells "cleared at start" (nullopt) from
    // "never recorded".
    std::optional<QString> messageAtStart = QStringLiteral("unset");
    // Captures the error message at the busy notice of the next attempt; it must already be
    // cleared then, not only at the end.
    QObject::connect(&s.controller, &SessionController::changed, [&] {
        if (s.controller.busy())
            messageAtStart = s.controller.errorMessage();
    });
    QVERIFY(s.signIn());
    QCOMPARE(messageAtStart, std::nullopt);
    QVERIFY(!s.controller.errorMessage());
}

// A school computer shared by two staff: A queues a roll call offline, A's sign-in expires, B signs
// in, works and signs out, and A signs in again. A's change goes out once, with A's token and in
// A's school; B never sees, sends or deletes it, nor A's conflict.
void SessionControllerTest::anotherAccountKeepsItsHandsOff()
{
    Session s;
    FakeServer &server = s.f.server;
    // Tokens the fake server currently accepts; tests add and remove entries to expire or admit a
    // sign-in.
    QSet<QByteArray> accepted{"acc-a"};
    const auto guarded = [&accepted](const Json &data) {
        return [&accepted, data](const RecordedRequest &request) {
            const QByteArray bearer = request.header("Authorization").value_or(QByteArray());
            // mid(7) strips the "Bearer " prefix, leaving the bare token to look up.
            if (accepted.contains(bearer.mid(7)))
                return FakeReply::ok(data);
            return FakeReply::json(401, Json{{"error", {{"code", "token_expired"}, {"message", "Jeton expiré."}}}});
        };
    };
    // Changes the login answer to hand out the given access token and "ref-" plus that token, then
    // signs in.
    const auto signInAs = [&s](qint64 user, const char *token) {
        s.f.server.answer("/api/auth/login", FakeReply::ok(Json{{"access_token", token},
                                                                {"refresh_token", std::string("ref-") + token},
                                                                {"user", userData(user)}}));
        return s.signIn();
    };
    QVERIFY(signInAs(7, "acc-a"));
    server.clearScenarios();
    server.route("GET", "/api/dashboard", guarded(dashboardData()));
    server.route("POST", "/api/devices", guarded(Json::object()));
    server.route("POST", "/api/auth/logout", guarded(Json::object()));
    server.answer("/api/auth/refresh", FakeReply::json(401, Json{{"error", {{"message", "Refusé."}}}}));
    // Closing the connection makes the roll-call send fail without an answer, so the pipeline
    // queues it.
    server.answer("/api/attendance/bulk", FakeReply::close());

    ApiSendOptions rollCall;
    rollCall.body = Json{{"class_id", 3}, {"records", Json::array()}};
    const Json queued = test::waitFor(
        s.f.client->pipeline().send(QStringLiteral("POST"), QStringLiteral("/api/attendance/bulk"), rollCall));
    QVERIFY(MutationOutcome::of(queued).queued);
    // A journal entry tied to user 7's id "7", the conflict B must neither see nor delete.
    OfflineConflict conflict{QStringLiteral("op-a"), QStringLiteral("Conflit"),    Json{{"student_id", 3}},
                             Json{{"id", 4}},        QDateTime::currentDateTime(), QStringLiteral("7")};
    test::waitFor(s.f.store->recordConflict(conflict));
    server.clearScenarios();
    // Drops the queueing attempt's request, so the bearer list below shows only later sends.
    server.clearRequests(); // what the queueing attempt sent
    server.route("GET", "/api/dashboard", guarded(dashboardData()));
    server.route("POST", "/api/devices", guarded(Json::object()));
    server.route("POST", "/api/auth/logout", guarded(Json::object()));
    server.route("POST", "/api/attendance/bulk", guarded(Json::object()));
    server.answer("/api/auth/refresh", FakeReply::json(401, Json{{"error", {{"message", "Refusé."}}}}));

    // A's session expires: the replay meets a refused renewal.
    accepted.clear();
    test::waitFor(s.controller.refreshDashboard());
    QVERIFY(!s.controller.user());

    accepted.insert("acc-b");
    QVERIFY(signInAs(8, "acc-b"));
    // B sees none of A's queued change or conflict, and B's explicit sync sends nothing of A's.
    QCOMPARE(s.controller.pendingOperations(), 0);
    QCOMPARE(s.controller.conflictCount(), 0);
    QVERIFY(test::waitFor(s.f.client->sync().registrationConflicts()).isEmpty());
    test::waitFor(s.controller.synchronizeNow());
    QCOMPARE(s.controller.pendingOperations(), 0);
    test::waitFor(s.controller.logout());
    // B's sign-out leaves A's outbox entry and conflict in the store.
    QCOMPARE(test::waitFor(s.f.store->readOutbox()).size(), 1);
    QCOMPARE(test::waitFor(s.f.store->readConflicts()).size(), 1);

    accepted.insert("acc-a2");
    QVERIFY(signInAs(7, "acc-a2"));
    QList<QByteArray> bearers;
    for (const RecordedRequest &request : server.requestsTo("/api/attendance/bulk"))
        bearers.append(request.header("Authorization").value_or(QByteArray()));
    // Tried once under the expired sign-in, then sent under A's new one; never under B's.
    QCOMPARE(bearers, (QList<QByteArray>{"Bearer acc-a", "Bearer acc-a2"}));
    // Sent with school 5, A's active establishment when the roll call was queued.
    QCOMPARE(server.requestsTo("/api/attendance/bulk").last().header("X-Quillmar-Establishment"),
             std::optional<QByteArray>("5"));
    QVERIFY(test::waitFor(s.f.store->readOutbox()).isEmpty());
    // A's conflict is counted again once A is back.
    QCOMPARE(s.controller.conflictCount(), 1);
}

// A replay of A is on its way when A's renewal is refused and B signs in: the rest of A's run, and
// the retry of the request that comes back 401, never go out with B's token.
void SessionControllerTest::refusedRunSendsNothingUnderTheNextSignIn()
{
    Session s;
    FakeServer &server = s.f.server;
    server.answer("/api/auth/login",
                  FakeReply::ok(Json{{"access_token", "acc-a"}, {"refresh_token", "ref-a"}, {"user", userData(7)}}));
    QVERIFY(s.signIn());
    server.answer("/api/students", FakeReply::close());
    for (const char *name : {"Kofi", "Awa"}) {
        ApiSendOptions create;
        create.body = Json{{"name", name}};
        test::waitFor(s.f.client->pipeline().send(QStringLiteral("POST"), QStringLiteral("/api/students"), create));
    }
    QCOMPARE(test::waitFor(s.f.store->readOutbox()).size(), 2);
    server.clearScenarios();
    server.clearRequests(); // what the queueing attempts sent
    server.answer("/api/devices", FakeReply::ok(Json::object()));
    // Every other request of A's is refused, and the renewal is refused too.
    server.answer("/api/dashboard", FakeReply::json(401, Json::object()));
    server.answer("/api/auth/refresh", FakeReply::json(401, Json::object()));
    server.answer("/api/students", FakeReply::json(401, Json::object()));
    // The server keeps requests to this path unanswered until release.
    server.hold(QStringLiteral("/api/students"));

    auto replay = s.controller.syncOfflineChanges();
    // The first queued change has reached the server and waits there for its answer.
    QTRY_COMPARE_WITH_TIMEOUT(server.countTo("/api/students"), 1, test::kWaitMs);
    // Another request of A's meets the refusal while the first change waits for its answer.
    QVERIFY(apiFailureOf(s.f.client->account().dashboard()));
    // That refusal has ended A's session before B signs in.
    QVERIFY(!s.controller.user());
    server.answer("/api/auth/login",
                  FakeReply::ok(Json{{"access_token", "acc-b"}, {"refresh_token", "ref-b"}, {"user", userData(8)}}));
    server.answer("/api/dashboard", FakeReply::ok(dashboardData()));
    QVERIFY(s.signIn());
    // The held request now gets its 401; the run must neither retry it nor send the second change
    // under B's token.
    server.release(QStringLiteral("/api/students"));
    test::waitFor(std::move(replay));

    for (const RecordedRequest &request : server.requestsTo("/api/students"))
        QCOMPARE(request.header("Authorization"), std::optional<QByteArray>("Bearer acc-a"));
    // One request only: the second queued change was never sent.
    QCOMPARE(server.countTo("/api/students"), 1);
    const QList<OfflineMutation> kept = test::waitFor(s.f.store->readOutbox());
    QCOMPARE(kept.size(), 2);
    for (const OfflineMutation &entry : kept) {
        QCOMPARE(entry.accountId, std::optional<QString>(QStringLiteral("7")));
        // A run cut short by the refusal does not count an attempt against either entry.
        QCOMPARE(entry.attempts, 0);
    }
    // The entries belong to user 7, and user 8 is signed in, so the controller counts none of
    // them.
    QCOMPARE(s.controller.pendingOperations(), 0);
    QVERIFY(!s.controller.syncMessage());
}

// A switch asked for while a replay runs waits for it, and changes queued in one school go out
// with it after a switch, also those that waited out a backoff across it.
void SessionControllerTest::switchWaitsForTheReplayAndEntriesKeepTheirSchool()
{
    Session s;
    QVERIFY(s.signIn());
    FakeServer &server = s.f.server;
    server.answer("/api/students", FakeReply::close());
    ApiSendOptions create;
    create.body = Json{{"name", "Kofi"}};
    test::waitFor(s.f.client->pipeline().send(QStringLiteral("POST"), QStringLiteral("/api/students"), create));
    server.clearScenarios();
    server.answer("/api/devices", FakeReply::ok(Json::object()));
    // The profile read back after the switch names establishment 6 as active.
    server.answer("/api/me", FakeReply::ok(Json{{"user", userData(7, 6)}}));
    server.answer("/api/dashboard", FakeReply::ok(dashboardData()));
    server.answer("/api/establishments/6/select", FakeReply::ok(Json::object()));
    server.answer("/api/establishments/5/select", FakeReply::ok(Json::object()));
    server.answer("/api/notes/bulk", FakeReply::json(503, Json::object()));
    QStringList order;
    QObject::connect(&server, &FakeServer::requestReceived,
                     [&order](const RecordedRequest &request) { order.append(request.path); });

    // In backoff, made in school 5.
    ApiSendOptions grades;
    grades.body = Json{{"class_id", 3}};
    // Close for the first send so the grades are queued; the 503 that follows answers any later
    // retry.
    server.answer("/api/notes/bulk", FakeReply::close());
    test::waitFor(s.f.client->pipeline().send(QStringLiteral("POST"), QStringLiteral("/api/notes/bulk"), grades));
    server.answer("/api/notes/bulk", FakeReply::json(503, Json::object()));
    server.answer("/api/students", FakeReply::ok(Json{{"id", 1}}));
    server.clearRequests(); // what the queueing attempts sent
    order.clear();
    // Holds the queued student change, so the replay is still running when the switch is asked
    // for.
    server.hold(QStringLiteral("/api/students"));
    auto replay = s.controller.syncOfflineChanges();
    QTRY_COMPARE_WITH_TIMEOUT(server.countTo("/api/students"), 1, test::kWaitMs);
    ApiEstablishment annex;
    annex.id = 6;
    annex.name = QStringLiteral("Annexe");
    auto switching = s.controller.selectEstablishment(annex);
    // After 200 ms the switch has still sent nothing: it waits for the held replay.
    QTest::qWait(200);
    QCOMPARE(server.countTo("/api/establishments/6/select"), 0);
    server.release(QStringLiteral("/api/students"));
    test::waitFor(std::move(replay));
    test::waitFor(std::move(switching));
    QCOMPARE(server.countTo("/api/establishments/6/select"), 1);
    // The replayed change reached the server before the switch request.
    QVERIFY(order.indexOf(QStringLiteral("/api/students")) <
            order.indexOf(QStringLiteral("/api/establishments/6/select")));
    QCOMPARE(server.requestsTo("/api/students").first().header("X-Quillmar-Establishment"),
             std::optional<QByteArray>("5"));

    // The grades still wait out their backoff; the user's "Synchroniser" sends them now, in their
    // own school although school 6 is active.
    QCOMPARE(test::waitFor(s.f.tokens->readActiveEstablishmentId()), std::optional<qint64>(6));
    server.answer("/api/notes/bulk", FakeReply::ok(Json::object()));
    // syncOfflineChanges leaves the grades alone while their backoff runs; synchronizeNow sends
    // them at once.
    const int before = server.countTo("/api/notes/bulk");
    test::waitFor(s.controller.syncOfflineChanges());
    // Nothing was sent: the backoff still applies to this call.
    QCOMPARE(server.countTo("/api/notes/bulk"), before);
    test::waitFor(s.controller.synchronizeNow());
    QCOMPARE(server.countTo("/api/notes/bulk"), before + 1);
    QCOMPARE(server.requestsTo("/api/notes/bulk").last().header("X-Quillmar-Establishment"),
             std::optional<QByteArray>("5"));
    QCOMPARE(s.controller.pendingOperations(), 0);
}

// A 404 on replay is final: journalled with the server's message, nothing left waiting.
void SessionControllerTest::finalAnswerEndsTheWait()
{
    // Replays one change that the server answers with a final 404.
    Session s;
    QVERIFY(s.signIn());
    test::waitFor(s.f.store->enqueue(queuedChange(QStringLiteral("/api/sanctions"))));
    s.f.server.answer("/api/sanctions",
                      FakeReply::json(404,
                                      Json{{"error", {{"code", "not_found"}, {"message", "Élève introuvable."}}}}));
    test::waitFor(s.controller.syncOfflineChanges());
    QCOMPARE(s.controller.pendingOperations(), 0);
    QCOMPARE(s.controller.syncMessage(), std::optional<QString>(QStringLiteral("1 modification(s) a verifier.")));
    const QList<OfflineConflict> journal = test::waitFor(s.f.store->readConflicts());
    QCOMPARE(journal.size(), 1);
    QCOMPARE(journal[0].message, QStringLiteral("Élève introuvable."));
    // A second explicit sync does not send the journalled change again; the request count stays at
    // one.
    test::waitFor(s.controller.synchronizeNow());
    QCOMPARE(s.f.server.countTo("/api/sanctions"), 1);
}

void SessionControllerTest::guardedOperationsSkipSilently()
{
    Session s;
    // The delay keeps the sign-in busy while the other calls below are made.
    s.f.server.delay("/api/auth/login", 300);
    auto signingIn = s.controller.login(QStringLiteral("a"), QStringLiteral("b"));
    // One notice so far: the busy notice of the sign-in.
    QCOMPARE(s.notices(), 1);
    // Refreshing and switching while busy return without a request or a notice.
    test::waitFor(s.controller.refreshDashboard());
    ApiEstablishment other;
    other.id = 6;
    test::waitFor(s.controller.selectEstablishment(other));
    QCOMPARE(s.notices(), 1);
    QVERIFY(test::waitFor(std::move(signingIn)));
    // One dashboard request, made by the sign-in itself; the skipped refresh sent nothing.
    QCOMPARE(s.f.server.countTo("/api/dashboard"), 1);
    QCOMPARE(s.f.server.countTo("/api/establishments/6/select"), 0);

    // The current establishment again: nothing sent, nobody told.
    s.f.server.clearRequests();
    ApiEstablishment current;
    current.id = 5;
    test::waitFor(s.controller.selectEstablishment(current));
    QVERIFY(s.f.server.requests().isEmpty());
    // The second notice is the end of the sign-in; choosing the current establishment emits none.
    QCOMPARE(s.notices(), 2);
}

void SessionControllerTest::selectEstablishmentReloads()
{
    Session s;
    QVERIFY(s.signIn());
    s.f.server.answer("/api/establishments/6/select", FakeReply::ok(Json::object()));
    s.f.server.answer("/api/me", FakeReply::ok(Json{{"user", userData(7, 6)}}));
    s.f.server.answer("/api/dashboard", FakeReply::ok(dashboardData(12)));
    ApiEstablishment other;
    other.id = 6;
    test::waitFor(s.controller.selectEstablishment(other));
    // Skips the sign-in's two notices; the switch adds busy then not busy.
    QCOMPARE(s.busyAtNotice.mid(2), (QList<bool>{true, false}));
    QCOMPARE(s.controller.user()->establishment->id, 6);
    QCOMPARE(s.controller.dashboard()->metric(QStringLiteral("students")), std::optional<double>(12));

    // A refused switch keeps the session and tells why.
    s.f.server.failNext("/api/dashboard", 500, Json{{"error", {{"code", "server_error"}, {"message", "Panne."}}}});
    test::waitFor(s.controller.refreshDashboard());
    QVERIFY(s.controller.user());
    // A failed refresh keeps the previous figures (12 students) and sets the server's message.
    QCOMPARE(s.controller.dashboard()->metric(QStringLiteral("students")), std::optional<double>(12));
    QCOMPARE(s.controller.errorMessage(), std::optional<QString>(QStringLiteral("Panne.")));
}

void SessionControllerTest::switchReplaysFirstAndEmptiesOnlyTheCache()
{
    Session s;
    QVERIFY(s.signIn());
    s.f.server.answer("/api/establishments/6/select", FakeReply::ok(Json::object()));
    s.f.server.answer("/api/me", FakeReply::ok(Json{{"user", userData(7, 6)}}));
    s.f.server.answer("/api/sanctions", FakeReply::ok(Json{{"id", 1}}));
    test::waitFor(s.f.store->enqueue(queuedChange(QStringLiteral("/api/sanctions"))));
    test::waitFor(s.f.store->writeCache(QStringLiteral("/api/students"), Json{{"data", Json::array()}}));
    // A journal entry, so the test can check the switch keeps the journal.
    OfflineConflict conflict{QStringLiteral("op-0"), QStringLiteral("Conflit"),    Json{{"student_id", 3}},
                             std::nullopt,           QDateTime::currentDateTime(), std::nullopt};
    test::waitFor(s.f.store->recordConflict(conflict));
    // Drops the sign-in's requests, so the order below holds only what the switch sent.
    s.f.server.clearRequests();

    ApiEstablishment other;
    other.id = 6;
    test::waitFor(s.controller.selectEstablishment(other));

    // The queued change went out under the old school, before the switch.
    QStringList order;
    for (const auto &request : s.f.server.requests())
        order.append(request.path);
    // On failure the message prints the recorded path order.
    QVERIFY2(order.indexOf("/api/sanctions") >= 0 &&
                 order.indexOf("/api/sanctions") < order.indexOf("/api/establishments/6/select"),
             qPrintable(order.join(u' ')));
    QVERIFY(test::waitFor(s.f.store->readOutbox()).isEmpty());
    // The old school's records are no longer served offline; the journal stays.
    QVERIFY(!test::waitFor(s.f.store->readCache(QStringLiteral("/api/students"))));
    QCOMPARE(test::waitFor(s.f.store->readConflicts()).size(), 1);
}

void SessionControllerTest::switchTakenButNotReadBackShowsTheChosenSchool_data()
{
    QTest::addColumn<bool>("profileFails");
    QTest::newRow("profile answered 500") << true;
    QTest::newRow("dashboard answered 500") << false;
}

// The server took the switch, then reading the account or the dashboard back failed: requests go
// out under the chosen school, so neither the previous school's name nor its figures may stay.
void SessionControllerTest::switchTakenButNotReadBackShowsTheChosenSchool()
{
    QFETCH(bool, profileFails);
    Session s;
    QVERIFY(s.signIn());
    QVERIFY(s.controller.dashboard());
    s.f.server.answer("/api/establishments/6/select", FakeReply::ok(Json::object()));
    if (profileFails) {
        s.f.server.answer("/api/me", FakeReply::json(500, Json{{"error", {{"code", "server_error"}}}}));
    } else {
        s.f.server.answer("/api/me", FakeReply::ok(Json{{"user", userData(7, 6)}}));
        s.f.server.answer("/api/dashboard", FakeReply::json(500, Json{{"error", {{"code", "server_error"}}}}));
    }

    ApiEstablishment other;
    other.id = 6;
    other.name = QStringLiteral("Collège Horizon");
    test::waitFor(s.controller.selectEstablishment(other));

    // Some error message is shown, whichever read-back failed.
    QVERIFY(!s.controller.errorMessage().value_or(QString()).isEmpty());
    QVERIFY(s.controller.user());
    QVERIFY(s.controller.user()->establishment);
    QCOMPARE(s.controller.user()->establishment->id, 6);
    // The dashboard is cleared rather than left showing the previous school's figures.
    QVERIFY(!s.controller.dashboard());
    // The stored active establishment is already the chosen one.
    QCOMPARE(test::waitFor(s.f.tokens->readActiveEstablishmentId()), std::optional<qint64>(6));
    QVERIFY(!s.controller.busy());
}

void SessionControllerTest::syncMessages_data()
{
    QTest::addColumn<int>("synced");
    QTest::addColumn<int>("pending");
    QTest::addColumn<int>("conflicts");
    QTest::addColumn<QString>("message"); // empty: none
    QTest::newRow("nothing") << 0 << 0 << 0 << QString();
    // With conflicts present, the message names only the conflicts, ahead of both synced and
    // pending counts.
    QTest::newRow("conflicts win") << 2 << 1 << 1 << QStringLiteral("1 modification(s) a verifier.");
    // Pending changes are reported when nothing synced and nothing conflicts.
    QTest::newRow("pending") << 0 << 3 << 0 << QStringLiteral("3 modification(s) en attente de connexion.");
    QTest::newRow("synced") << 4 << 0 << 0 << QStringLiteral("4 modification(s) synchronisee(s).");
}

void SessionControllerTest::syncMessages()
{
    QFETCH(int, synced);
    QFETCH(int, pending);
    QFETCH(int, conflicts);
    QFETCH(QString, message);
    // A static mapping from a sync result to the message; no controller or server is involved.
    const auto got = SessionController::syncMessageFor(OfflineSyncResult{synced, pending, conflicts});
    QCOMPARE(got, message.isEmpty() ? std::nullopt : std::optional<QString>(message));
}

void SessionControllerTest::syncOfflineChangesNotifies()
{
    Session s;
    QVERIFY(s.signIn());
    test::waitFor(s.f.store->enqueue(queuedChange(QStringLiteral("/api/students"))));
    s.f.server.answer("/api/students", FakeReply::ok(Json{{"id", 1}}));
    // The delay keeps the first replay running while the second call is made.
    s.f.server.delay("/api/students", 200);
    auto replay = s.controller.syncOfflineChanges();
    QVERIFY(s.controller.syncing());
    // The second call returns at once while the first replay runs; it neither waits for it nor
    // starts another.
    test::waitFor(s.controller.syncOfflineChanges()); // the running replay is not waited for
    QVERIFY(s.controller.syncing());
    QVERIFY(!s.controller.syncMessage());
    test::waitFor(std::move(replay));
    // Skips the sign-in's two notices: syncing is true at the replay's first notice and false at
    // its last.
    QCOMPARE(s.syncingAtNotice.mid(2), (QList<bool>{true, false}));
    QCOMPARE(s.controller.pendingOperations(), 0);
    QCOMPARE(s.controller.syncMessage(), std::optional<QString>(QStringLiteral("1 modification(s) synchronisee(s).")));
    // One request, which proves the second call did not replay the change again.
    QCOMPARE(s.f.server.countTo("/api/students"), 1);
}

void SessionControllerTest::pushMessageRefreshesOnlyWhenSignedIn()
{
    Session s;
    // A push message before sign-in triggers no dashboard refresh.
    emit s.push.events(PushMessageEvent{});
    QTest::qWait(100);
    QCOMPARE(s.f.server.countTo("/api/dashboard"), 0);
    QVERIFY(s.signIn());
    emit s.push.events(PushMessageEvent{});
    // Two dashboard loads: one from the sign-in, one from the push message.
    QTRY_COMPARE_WITH_TIMEOUT(s.f.server.countTo("/api/dashboard"), 2, 3000);
    QTRY_VERIFY_WITH_TIMEOUT(!s.controller.busy(), 3000);

    // After dispose, push messages no longer reach the controller: the count stays at 2.
    s.controller.dispose();
    emit s.push.events(PushMessageEvent{});
    QTest::qWait(100);
    QCOMPARE(s.f.server.countTo("/api/dashboard"), 2);
}

void SessionControllerTest::logoutClearsEverything_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::newRow("server answering") << true;
    QTest::newRow("server unreachable") << false;
}

void SessionControllerTest::logoutClearsEverything()
{
    QFETCH(bool, reachable);
    Session s;
    QVERIFY(s.signIn());
    s.f.server.answer("/api/students", FakeReply::ok(Json{{"id", 1}}));
    test::waitFor(s.f.store->enqueue(queuedChange(QStringLiteral("/api/students"))));
    // The refresh replays the queued change, which leaves a pending count and a sync message for
    // the sign-out to clear.
    test::waitFor(s.controller.refreshDashboard()); // leaves a count and a message behind
    QVERIFY(s.controller.syncMessage());
    if (!reachable)
        s.f.server.goOffline();
    // The notice count before the sign-out; the check below looks only at notices after it.
    const int before = s.notices();

    test::waitFor(s.controller.logout());
    // The sign-out emits exactly two notices, busy then not busy, whether or not the server
    // answers.
    QCOMPARE(s.busyAtNotice.mid(before), (QList<bool>{true, false}));
    QVERIFY(!s.controller.user());
    QVERIFY(!s.controller.dashboard());
    QCOMPARE(s.controller.pendingOperations(), 0);
    QVERIFY(!s.controller.offline());
    QVERIFY(!s.controller.syncMessage());
    QVERIFY(!s.hasTokens());
    QVERIFY(!test::waitFor(s.f.store->readCache(QStringLiteral("/api/me"))));
    // The key naming the local store's owner is removed too.
    QVERIFY(!test::waitFor(s.f.storage->read(SessionController::kLocalStoreOwnerKey)));
}

void SessionControllerTest::logoutWaitsForARunningReplay()
{
    Session s;
    QVERIFY(s.signIn());
    test::waitFor(s.f.store->enqueue(queuedChange(QStringLiteral("/api/students"))));
    std::optional<bool> replayRunningAtLogout;
    s.f.server.clearScenarios();
    s.f.server.answer("/api/students", FakeReply::ok(Json{{"id", 1}}));
    s.f.server.delay("/api/students", 300);
    s.f.server.answer("/api/devices", FakeReply::ok(Json::object()));
    // Records the replay's state at the moment the sign-out request reaches the server.
    s.f.server.route("POST", "/api/auth/logout", [&](const RecordedRequest &) {
        replayRunningAtLogout = s.controller.syncing();
        return FakeReply::ok(Json::object());
    });

    auto replay = s.controller.syncOfflineChanges();
    QVERIFY(s.controller.syncing());
    test::waitFor(s.controller.logout());
    test::waitFor(std::move(replay));

    // The change went out under the session that queued it, and the sign-out came after.
    const QList<RecordedRequest> sent = s.f.server.requestsTo("/api/students");
    QCOMPARE(sent.size(), 1);
    // Sent with the token of the session that queued it, "acc-new" from signInData.
    QCOMPARE(sent.first().header("Authorization"), std::optional<QByteArray>("Bearer acc-new"));
    // The replay had finished before the sign-out request arrived.
    QCOMPARE(replayRunningAtLogout, std::optional<bool>(false));
    QVERIFY(!s.hasTokens());
    QVERIFY(test::waitFor(s.f.store->readOutbox()).isEmpty());
}

// A sign-out asked for in the middle of a replay lets the replay finish under the session that
// queued its changes; no replay starts once the sign-out runs, and nothing comes back after it.
void SessionControllerTest::signOutDuringAHeldReplaySendsNothingAfterTheWipe()
{
    Session s;
    QVERIFY(s.signIn());
    OfflineMutation first = queuedChange(QStringLiteral("/api/students"), QStringLiteral("op-1"));
    OfflineMutation second = queuedChange(QStringLiteral("/api/students"), QStringLiteral("op-2"));
    // The second entry is created one second later; the expected order below has op-1 before op-2.
    second.createdAt = first.createdAt.addSecs(1);
    test::waitFor(s.f.store->enqueue(first));
    test::waitFor(s.f.store->enqueue(second));
    FakeServer &server = s.f.server;
    server.clearScenarios();
    QStringList order; // what reached the server, in order
    server.route("POST", "/api/students", [&](const RecordedRequest &request) {
        const QString key = QString::fromUtf8(request.header("Idempotency-Key").value_or(QByteArray()));
        order.append(key);
        FakeReply reply =
            key == QLatin1String("op-3") ? FakeReply::json(500, Json::object()) : FakeReply::ok(Json{{"id", 1}});
        if (key == QLatin1String("op-1"))
            reply.delayMs = 400; // the replay is held here when the sign-out is asked for
        return reply;
    });
    // The unregister path ends with the percent-encoded installation id, read once while the route
    // is set up.
    server.route("DELETE",
                 "/api/devices/" + QString::fromLatin1(QUrl::toPercentEncoding(
                                       test::waitFor(s.f.tokens->readInstallationId()).value_or(QString()))),
                 [&](const RecordedRequest &) {
        order.append(QStringLiteral("unregister"));
        // A screen asks for a replay while the sign-out runs: a change queued in the
        // meantime must not go out under tokens about to be wiped.
        quillmar::startDetached([](Session &session) -> QCoro::Task<> {
            const OfflineMutation later = queuedChange(QStringLiteral("/api/students"), QStringLiteral("op-3"));
            co_await session.f.store->enqueue(later);
            co_await session.controller.syncOfflineChanges();
        }(s));
        FakeReply reply = FakeReply::ok(Json::object());
        // The 200 ms delay keeps the sign-out in progress while that replay is asked for.
        reply.delayMs = 200;
        return reply;
    });
    server.route("POST", "/api/auth/logout", [&](const RecordedRequest &) {
        order.append(QStringLiteral("logout"));
        return FakeReply::ok(Json::object());
    });

    auto replay = s.controller.syncOfflineChanges();
    // op-1 has arrived and sits in its 400 ms delay when the sign-out is asked for.
    QTRY_VERIFY_WITH_TIMEOUT(order.contains(QStringLiteral("op-1")), 3000);
    test::waitFor(s.controller.logout());
    test::waitFor(std::move(replay));
    QTest::qWait(600); // anything still on its way would arrive now

    // Both queued changes went out before the unregister and the sign-out, and op-3 never did.
    QCOMPARE(order, (QStringList{QStringLiteral("op-1"), QStringLiteral("op-2"), QStringLiteral("unregister"),
                                 QStringLiteral("logout")}));
    QVERIFY(!s.controller.syncing());
    QVERIFY(!s.hasTokens());
    QVERIFY(test::waitFor(s.f.store->readOutbox()).isEmpty());
    // The op-3 entry queued during the sign-out is wiped along with everything else.
    QVERIFY(test::waitFor(s.f.store->readConflicts()).isEmpty());
}

void SessionControllerTest::refusedRefreshEndsTheSessionAndKeepsTheQueue_data()
{
    QTest::addColumn<bool>("rotatedByAnEarlierRefresh");
    QTest::addColumn<qint64>("nextUser");
    QTest::addColumn<int>("replayedAfterSignIn");
    QTest::newRow("refused, same account signs in again") << false << qint64(7) << 1;
    QTest::newRow("refused, another account signs in") << false << qint64(8) << 0;
    // The earlier refresh timed out after the server had rotated the tokens: the stored refresh
    // token is then refused too.
    QTest::newRow("earlier refresh timed out after rotating") << true << qint64(7) << 1;
}

void SessionControllerTest::refusedRefreshEndsTheSessionAndKeepsTheQueue()
{
    QFETCH(bool, rotatedByAnEarlierRefresh);
    QFETCH(qint64, nextUser);
    QFETCH(int, replayedAfterSignIn);

    // A 700 ms timeout, so the first refresh answer of the rotated row, delayed 1500 ms, is given
    // up on.
    Session s(std::chrono::milliseconds(700));
    QVERIFY(s.signIn());
    test::waitFor(s.f.store->enqueue(queuedChange(QStringLiteral("/api/students"))));
    test::waitFor(s.f.store->writeCache(QStringLiteral("/api/classes"), Json{{"data", Json::array()}}));
    OfflineConflict conflict{QStringLiteral("op-0"), QStringLiteral("Conflit"),    Json{{"student_id", 3}},
                             std::nullopt,           QDateTime::currentDateTime(), std::nullopt};
    test::waitFor(s.f.store->recordConflict(conflict));

    // The stored tokens are no longer good anywhere; only a fresh sign-in's are.
    FakeServer &server = s.f.server;
    server.clearScenarios();
    acceptOnlyToken(server, "POST", QStringLiteral("/api/students"), "acc-fresh", Json{{"id", 1}});
    acceptOnlyToken(server, "GET", QStringLiteral("/api/dashboard"), "acc-fresh", dashboardData());
    server.answer("/api/devices", FakeReply::ok(Json::object()));
    int refreshes = 0;
    // Counts refresh calls. Only the first call of the rotated row returns tokens, too late; every
    // other call is refused.
    server.route("POST", "/api/auth/refresh", [&](const RecordedRequest &) {
        ++refreshes;
        if (rotatedByAnEarlierRefresh && refreshes == 1) {
            // Rotated on the server, but the answer comes after the client gave up waiting.
            FakeReply late = FakeReply::ok(Json{{"access_token", "acc-lost"}, {"refresh_token", "ref-lost"}});
            late.delayMs = 1500;
            return late;
        }
        return FakeReply::json(401, Json{{"error", {{"code", "invalid_refresh"}, {"message", "Refusé."}}}});
    });
    int endings = 0;
    bool signedOutWhenTold = false;
    // Counts session endings and records whether the user and the dashboard were already cleared
    // when the signal came.
    QObject::connect(&SessionLifecycle::of(s.controller), &SessionLifecycle::sessionEnded, [&] {
        ++endings;
        signedOutWhenTold = !s.controller.user() && !s.controller.dashboard();
    });

    // The dashboard's token is refused and the renewal is refused, which ends the session exactly
    // once.
    test::waitFor(s.controller.refreshDashboard());
    QCOMPARE(endings, 1);
    QVERIFY(signedOutWhenTold);
    QVERIFY(!s.controller.busy());
    QVERIFY(!s.hasTokens());
    // The cache is cleared, but the queued change and the conflict stay for their account.
    QVERIFY(!test::waitFor(s.f.store->readCache(QStringLiteral("/api/classes"))));
    QCOMPARE(test::waitFor(s.f.store->readOutbox()).size(), 1);
    QCOMPARE(test::waitFor(s.f.store->readConflicts()).size(), 1);
    // The request count before the new sign-in; the slice below holds only what followed it.
    const int sentBefore = server.countTo("/api/students");

    server.answer("/api/auth/login", FakeReply::ok(Json{{"access_token", "acc-fresh"},
                                                        {"refresh_token", "ref-fresh"},
                                                        {"user", userData(nextUser)}}));
    QVERIFY(s.signIn());
    // Only what the new sign-in sent to this path.
    const QList<RecordedRequest> sent = server.requestsTo("/api/students").mid(sentBefore);
    QCOMPARE(sent.size(), replayedAfterSignIn);
    if (replayedAfterSignIn > 0)
        QCOMPARE(sent.first().header("Idempotency-Key"), std::optional<QByteArray>("op-1"));
    // Another account leaves the change and the conflict where they are, for their own account.
    QCOMPARE(test::waitFor(s.f.store->readOutbox()).size(), nextUser == 7 ? 0 : 1);
    QCOMPARE(test::waitFor(s.f.store->readConflicts()).size(), 1);
    QCOMPARE(s.controller.pendingOperations(), 0);
    // The conflict is counted only for the account it belongs to.
    QCOMPARE(s.controller.conflictCount(), nextUser == 7 ? 1 : 0);
}

// Sign-out deletes only what the user was told about: a change queued while the question was on
// screen stays, for this account's next sign-in.
void SessionControllerTest::signOutDeletesOnlyWhatItCounted()
{
    Session s;
    QVERIFY(s.signIn());
    s.f.server.answer("/api/students", FakeReply::close());
    ApiSendOptions create;
    create.body = Json{{"name", "Kofi"}};
    test::waitFor(s.f.client->pipeline().send(QStringLiteral("POST"), QStringLiteral("/api/students"), create));
    // The list the user would be shown; the sign-out below deletes only these ids.
    const QList<OfflineMutation> shown = test::waitFor(s.controller.unsentChanges());
    QCOMPARE(shown.size(), 1);
    create.body = Json{{"name", "Awa"}};
    // This second change is queued after the list was taken, so it is not among the shown ids.
    test::waitFor(s.f.client->pipeline().send(QStringLiteral("POST"), QStringLiteral("/api/students"), create));

    // The sign-out gets the ids of the shown changes and deletes only those.
    test::waitFor(s.controller.logout(QSet<QString>{shown[0].id}));
    QVERIFY(!s.hasTokens());
    const QList<OfflineMutation> kept = test::waitFor(s.f.store->readOutbox());
    QCOMPARE(kept.size(), 1);
    QVERIFY(kept[0].id != shown[0].id);

    s.f.server.answer("/api/students", FakeReply::ok(Json{{"id", 2}}));
    QVERIFY(s.signIn());
    const QList<RecordedRequest> sent = s.f.server.requestsTo("/api/students");
    // The kept change goes out after the same account signs in again.
    QCOMPARE(sent.last().json()["name"], Json("Awa"));
    QVERIFY(test::waitFor(s.f.store->readOutbox()).isEmpty());
}

// The window closes (the client goes) while the sign-out waits for the server: the tokens and
// the queue it counted are gone all the same.
void SessionControllerTest::signOutCompletesLocallyWhenTheWindowCloses()
{
    // Its own fixture and a controller held by unique_ptr, so both can be destroyed while the
    // sign-out waits.
    ClientFixture f;
    f.server.answer("/api/auth/login", FakeReply::ok(signInData(7)));
    f.server.answer("/api/dashboard", FakeReply::ok(dashboardData()));
    f.server.answer("/api/devices", FakeReply::ok(Json::object()));
    PushNotificationService push{PushPlatform::Linux, std::nullopt, std::make_shared<FakePushMessagingClient>(),
                                 std::make_shared<FakeLocalNotificationService>()};
    auto controller = std::make_unique<SessionController>(*f.client, &push);
    QVERIFY(test::waitFor(controller->login(QStringLiteral("ana@ecole.test"), QStringLiteral("pw"))));
    test::waitFor(f.store->enqueue(queuedChange(QStringLiteral("/api/students"))));
    // The sign-out request stays unanswered until release.
    f.server.hold(QStringLiteral("/api/auth/logout"));

    quillmar::startDetached(controller->logout());
    QTRY_COMPARE_WITH_TIMEOUT(f.server.countTo("/api/auth/logout"), 1, test::kWaitMs);
    // The controller and then the client are destroyed while the sign-out request is held.
    controller.reset();
    f.client.reset();
    f.server.release(QStringLiteral("/api/auth/logout"));

    // Polled, since the local wipe finishes on the event loop after the release.
    QTRY_VERIFY_WITH_TIMEOUT(!test::waitFor(f.tokens->readAccessToken()), test::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(test::waitFor(f.store->readOutbox()).isEmpty(), test::kWaitMs);
    QVERIFY(!test::waitFor(f.tokens->readRefreshToken()));
}

void SessionControllerTest::workEndingAfterTheControllerIsGone_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("slowPath");
    // Each row names the operation and the path it is slowed on: the controller is destroyed while
    // that request is in flight.
    QTest::newRow("sign-in") << "sign-in"
                             << "/api/auth/login";
    QTest::newRow("refresh") << "refresh"
                             << "/api/dashboard";
    // The next dashboard answer is a 500, so the refresh ends on its failure path.
    QTest::newRow("refresh refused") << "refresh refused"
                                     << "/api/dashboard";
    QTest::newRow("switch") << "switch"
                            << "/api/me";
    QTest::newRow("sign-out") << "sign-out"
                              << "/api/auth/logout";
}

// The owner may close while a call is still out: when the answer comes, the work stops without
// touching the controller that is gone (the sanitizers see any use of it).
void SessionControllerTest::workEndingAfterTheControllerIsGone()
{
    QFETCH(QString, operation);
    QFETCH(QString, slowPath);
    Session s;
    // A second controller over the Session's client; only this one is destroyed, and the client
    // stays.
    auto controller = std::make_unique<SessionController>(*s.f.client, &s.push);
    if (operation != QLatin1String("sign-in"))
        QVERIFY(test::waitFor(controller->login(QStringLiteral("ana@ecole.test"), QStringLiteral("pw"))));
    s.f.server.answer("/api/establishments/6/select", FakeReply::ok(Json::object()));
    if (operation == QLatin1String("refresh refused"))
        s.f.server.failNext(slowPath, 500, Json{{"error", {{"code", "server_error"}, {"message", "Panne."}}}});
    s.f.server.delay(slowPath, 150);
    const int before = s.f.server.countTo(slowPath);

    ApiEstablishment other;
    other.id = 6;
    if (operation == QLatin1String("sign-in"))
        quillmar::startDetached([](SessionController &c) -> QCoro::Task<> {
            const bool signedIn = co_await c.login(QStringLiteral("ana@ecole.test"), QStringLiteral("pw"));
            Q_UNUSED(signedIn);
        }(*controller));
    else if (operation == QLatin1String("switch"))
        quillmar::startDetached(controller->selectEstablishment(other));
    else if (operation == QLatin1String("sign-out"))
        quillmar::startDetached(controller->logout());
    else
        quillmar::startDetached(controller->refreshDashboard());
    // The slow request has reached the server; the controller goes while its answer is still
    // delayed.
    QTRY_VERIFY_WITH_TIMEOUT(s.f.server.countTo(slowPath) > before, 5000);
    controller.reset();

    // The answer arrives and the rest of the work runs out; the client stays usable, and a
    // sign-out already on its way is carried through.
    QTest::qWait(400);
    if (operation == QLatin1String("sign-out")) {
        QVERIFY(!s.hasTokens());
        return;
    }
    // The client still answers requests after the controller is gone, with the server's 420
    // students.
    const DashboardData dashboard = test::waitFor(s.f.client->account().dashboard());
    QCOMPARE(dashboard.metric(QStringLiteral("students")), std::optional<double>(420));
}

QTEST_GUILESS_MAIN(SessionControllerTest)
#include "test_session_controller.moc"
