// The outbox replay, the optimistic registration list and the settling of registration conflicts.
#include "services/api_exception.h"
#include "services/sync_api.h"
#include "support/api_failure.h"
#include "support/client_fixture.h"

#include <QtTest/QtTest>

#include <optional>

using namespace std::chrono_literals;

// Registered with the meta-type system so the _data tables can hold OfflineSyncResult and Json
// columns and QFETCH can read them back.
Q_DECLARE_METATYPE(OfflineSyncResult)
Q_DECLARE_METATYPE(Json)

namespace {

// Fixed origin for entry creation times: entry() adds an offset to it, so each entry's ageOrder
// sets the replay order, not the wall clock.
const QDateTime kBase = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// The outbox keeps whole seconds.
QDateTime nowInSeconds()
{
    // Dropping the milliseconds lets entries written with this time compare equal to the same
    // entries read back from the store.
    return QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
}

// Builds a POST outbox entry created at kBase plus ageOrder seconds, with the idempotency key
// "key-" plus the id. For example, entry("early", path, 10) carries key-early, which
// replaysOldestFirstWithStoredKeys checks.
OfflineMutation entry(const QString &id, const QString &path, int ageOrder, Json body = Json::object())
{
    OfflineMutation m;
    m.id = id;
    m.method = QStringLiteral("POST");
    m.path = path;
    m.body = std::move(body);
    m.createdAt = kBase.addSecs(ageOrder);
    m.idempotencyKey = QStringLiteral("key-") + id;
    return m;
}

// Blocks until the store's coroutine has read the outbox; the tests read the outbox through here.
QList<OfflineMutation> outbox(ClientFixture &f)
{
    return test::waitFor(f.store->readOutbox());
}

// Searches the list by id. An empty optional means the entry has left the outbox, which the tests
// assert with QVERIFY(!findEntry(...)).
std::optional<OfflineMutation> findEntry(const QList<OfflineMutation> &list, const QString &id)
{
    for (const OfflineMutation &m : list) {
        if (m.id == id)
            return m;
    }
    return std::nullopt;
}

// One automatic run: syncPending with no argument, which userSyncIgnoresTheBackoff contrasts with
// syncPending(true).
OfflineSyncResult sync(ClientFixture &f)
{
    return test::waitFor(f.client->sync().syncPending());
}

// Returns a null Json when nothing is cached under the registration list path, so callers index an
// empty value instead of an empty optional.
Json registrationCache(ClientFixture &f)
{
    const auto cached = test::waitFor(f.store->readCache(QStringLiteral("/api/registrations")));
    return cached ? *cached : Json();
}

// Error envelope with code conflict and a fixed message. The existing key is left out when
// existing is null, which is how resolveWithoutServerVersion gets a conflict with no server
// version.
FakeReply conflictReply(int status, const Json &existing)
{
    Json error{{"code", "conflict"}, {"message", "Élève déjà inscrit"}};
    if (!existing.is_null())
        error["existing"] = existing;
    return FakeReply::json(status, Json{{"error", error}});
}

} // namespace

// Each slot whose name ends in _data fills a table, and QtTest runs the matching slot once per
// newRow, reading the columns with QFETCH.
class ApiSyncTest : public QObject {
    Q_OBJECT

private slots:
    void nothingDue_data();
    void nothingDue();
    void replaysOldestFirstWithStoredKeys();
    void networkErrorStopsTheRun();
    void failedReplay_data();
    void failedReplay();
    void changesQueuedDuringARunAreKept();
    void storeEmptiedDuringARunStaysEmpty();
    void failedRefreshEndsTheRun();
    void missingSignInLeavesEntriesUntouched();
    void offlineRegistrationIsCachedAsPending();
    void onlineRegistrationIsCachedAsSynced_data();
    void onlineRegistrationIsCachedAsSynced();
    void conflictListingFollowsThePayload();
    void resolveStrategies_data();
    void resolveStrategies();
    void resolveRefusesOtherChanges();
    void resolveWithoutServerVersion_data();
    void resolveWithoutServerVersion();
    void acceptedRegistrationLeavesTheOutboxWhateverTheCache();
    void userSyncIgnoresTheBackoff();
    void eachEntryGoesOutWithItsAccountAndSchool();
};

