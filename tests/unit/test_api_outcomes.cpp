// What each kind of change tells its caller, read from that change's own answer: sent with the
// server's answer, or kept in the outbox under the key it went out with.
#include "services/pupils_api.h"
#include "services/school_services_api.h"
#include "support/client_fixture.h"
#include "support/wait_for.h"

#include <QtTest/QtTest>

#include <functional>

namespace {

using Change = std::function<QCoro::Task<MutationOutcome>(ApiClient &)>;

QCoro::Task<MutationOutcome> newPupil(ApiClient &client)
{
    PupilsApi::NewStudent student;
    student.matricule = QStringLiteral("M-9");
    student.lastName = QStringLiteral("Kone");
    student.firstName = QStringLiteral("Awa");
    student.classId = 3;
    const MutationResult<StudentSummary> created = co_await client.pupils().createStudent(student);
    co_return created.outcome;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class ApiOutcomesTest : public QObject {
    Q_OBJECT

private slots:
    void sentGivesTheServersAnswer_data() { addChanges(); }
    void sentGivesTheServersAnswer();
    void unreachableGivesTheOutboxKey_data() { addChanges(); }
    void unreachableGivesTheOutboxKey();

private:
    static void addChanges();
};

// Every change of the client that can wait in the outbox.
void ApiOutcomesTest::addChanges()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Change>("change");
    const auto row = [](const char *name, const char *path, Change change) {
        QTest::newRow(name) << QString::fromLatin1(path) << std::move(change);
    };
    row("module record", "/api/notes", [](ApiClient &c) {
        return c.pupils().createModuleRecord(QStringLiteral("/api/notes"), Json{{"student_id", 4}, {"score", 12}});
    });
    row("pupil", "/api/students", newPupil);
    row("message", "/api/messages",
        [](ApiClient &c) { return c.pupils().sendMessage(QStringLiteral("Bonjour"), 12, std::nullopt); });
    row("message read", "/api/messages/31/read", [](ApiClient &c) { return c.pupils().markMessageRead(31); });
    row("notification read", "/api/notifications/5/read",
        [](ApiClient &c) { return c.pupils().markNotificationRead(5); });
    row("trip", "/api/transport/trips", [](ApiClient &c) {
        return c.schoolServices().createTransportTrip(QStringLiteral("aller"), 3, 2,
                                                      QDateTime(QDate(2026, 3, 2), QTime(7, 30)), 6);
    });
    row("boarding", "/api/transport/trips/9/attendance",
        [](ApiClient &c) { return c.schoolServices().markTransportAttendance(QStringLiteral("board"), 15, 9); });
    row("trip status", "/api/transport/trips/9/status",
        [](ApiClient &c) { return c.schoolServices().updateTransportTripStatus(QStringLiteral("started"), 9); });
    row("canteen", "/api/canteen", [](ApiClient &c) {
        return c.schoolServices().manageCanteen(Json{{"action", "meal"}, {"student_id", 4}});
    });
}

void ApiOutcomesTest::sentGivesTheServersAnswer()
{
    QFETCH(QString, path);
    QFETCH(Change, change);
    ClientFixture f;
    f.signIn();
    const Json answer{{"data", {{"id", 77}, {"queued", false}}}, {"meta", {{"api_version", "1.0"}}}};
    f.server.answer(path, FakeReply::json(201, answer));

    const MutationOutcome outcome = test::waitFor(change(*f.client));
    QVERIFY(!outcome.queued);
    QVERIFY(!outcome.outboxKey);
    QCOMPARE(outcome.answer, answer);
    QCOMPARE(f.server.countTo(path), 1);
    QVERIFY(test::waitFor(f.store->readOutbox()).isEmpty());
}

// The change's own connection drops while the rest of the server answers: the banner's flag is
// then set anew by the next read, and the change must still say it waits, and under which key.
void ApiOutcomesTest::unreachableGivesTheOutboxKey()
{
    QFETCH(QString, path);
    QFETCH(Change, change);
    ClientFixture f;
    f.signIn();
    f.server.closeWithoutAnswer(path);
    f.server.answer(QStringLiteral("/api/reference-data"), FakeReply::ok(Json::object()));

    const MutationOutcome outcome = test::waitFor(change(*f.client));
    QVERIFY(outcome.queued);
    QVERIFY(!outcome.outboxKey.value_or(QString()).isEmpty());
    QCOMPARE(outcome.answer["data"]["offline_operation_id"], Json(json::toStd(*outcome.outboxKey)));

    test::waitFor(f.client->pupils().referenceData());
    QVERIFY(!f.client->lastResponseOffline());

    const QList<OfflineMutation> outbox = test::waitFor(f.store->readOutbox());
    QCOMPARE(outbox.size(), 1);
    QCOMPARE(outbox.first().id, *outcome.outboxKey);
    QCOMPARE(outbox.first().path, path);
    // The key the server saw on the failed send is the one the replay sends again.
    const std::optional<QByteArray> sentKey = f.server.requestsTo(path).value(0).header("Idempotency-Key");
    QCOMPARE(sentKey.value_or(QByteArray()), outcome.outboxKey->toUtf8());
    QCOMPARE(outbox.first().idempotencyKey, outcome.outboxKey);
}

QTEST_GUILESS_MAIN(ApiOutcomesTest)
#include "test_api_outcomes.moc"
