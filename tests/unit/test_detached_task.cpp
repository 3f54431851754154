// Operations nobody awaits: whatever escapes them reaches the one handler, later as well as at once,
// and the user hears of it once, in French.
#include "controllers/session_controller.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/failure_notice.h"
#include "services/offline_store.h"
#include "services/push_notification_service.h"
#include "support/client_fixture.h"
#include "support/fake_local_notification_service.h"
#include "support/fake_push_messaging_client.h"
#include "support/forwarding_offline_store.h"
#include "support/wait_for.h"

#include <qcoro/qcorotimer.h>
#include <QtTest/QtTest>

#include <stdexcept>
#include <utility>

using namespace std::chrono_literals;

namespace {

QCoro::Task<> failAfter(std::chrono::milliseconds wait, int kind)
{
    if (wait.count() > 0)
        co_await QCoro::sleepFor(wait);
    if (kind == 1)
        throw std::runtime_error("broken invariant");
    if (kind == 2)
        throw ApiException(QStringLiteral("network_error"), QStringLiteral("Connexion impossible pour ana@ecole.test"));
}

// The local database, except that its next reading of the outbox fails as a failing disk would.
class FailingOnceStore final : public ForwardingOfflineStore {
public:
    using ForwardingOfflineStore::ForwardingOfflineStore;

    bool failNextRead = false;

    QCoro::Task<QList<OfflineMutation>> readOutbox() override
    {
        if (std::exchange(failNextRead, false))
            throw std::runtime_error("disk I/O error");
        return inner().readOutbox();
    }
};

} // namespace

class DetachedTaskTest : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        reported.clear();
        told.clear();
        quillmar::setUnhandledFailureHandler([this](const QString &what) { reported.append(what); });
        quillmar::setFailureNotice([this](const QString &message) { told.append(message); });
    }
    void cleanup()
    {
        quillmar::setUnhandledFailureHandler(
            [](const QString &what) { qFatal("A detached operation failed: %s", qPrintable(what)); });
        quillmar::setFailureNotice({});
    }

    void escapingFailuresReachTheHandler_data()
    {
        QTest::addColumn<int>("waitMs");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("success") << 0 << 0 << QString();
        QTest::newRow("failure at once") << 0 << 1 << QStringLiteral("broken invariant");
        QTest::newRow("failure after a wait") << 50 << 1 << QStringLiteral("broken invariant");
        // Only the code: an API message can quote what the user typed.
        QTest::newRow("api failure") << 20 << 2 << QStringLiteral("ApiException network_error");
    }
    void escapingFailuresReachTheHandler()
    {
        QFETCH(int, waitMs);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        quillmar::startDetached(failAfter(std::chrono::milliseconds(waitMs), kind));
        QTest::qWait(waitMs + 100);
        QCOMPARE(reported, expected.isEmpty() ? QStringList() : QStringList{expected});
        // The user is told of what no operation could report itself, not of an API failure
        // (the operation's own to show) nor of a success.
        QCOMPARE(told, kind == 1 ? QStringList{quillmar::kUnexpectedFailureNotice} : QStringList());
    }

    // A session refresh started from a view, whose queue cannot be read: the failure is
    // reported once, the user told once in French, and the session can refresh again.
    void failureOfSessionWorkLeavesTheSessionUsable()
    {
        ClientFixture f;
        auto store = std::make_shared<FailingOnceStore>(f.store);
        ApiClient client(ApiClientOptions{f.server.baseUrl(), f.tokens, store, std::chrono::seconds(5)});
        PushNotificationService push(PushPlatform::Linux, std::nullopt, std::make_shared<FakePushMessagingClient>(),
                                     std::make_shared<FakeLocalNotificationService>());
        SessionController session(client, &push);
        f.signIn();
        f.server.answer("/api/dashboard", FakeReply::ok(Json{{"metrics", {{"students", 30}}}}));

        store->failNextRead = true;
        quillmar::startDetached(session.refreshDashboard());
        QTRY_COMPARE_WITH_TIMEOUT(reported.size(), 1, 3000);
        QTest::qWait(100);
        QCOMPARE(reported, QStringList{QStringLiteral("disk I/O error")});
        QCOMPARE(told, QStringList{QStringLiteral("Une erreur inattendue est survenue. Vos données locales sont "
                                                  "conservées ; réessayez.")});
        QVERIFY(!session.busy());
        QVERIFY(!session.syncing());

        test::waitFor(session.refreshDashboard());
        QVERIFY(session.dashboard());
        QCOMPARE(session.dashboard()->metric(QStringLiteral("students")), std::optional<double>(30));
        QCOMPARE(reported.size(), 1);
        QCOMPARE(told.size(), 1);
    }

private:
    QStringList reported;
    QStringList told;
};

QTEST_GUILESS_MAIN(DetachedTaskTest)
#include "test_detached_task.moc"