void ApiSyncTest::nothingDue_data()
{
    QTest::addColumn<QList<OfflineMutation>>("entries");
    QTest::addColumn<OfflineSyncResult>("expected");

    // Failed just now without the conflict flag, so the next attempt lies in the future and an
    // automatic run skips both entries.
    OfflineMutation backoff = entry("a", "/api/payments", 1).failed("down", false, nowInSeconds());
    OfflineMutation backoff2 = entry("b", "/api/notes", 2).failed("down", false, nowInSeconds());
    // Marked as a conflict, so it is never replayed and only counted in the third figure.
    OfflineMutation conflict = entry("c", "/api/payments", 3).failed("taken", true);
    // Two skipped entries land in the second figure, a standing conflict lands in the third, and
    // an empty outbox gives all zeros.
    QTest::newRow("only backoff") << QList<OfflineMutation>{backoff, backoff2} << OfflineSyncResult{0, 2, 0};
    QTest::newRow("one conflict") << QList<OfflineMutation>{conflict} << OfflineSyncResult{0, 0, 1};
    QTest::newRow("empty") << QList<OfflineMutation>{} << OfflineSyncResult{0, 0, 0};
}

void ApiSyncTest::nothingDue()
{
    QFETCH(QList<OfflineMutation>, entries);
    QFETCH(OfflineSyncResult, expected);
    ClientFixture f;
    f.signIn();
    // Seeded directly with writeOutbox so the entries keep the failure state built in the data
    // table.
    test::waitFor(f.store->writeOutbox(entries));

    QCOMPARE(sync(f), expected);
    // No entry was due, so nothing reached the server. The outbox must then read back equal to
    // what was written, attempts and times included.
    QCOMPARE(f.server.requests().size(), 0);
    QCOMPARE(outbox(f), entries);
}

void ApiSyncTest::replaysOldestFirstWithStoredKeys()
{
    ClientFixture f;
    f.signIn();
    for (const char *path : {"/api/notes", "/api/payments", "/api/sanctions"})
        f.server.routeJson("POST", path, 201, Json{{"data", {{"id", 1}}}});
    // Listed newest first on purpose: the creation offsets 10, 20 and 30, not the list order, must
    // give the sending order notes, payments, sanctions.
    const QList<OfflineMutation> entries{entry("late", "/api/sanctions", 30), entry("early", "/api/notes", 10),
                                         entry("middle", "/api/payments", 20, Json{{"amount", 5}})};
    test::waitFor(f.store->writeOutbox(entries));

    QCOMPARE(sync(f), (OfflineSyncResult{3, 0, 0}));
    const QList<RecordedRequest> sent = f.server.requests();
    QCOMPARE(sent.size(), 3);
    QCOMPARE(sent[0].path, QStringLiteral("/api/notes"));
    QCOMPARE(sent[1].path, QStringLiteral("/api/payments"));
    QCOMPARE(sent[2].path, QStringLiteral("/api/sanctions"));
    // The key sent is the one stored with the entry, not a fresh one.
    QCOMPARE(sent[0].header("Idempotency-Key"), std::optional<QByteArray>("key-early"));
    QCOMPARE(sent[1].header("Idempotency-Key"), std::optional<QByteArray>("key-middle"));
    // The body goes out exactly as it was queued.
    QCOMPARE(json::dump(sent[1].json()), QByteArray("{\"amount\":5}"));
    // Each entry answered with 201 is removed.
    QVERIFY(outbox(f).isEmpty());
}

void ApiSyncTest::networkErrorStopsTheRun()
{
    ClientFixture f;
    f.signIn();
    f.server.routeJson("POST", "/api/notes", 201, Json{{"data", Json::object()}});
    // Closing the connection without an answer gives a network failure rather than an HTTP status.
    f.server.closeWithoutAnswer("/api/payments");
    // Its id differs from its key: were the replay allowed to queue, the failure would add an entry.
    OfflineMutation second = entry("second", "/api/payments", 2);
    second.idempotencyKey = QStringLiteral("other-key");
    const OfflineMutation third = entry("third", "/api/sanctions", 3);
    test::waitFor(f.store->writeOutbox({entry("first", "/api/notes", 1), second, third}));

    // One entry is sent, then the run stops at the failure; the failed entry and the untried one
    // both count in the second figure.
    QCOMPARE(sync(f), (OfflineSyncResult{1, 2, 0}));
    // The third entry is never tried.
    QCOMPARE(f.server.countTo("/api/sanctions"), 0);
    const auto after = outbox(f);
    QCOMPARE(after.size(), 2);
    QVERIFY(!findEntry(after, "first"));
    const auto failed = findEntry(after, "second");
    QVERIFY(failed);
    // The failed entry is rewritten in place with one attempt and a next attempt time; no extra
    // entry appears, as the size of two shows.
    QCOMPARE(failed->status, QStringLiteral("retry"));
    QCOMPARE(failed->attempts, 1);
    QVERIFY(failed->nextAttemptAt);
    // The entry after the failure is compared whole, so its status and attempt count must be
    // exactly as written.
    QCOMPARE(findEntry(after, "third"), std::optional<OfflineMutation>(third));
}

void ApiSyncTest::failedReplay_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("conflict");

    // Server errors and rate limiting are retried later; every row after these two marks the entry
    // as a conflict.
    QTest::newRow("500 backs off") << "/api/payments" << 500 << false;
    QTest::newRow("429 backs off") << "/api/payments" << 429 << false;
    QTest::newRow("409 conflict") << "/api/payments" << 409 << true;
    // On the registration path, a 422 counts as a conflict as well.
    QTest::newRow("422 registration conflict") << "/api/registrations" << 422 << true;
    // Answers that no later attempt changes are final too, with the server's message.
    QTest::newRow("400 final") << "/api/payments" << 400 << true;
    QTest::newRow("403 final") << "/api/payments" << 403 << true;
    QTest::newRow("404 final") << "/api/payments" << 404 << true;
    QTest::newRow("405 final") << "/api/payments" << 405 << true;
    // A 302 that is not followed is treated like the final 4xx answers.
    QTest::newRow("unfollowed redirect final") << "/api/payments" << 302 << true;
}

void ApiSyncTest::failedReplay()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(bool, conflict);
    ClientFixture f;
    f.signIn();
    const Json existing{{"id", 17}, {"status", "actif"}};
    // Every row answers with the same envelope, so lastError and the journal's server version are
    // checked the same way whatever the status.
    f.server.answer(path, conflictReply(status, existing));
    const Json body{{"student_id", 4}, {"class_id", 2}};
    const OfflineMutation queued = entry("op-1", path, 1, body);
    test::waitFor(f.store->writeOutbox({queued}));
    // For registrations, the cache holds a local row tied to op-1 through offline_operation_id,
    // plus a server row with id 9, so the test can see which row the conflict marks.
    if (path == QLatin1String("/api/registrations")) {
        test::waitFor(f.store->writeCache(
            path,
            Json{{"data",
                  {{{"id", "local:op-1"}, {"offline_operation_id", "op-1"}, {"sync_status", "pending"}}, {{"id", 9}}}},
                 {"meta", {{"pagination", {{"total_items", 2}}}}}}));
    }

    // Taken before the run, so the measured wait covers the whole replay.
    const QDateTime before = QDateTime::currentDateTime();
    // In every row the entry is not synced and counts in the second figure; it counts as a
    // conflict only where the row says so.
    QCOMPARE(sync(f), (OfflineSyncResult{0, 1, conflict ? 1 : 0}));
    const auto after = outbox(f);
    QCOMPARE(after.size(), 1);
    QCOMPARE(after[0].attempts, 1);
    // The server's message is kept as the last error for retryable and final answers alike.
    QCOMPARE(after[0].lastError, std::optional<QString>(QStringLiteral("Élève déjà inscrit")));
    const auto journal = test::waitFor(f.store->readConflicts());

    if (!conflict) {
        QCOMPARE(after[0].status, QStringLiteral("retry"));
        QVERIFY(after[0].nextAttemptAt);
        // The first backoff must come out at about five seconds; the window of 4 to 6 absorbs the
        // whole-second storage of times and the run's own duration.
        const qint64 wait = before.secsTo(*after[0].nextAttemptAt);
        QVERIFY2(wait >= 4 && wait <= 6, qPrintable(QString::number(wait)));
        // A retryable failure writes nothing to the conflict journal.
        QVERIFY(journal.isEmpty());
        return;
    }

    QCOMPARE(after[0].status, QStringLiteral("conflict"));
    QCOMPARE(journal.size(), 1);
    // The journal record keeps the queued body and the server's existing record side by side for a
    // later decision.
    QCOMPARE(journal[0].operationId, QStringLiteral("op-1"));
    QCOMPARE(json::dump(journal[0].localPayload), json::dump(body));
    QVERIFY(journal[0].existing);
    QCOMPARE(json::dump(*journal[0].existing), json::dump(existing));
    if (path == QLatin1String("/api/registrations")) {
        const Json cached = registrationCache(f);
        // Only the linked local row changes: its status becomes review with the server's message,
        // while the server row and the total stay as they were.
        QCOMPARE(cached["data"][0]["sync_status"].get<std::string>(), std::string("review"));
        QCOMPARE(cached["data"][0]["sync_error"].get<std::string>(), std::string("Élève déjà inscrit"));
        QVERIFY(!cached["data"][1].contains("sync_status"));
        QCOMPARE(cached["meta"]["pagination"]["total_items"].get<int>(), 2);
    }

    // Never sent again.
    f.server.clearRequests();
    // The second run still reports the conflict in its third figure.
    QCOMPARE(sync(f), (OfflineSyncResult{0, 0, 1}));
    QCOMPARE(f.server.requests().size(), 0);
}

void ApiSyncTest::changesQueuedDuringARunAreKept()
{
    ClientFixture f;
    f.signIn();
    f.server.routeJson("POST", "/api/notes", 201, Json{{"data", Json::object()}});
    f.server.routeJson("POST", "/api/payments", 500, Json{{"error", {{"message", "Erreur"}}}});
    // The 300 ms delay keeps the notes request in flight long enough for the enqueue below to
    // happen during the run.
    f.server.delay("/api/notes", 300);
    test::waitFor(f.store->writeOutbox({entry("sent", "/api/notes", 1), entry("fails", "/api/payments", 2)}));

    std::optional<QCoro::Task<>> queuing;
    // Runs when the fake server receives a request; the !queuing guard makes sure only one entry
    // is enqueued, even if the signal fires again.
    connect(&f.server, &FakeServer::requestReceived, this, [&](const RecordedRequest &request) {
        if (request.path == QLatin1String("/api/notes") && !queuing)
            queuing.emplace(f.store->enqueue(entry("meanwhile", "/api/sanctions", 5)));
    });

    // The run knew only its two starting entries: one sent and one failed.
    QCOMPARE(sync(f), (OfflineSyncResult{1, 1, 0}));
    QVERIFY(queuing);
    // The enqueue finishes before the outbox is read, so a missing entry could only come from the
    // run's own write-back.
    test::waitFor(std::move(*queuing));
    const auto after = outbox(f);
    // Two entries remain, the one added mid-run and the failed one; a run that wrote back its
    // starting list would have lost meanwhile.
    QCOMPARE(after.size(), 2);
    QVERIFY(findEntry(after, "meanwhile"));
    QCOMPARE(findEntry(after, "fails")->status, QStringLiteral("retry"));
}

void ApiSyncTest::storeEmptiedDuringARunStaysEmpty()
{
    ClientFixture f;
    f.signIn();
    f.server.routeJson("POST", "/api/payments", 500, Json{{"error", {{"message", "Erreur"}}}});
    f.server.routeJson("POST", "/api/notes", 201, Json{{"data", Json::object()}});
    // The failing payment is held for 300 ms, so clearAll runs while its result is still pending.
    f.server.delay("/api/payments", 300);
    test::waitFor(f.store->writeOutbox({entry("fails", "/api/payments", 1), entry("sent", "/api/notes", 2)}));

    std::optional<QCoro::Task<>> wiping;
    connect(&f.server, &FakeServer::requestReceived, this, [&](const RecordedRequest &request) {
        if (request.path == QLatin1String("/api/payments") && !wiping)
            wiping.emplace(f.store->clearAll());
    });

    // The notes entry is still sent and counted, and the wiped payment is not counted as left
    // behind.
    QCOMPARE(sync(f), (OfflineSyncResult{1, 0, 0}));
    QVERIFY(wiping);
    test::waitFor(std::move(*wiping));
    // Recording the payment's failure after the wipe must not bring the entry back.
    QVERIFY(outbox(f).isEmpty());
}

void ApiSyncTest::failedRefreshEndsTheRun()
{
    ClientFixture f;
    f.signIn();
    // The first call is refused with 401, which leads to exactly one refresh attempt, and the
    // refresh is refused too.
    f.server.routeJson("POST", "/api/payments", 401, Json{{"error", {{"code", "unauthorized"}}}});
    f.server.routeJson("POST", "/api/auth/refresh", 401, Json{{"error", {{"code", "invalid_refresh"}}}});
    f.server.routeJson("POST", "/api/notes", 201, Json{{"data", Json::object()}});
    test::waitFor(f.store->writeOutbox(
        {entry("first", "/api/payments", 1), entry("second", "/api/notes", 2), entry("third", "/api/notes", 3)}));

    const OfflineSyncResult result = sync(f);
    // After the refused refresh, no later entry is sent.
    QCOMPARE(f.server.countTo("/api/notes"), 0);
    QCOMPARE(f.server.countTo("/api/auth/refresh"), 1);
    // The refusal ends the sign-in, not the changes: they wait for the same account to come back.
    QCOMPARE(outbox(f).size(), 3);
    // Nothing counts as synced; the other figures are not asserted.
    QCOMPARE(result.synced, 0);
    // The refused refresh also removes the stored access token.
    QVERIFY(!test::waitFor(f.tokens->readAccessToken()));
}

void ApiSyncTest::missingSignInLeavesEntriesUntouched()
{
    ClientFixture f; // never signed in
    const QList<OfflineMutation> entries{entry("first", "/api/payments", 1), entry("second", "/api/notes", 2)};
    test::waitFor(f.store->writeOutbox(entries));

    // Without a token nothing is sent, and both entries count as left waiting.
    QCOMPARE(sync(f), (OfflineSyncResult{0, 2, 0}));
    QCOMPARE(f.server.requests().size(), 0);
    // The entries stay exactly as written, with no attempt recorded.
    QCOMPARE(outbox(f), entries);
}

void ApiSyncTest::offlineRegistrationIsCachedAsPending()
{
    ClientFixture f;
    f.signIn();
    // While offline, the submission is queued and added to the cached list instead of failing.
    f.server.goOffline();
    // Arguments as the checks below show: class id 2 with display name "  6e A ", student id 4
    // with a blank display name, then the type. The class name is trimmed to 6e A and the blank
    // student name is dropped.
    const RegistrationSubmission submission =
        test::waitFor(f.client->sync().createRegistration(2, QStringLiteral("  6e A "), 4, QStringLiteral("   "),
                                                          QStringLiteral("inscription")));
    QVERIFY(f.client->lastResponseOffline());

    const auto queued = outbox(f);
    QCOMPARE(queued.size(), 1);
    // The operation id is the queued entry's id, and the body repeats it as client_operation_id.
    const QString op = queued[0].id;
    QVERIFY(submission.queued);
    QCOMPARE(submission.operationId, op);
    const Json &body = queued[0].body;
    QStringList keys;
    for (const auto &item : body.items())
        keys << QString::fromStdString(item.key());
    // The comparison depends on order, so the body's keys must come out in exactly this order,
    // with no client_display_student for the blank name.
    QCOMPARE(keys, (QStringList{"student_id", "class_id", "registration_date", "type", "status", "client_operation_id",
                                "client_display_class"}));
    // The registration date defaults to today, formatted yyyy-MM-dd.
    QCOMPARE(body["registration_date"].get<std::string>(),
             QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")).toStdString());
    QCOMPARE(body["client_operation_id"].get<std::string>(), op.toStdString());
    QCOMPARE(body["client_display_class"].get<std::string>(), std::string("6e A"));

    // A second registration later: the newest row comes first.
    test::waitFor(f.client->sync().createRegistration(3, std::nullopt, 5, QStringLiteral("Kone"),
                                                      QStringLiteral("reinscription")));
    const Json cached = registrationCache(f);
    // Both rows are cached, with pagination recomputed to two items on one page.
    QCOMPARE(static_cast<int>(cached["data"].size()), 2);
    QCOMPARE(cached["meta"]["pagination"]["total_items"].get<int>(), 2);
    QCOMPARE(cached["meta"]["pagination"]["total_pages"].get<int>(), 1);
    // The first registration has moved to the second row.
    const Json &first = cached["data"][1];
    const QByteArray date = QByteArray::fromStdString(body["registration_date"].get<std::string>());
    // The local row has id local: plus the operation id, the placeholder last name Élève for the
    // blank student name, the trimmed class name, status actif, and sync_status pending.
    const QByteArray expectedRow =
        QByteArray(R"({"id":"local:)") + op.toUtf8() +
        R"(","student":{"id":4,"last_name":"Élève"},"class":{"id":2,"name":"6e A"},"registration_date":")" + date +
        R"(","type":"inscription","status":"actif","offline_operation_id":")" + op.toUtf8() +
        R"(","sync_status":"pending"})";
    QCOMPARE(json::dump(first), expectedRow);
    // Without a class name, the row shows the fallback Classe; the given student name becomes the
    // last name.
    QCOMPARE(cached["data"][0]["class"]["name"].get<std::string>(), std::string("Classe"));
    QCOMPARE(cached["data"][0]["student"]["last_name"].get<std::string>(), std::string("Kone"));

    // Replayed: the server's row takes the local row's place, without adding one.
    f.server.goOnline();
    // Both queued registrations are answered with id 88.
    f.server.routeJson("POST", "/api/registrations", 201, Json{{"data", {{"id", 88}, {"status", "actif"}}}});
    QCOMPARE(sync(f), (OfflineSyncResult{2, 0, 0}));
    const Json replayed = registrationCache(f);
    QCOMPARE(static_cast<int>(replayed["data"].size()), 2);
    // The newest row now carries the server id 88 and sync_status synced.
    QCOMPARE(replayed["data"][0]["id"].get<int>(), 88);
    QCOMPARE(replayed["data"][0]["sync_status"].get<std::string>(), std::string("synced"));
}

void ApiSyncTest::onlineRegistrationIsCachedAsSynced_data()
{
    QTest::addColumn<Json>("data");
    QTest::newRow("server row") << Json{{"id", 31}, {"type", "inscription"}};
    // An empty data object covers the case where the server returns no row to store.
    QTest::newRow("empty data") << Json::object();
}

void ApiSyncTest::onlineRegistrationIsCachedAsSynced()
{
    QFETCH(Json, data);
    ClientFixture f;
    f.signIn();
    f.server.routeJson("POST", "/api/registrations", 201, Json{{"data", data}});
    // Online, the registration is sent at once and nothing is queued.
    const RegistrationSubmission submission =
        test::waitFor(f.client->sync().createRegistration(2, std::nullopt, 4, QStringLiteral(" Awa "),
                                                          QStringLiteral("inscription")));

    QVERIFY(!f.client->lastResponseOffline());
    QVERIFY(!submission.queued);
    QVERIFY(outbox(f).isEmpty());
    // value(0) gives a default request when none was recorded, so the checks below fail instead of
    // crashing.
    const RecordedRequest sent = f.server.requestsTo("/api/registrations").value(0);
    QCOMPARE(submission.operationId, QString::fromStdString(sent.json()["client_operation_id"].get<std::string>()));
    // The Idempotency-Key header equals the client_operation_id in the body.
    QCOMPARE(sent.header("Idempotency-Key").value_or(""),
             QByteArray::fromStdString(sent.json()["client_operation_id"].get<std::string>()));
    // The student display name goes out trimmed; with no class name given, no client_display_class
    // is sent.
    QCOMPARE(sent.json()["client_display_student"].get<std::string>(), std::string("Awa"));
    QVERIFY(!sent.json().contains("client_display_class"));
    const Json row = registrationCache(f)["data"][0];
    QCOMPARE(row["sync_status"].get<std::string>(), std::string("synced"));
    // Without a server row, the cached row keeps its local: id but is still marked synced.
    if (data.empty())
        QVERIFY(row["id"].get<std::string>().starts_with("local:"));
    else
        QCOMPARE(row["id"].get<int>(), 31);
}

void ApiSyncTest::conflictListingFollowsThePayload()
{
    ClientFixture f;
    // Writes a conflict straight into the journal with the given payload, dated kBase plus at
    // seconds.
    const auto record = [&](const QString &id, const Json &payload, qint64 at) {
        test::waitFor(f.store->recordConflict(
            OfflineConflict{id, "conflit", payload, std::nullopt, kBase.addSecs(at), std::nullopt}));
    };
    record("registration", Json{{"student_id", 4}, {"class_id", 2}}, 1);
    record("boarding", Json{{"student_id", 7}, {"present", true}}, 2);
    record("grade-free", Json{{"class_id", 2}}, 3);
    record("null-pupil", Json{{"student_id", nullptr}}, 4);

    // Works without signing in.
    const auto listed = test::waitFor(f.client->sync().registrationConflicts());
    QStringList ids;
    for (const OfflineConflict &c : listed)
        ids << c.operationId;
    // Only payloads with a non-null student_id are listed, newest first: boarding at offset 2
    // comes before registration at offset 1, while grade-free and null-pupil are left out.
    QCOMPARE(ids, (QStringList{"boarding", "registration"}));
}

void ApiSyncTest::resolveStrategies_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<QString>("wire");
    QTest::newRow("keep server") << true << "keep_server";
    QTest::newRow("merge local") << false << "merge_local";
}

void ApiSyncTest::resolveStrategies()
{
    QFETCH(bool, keep);
    QFETCH(QString, wire);
    // keep selects keepServer, whose wire name is keep_server; otherwise mergeLocal is used, sent
    // as merge_local.
    const RegistrationConflictStrategy strategy =
        keep ? RegistrationConflictStrategy::keepServer : RegistrationConflictStrategy::mergeLocal;
    ClientFixture f;
    f.signIn();
    // Queued offline and then replayed online, so the conflict comes from a real replay rather
    // than a seeded journal.
    f.server.goOffline();
    test::waitFor(f.client->sync().createRegistration(2, QStringLiteral("6e A"), 4, QStringLiteral("Awa"),
                                                      QStringLiteral("inscription")));
    f.server.goOnline();
    // The server version's id is the float 17.0, yet the resolve request below goes to /17.
    f.server.answer("/api/registrations", conflictReply(422, Json{{"id", 17.0}}));
    QCOMPARE(sync(f), (OfflineSyncResult{0, 1, 1}));

    const auto conflicts = test::waitFor(f.client->sync().registrationConflicts());
    QCOMPARE(conflicts.size(), 1);
    f.server.routeJson("POST", "/api/registrations/17/resolve-conflict", 200, Json{{"data", {{"id", 17}}}});
    test::waitFor(f.client->sync().resolveRegistrationConflict(conflicts[0], strategy));

    const auto sent = f.server.requestsTo("/api/registrations/17/resolve-conflict");
    QCOMPARE(sent.size(), 1);
    const Json body = sent[0].json();
    // The body carries the strategy and the local payload's fields, without the client_*
    // bookkeeping fields.
    QCOMPARE(body["strategy"].get<std::string>(), wire.toStdString());
    QCOMPARE(body["student_id"].get<int>(), 4);
    QVERIFY(!body.contains("client_operation_id"));
    QVERIFY(!body.contains("client_display_student"));
    QVERIFY(!body.contains("client_display_class"));
    // The resolve request carries its own key, different from the conflicted operation's id.
    QVERIFY(sent[0].hasHeader("Idempotency-Key"));
    QVERIFY(sent[0].header("Idempotency-Key") != std::optional<QByteArray>(conflicts[0].operationId.toUtf8()));

    // Once resolved, the entry leaves both the outbox and the journal, and the cached row takes
    // the server id 17 with sync_status synced.
    QVERIFY(outbox(f).isEmpty());
    QVERIFY(test::waitFor(f.client->sync().registrationConflicts()).isEmpty());
    const Json row = registrationCache(f)["data"][0];
    QCOMPARE(row["id"].get<int>(), 17);
    QCOMPARE(row["sync_status"].get<std::string>(), std::string("synced"));
}

// A payment that names a pupil is listed with the registrations but cannot be merged through
// their resolution path; keeping the server's version drops it here without a request.
void ApiSyncTest::resolveRefusesOtherChanges()
{
    ClientFixture f;
    f.signIn();
    // A 409 on a payment whose body names student 4.
    f.server.answer("/api/payments", conflictReply(409, Json{{"id", 5}}));
    test::waitFor(
        f.store->writeOutbox({entry("payment", "/api/payments", 1, Json{{"student_id", 4}, {"amount", 10}})}));
    QCOMPARE(sync(f), (OfflineSyncResult{0, 1, 1}));
    const auto conflicts = test::waitFor(f.client->sync().registrationConflicts());
    QCOMPARE(conflicts.size(), 1);
    f.server.clearRequests();

    // mergeLocal is refused on the device with a code and a message, leaving the entry and the
    // journal record in place.
    const auto error = apiFailureOf(
        f.client->sync().resolveRegistrationConflict(conflicts[0], RegistrationConflictStrategy::mergeLocal));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("registration_conflict_not_registration"));
    QCOMPARE(error->message(),
             QStringLiteral("Ce changement ne peut pas être décidé depuis le journal des inscriptions."));
    QCOMPARE(outbox(f).size(), 1);
    QCOMPARE(test::waitFor(f.client->sync().registrationConflicts()).size(), 1);

    // keepServer on the same conflict succeeds without any request and removes both the entry and
    // the journal record.
    test::waitFor(f.client->sync().resolveRegistrationConflict(conflicts[0], RegistrationConflictStrategy::keepServer));
    QCOMPARE(f.server.requests().size(), 0);
    QVERIFY(outbox(f).isEmpty());
    QVERIFY(test::waitFor(f.client->sync().registrationConflicts()).isEmpty());
}

void ApiSyncTest::resolveWithoutServerVersion_data()
{
    QTest::addColumn<Json>("existing");
    // Each row leaves the conflict with no usable server id: no server version, no id key, or an
    // id that is not a number.
    QTest::newRow("no server version") << Json();
    QTest::newRow("server version without id") << Json{{"status", "actif"}};
    QTest::newRow("id that is not a number") << Json{{"id", "R-17"}};
}

void ApiSyncTest::resolveWithoutServerVersion()
{
    QFETCH(Json, existing);
    ClientFixture f;
    f.signIn();
    f.server.answer("/api/registrations", conflictReply(409, existing));
    test::waitFor(f.store->writeOutbox({entry("reg", "/api/registrations", 1, Json{{"student_id", 4}})}));
    QCOMPARE(sync(f), (OfflineSyncResult{0, 1, 1}));
    const auto conflicts = test::waitFor(f.client->sync().registrationConflicts());
    QCOMPARE(conflicts.size(), 1);
    f.server.clearRequests();

    // keepServer needs the server record's id, so without one it fails before any request is made.
    const auto error = apiFailureOf(
        f.client->sync().resolveRegistrationConflict(conflicts[0], RegistrationConflictStrategy::keepServer));
    QVERIFY(error);
    QCOMPARE(error->code(), QStringLiteral("registration_conflict_context_missing"));
    QCOMPARE(error->message(),
             QStringLiteral("La version serveur est absente : actualisez les inscriptions avant de décider."));
    // There is no HTTP status, since no exchange took place.
    QCOMPARE(error->statusCode(), std::nullopt);
    QCOMPARE(f.server.requests().size(), 0);
    QCOMPARE(outbox(f).size(), 1);
}

// A broken list kept on this device must not make the server's acceptance look undone: the entry
// would be sent again and again.
void ApiSyncTest::acceptedRegistrationLeavesTheOutboxWhateverTheCache()
{
    ClientFixture f;
    f.signIn();
    // FakeReply::ok with id 31 accepts the registration.
    f.server.answer("/api/registrations", FakeReply::ok(Json{{"id", 31}}));
    // The cached data is a string rather than an array of rows.
    test::waitFor(f.store->writeCache(QStringLiteral("/api/registrations"), Json{{"data", "not a list"}}));
    test::waitFor(f.store->writeOutbox({entry("reg", "/api/registrations", 1, Json{{"student_id", 4}})}));

    // The sync still counts one entry as synced and empties the outbox.
    QCOMPARE(sync(f), (OfflineSyncResult{1, 0, 0}));
    QVERIFY(outbox(f).isEmpty());
    // A second run sends nothing, so the server saw exactly one request.
    QCOMPARE(sync(f), (OfflineSyncResult{0, 0, 0}));
    QCOMPARE(f.server.countTo("/api/registrations"), 1);
}

// Automatic runs wait out the backoff; the user's own request does not, conflicts excepted.
void ApiSyncTest::userSyncIgnoresTheBackoff()
{
    ClientFixture f;
    f.signIn();
    f.server.answer("/api/payments", FakeReply::ok(Json::object()));
    // Failed twice without the conflict flag, so it waits out a backoff; the other entry is a
    // conflict.
    const OfflineMutation waiting = entry("late", "/api/payments", 1).failed("down", false).failed("down", false);
    const OfflineMutation conflict = entry("taken", "/api/payments", 2).failed("taken", true);
    test::waitFor(f.store->writeOutbox({waiting, conflict}));

    // The automatic run sends nothing; the waiting entry and the conflict each appear in their own
    // figure.
    QCOMPARE(sync(f), (OfflineSyncResult{0, 1, 1}));
    QCOMPARE(f.server.countTo("/api/payments"), 0);
    // syncPending(true) sends the waiting entry anyway and still skips the conflict.
    QCOMPARE(test::waitFor(f.client->sync().syncPending(true)), (OfflineSyncResult{1, 0, 0}));
    const QList<RecordedRequest> sent = f.server.requestsTo("/api/payments");
    QCOMPARE(sent.size(), 1);
    // Even when forced, the entry goes out with its stored key.
    QCOMPARE(sent[0].header("Idempotency-Key"), std::optional<QByteArray>("key-late"));
    QCOMPARE(outbox(f).size(), 1);
    // Only the conflict is left.
    QCOMPARE(outbox(f)[0].id, QStringLiteral("taken"));
}

// The establishment and the account an entry was queued under go out with it, whatever is active
// now; another account's entries stay where they are, untouched.
void ApiSyncTest::eachEntryGoesOutWithItsAccountAndSchool()
{
    ClientFixture f;
    f.signIn(QStringLiteral("access-1"), QStringLiteral("refresh-1"), 6);
    // Ties the saved tokens to account 7, the account that owns five and six.
    test::waitFor(f.tokens->saveTokenAccount(QStringLiteral("7")));
    f.server.answer("/api/payments", FakeReply::ok(Json::object()));
    OfflineMutation inFive = entry("five", "/api/payments", 1);
    inFive.accountId = QStringLiteral("7");
    inFive.establishmentId = 5;
    OfflineMutation inSix = entry("six", "/api/payments", 2);
    inSix.accountId = QStringLiteral("7");
    inSix.establishmentId = 6;
    // Same establishment as five but another account, so it must be neither sent nor changed.
    OfflineMutation otherAccount = entry("other", "/api/payments", 3);
    otherAccount.accountId = QStringLiteral("8");
    otherAccount.establishmentId = 5;
    test::waitFor(f.store->writeOutbox({inFive, inSix, otherAccount}));

    // Only account 7's two entries are sent.
    QCOMPARE(sync(f), (OfflineSyncResult{2, 0, 0}));
    const QList<RecordedRequest> sent = f.server.requestsTo("/api/payments");
    QCOMPARE(sent.size(), 2);
    // Each request carries the establishment stored with its entry, 5 then 6 in creation order.
    QCOMPARE(sent[0].header("X-Quillmar-Establishment"), std::optional<QByteArray>("5"));
    QCOMPARE(sent[1].header("X-Quillmar-Establishment"), std::optional<QByteArray>("6"));
    // The other account's entry is left exactly as written.
    QCOMPARE(outbox(f), QList<OfflineMutation>{otherAccount});
}

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(ApiSyncTest)
#include "test_api_sync.moc"
