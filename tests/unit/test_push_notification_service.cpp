/*
 * Tests PushNotificationService against fake push-messaging and local-notification clients: set-up
 * runs only on Android and iOS with options, follows a fixed order of calls, and is tried at most
 * once per run. Setup wires a service to fresh fakes for each test, and its helpers block on the
 * service's coroutine tasks through test::waitFor. A message handler installed in init() collects
 * every log line into capturedLines, so tests can check that a failure logs exactly once and that
 * quiet paths log nothing. Signals are watched with QSignalSpy, often through QTRY_COMPARE,
 * because events reach listeners through the event loop.
 */
#include "services/local_notification_service.h"
#include "services/push_notification_service.h"
#include "support/fake_local_notification_service.h"
#include "support/fake_push_messaging_client.h"

#include "support/wait_for.h"
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <QtCore/QCoreApplication>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

// Registered so these types can be stored in QTest data columns and read back with QFETCH.
Q_DECLARE_METATYPE(PushPlatform)
Q_DECLARE_METATYPE(PushAuthorizationStatus)
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Shared by all tests; init() clears it and cleanup() restores the previous handler, so lines from
// one test never carry into the next.
QStringList capturedLines;
QtMessageHandler previousHandler = nullptr;

// Keeps only the message text; type and context are dropped, so comparisons ignore the log level.
void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLines.append(message);
}

// Default options for mobile set-ups; tests compare what the fakes received against this same
// value.
const PushOptions kOptions{QStringLiteral("test-key"), QStringLiteral("1:42:android:test"), QStringLiteral("42"),
                           QStringLiteral("quillmar-test")};

// A service for one platform over fresh fakes.
struct Setup {
    // Passing nullopt builds a service that should stay unavailable even on a mobile platform;
    // members are initialized in declaration order, so both fakes exist before the service that
    // takes them.
    explicit Setup(PushPlatform platform, std::optional<PushOptions> options = kOptions)
        : messaging(std::make_shared<FakePushMessagingClient>())
        , local(std::make_shared<FakeLocalNotificationService>())
        , service(platform, std::move(options), messaging, local)
    {
    }

    // Both helpers run the service's task to completion, so the test can read results right after
    // the call.
    void initialize() { test::waitFor(service.initialize()); }
    std::optional<QString> token() { return test::waitFor(service.requestPermissionAndToken()); }

    std::shared_ptr<FakePushMessagingClient> messaging;
    std::shared_ptr<FakeLocalNotificationService> local;
    // Declared last, so it is built after the fakes it uses and destroyed before them.
    PushNotificationService service;
};

} // namespace

class TestPushNotificationService : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void inactivePlatformsStayUnavailable_data();
    void inactivePlatformsStayUnavailable();
    void sharedInstanceOnThisSystem();
    void mobileSetUp_data();
    void mobileSetUp();
    void eventsReachEveryListener();
    void eventsWithoutListenersAreDropped();
    void launchMessageIsPublished();
    void setUpFailure_data();
    void setUpFailure();
    void permissionAndToken_data();
    void permissionAndToken();
    void tokenRenewalsOnlyOnceAvailable();
    void backgroundHandler();
};

void TestPushNotificationService::init()
{
    capturedLines.clear();
    // Keeps the returned handler so cleanup() can reinstall it; init() runs before each test
    // function and before each data row.
    previousHandler = qInstallMessageHandler(capture);
}

void TestPushNotificationService::cleanup()
{
    qInstallMessageHandler(previousHandler);
}

void TestPushNotificationService::inactivePlatformsStayUnavailable_data()
{
    QTest::addColumn<PushPlatform>("platform");
    QTest::addColumn<bool>("withOptions");

    QTest::newRow("windows") << PushPlatform::Windows << true;
    QTest::newRow("linux") << PushPlatform::Linux << true;
    QTest::newRow("macos") << PushPlatform::MacOs << true;
    QTest::newRow("other") << PushPlatform::Other << true;
    QTest::newRow("android without options") << PushPlatform::Android << false;
    QTest::newRow("ios without options") << PushPlatform::Ios << false;
}

void TestPushNotificationService::inactivePlatformsStayUnavailable()
{
    QFETCH(PushPlatform, platform);
    QFETCH(bool, withOptions);
    // The two rows without options expect mobile platforms to behave like desktop ones.
    Setup setup(platform, withOptions ? std::optional(kOptions) : std::nullopt);
    QSignalSpy events(&setup.service, &PushNotificationService::events);
    QSignalSpy tokens(&setup.service, &PushNotificationService::tokenRefreshed);

    auto first = setup.service.initialize();
    // With nothing to set up, initialize() returns a task that has already finished.
    QVERIFY(first.isReady()); // nothing to wait for
    test::waitFor(std::move(first));
    QVERIFY(setup.service.initializeCalled());
    QVERIFY(!setup.service.available());
    // A second initialize() must stay silent as well.
    setup.initialize();

    QCOMPARE(setup.token(), std::optional<QString>());
    // Fake push traffic on an inactive service must cause no client calls, handlers,
    // subscriptions, signals or log lines.
    setup.messaging->deliverForeground();
    setup.messaging->openFromNotification();
    setup.messaging->renewToken(QStringLiteral("t"));
    // Runs any queued deliveries before counting, so a count of zero means nothing was sent.
    QCoreApplication::processEvents();

    QVERIFY(setup.messaging->calls.isEmpty());
    QVERIFY(!setup.messaging->backgroundHandler);
    QVERIFY(!setup.local->initializedWith);
    QVERIFY(setup.service.subscriptions().isEmpty());
    QCOMPARE(events.count(), 0);
    QCOMPARE(tokens.count(), 0);
    QCOMPARE(capturedLines, QStringList());
}

void TestPushNotificationService::sharedInstanceOnThisSystem()
{
    PushNotificationService &service = PushNotificationService::instance();
    QCOMPARE(&PushNotificationService::instance(), &service);
    // Runs only on a desktop host, where no push options are defined for the current platform.
    QVERIFY(currentPushPlatform() != PushPlatform::Android && currentPushPlatform() != PushPlatform::Ios);
    QCOMPARE(pushOptionsFor(currentPushPlatform()), std::optional<PushOptions>());

    auto task = service.initialize();
    QVERIFY(task.isReady());
    test::waitFor(std::move(task));
    QVERIFY(service.initializeCalled());
    QVERIFY(!service.available());
    QCOMPARE(test::waitFor(service.requestPermissionAndToken()), std::optional<QString>());
    QCOMPARE(capturedLines, QStringList());
}

void TestPushNotificationService::mobileSetUp_data()
{
    QTest::addColumn<PushPlatform>("platform");
    QTest::newRow("android") << PushPlatform::Android;
    QTest::newRow("ios") << PushPlatform::Ios;
}

void TestPushNotificationService::mobileSetUp()
{
    QFETCH(PushPlatform, platform);
    Setup setup(platform);
    setup.initialize();

    QVERIFY(setup.service.available());
    // Set-up order: push core, background handler, presentation options, then the launch message;
    // setUpFailure relies on this order to know which calls precede a failure.
    QCOMPARE(setup.messaging->calls, (QStringList{"initializeApp", "setBackgroundMessageHandler",
                                                  "setForegroundPresentationOptions", "initialMessage"}));
    QCOMPARE(setup.messaging->initializedWith, std::optional(kOptions));
    QVERIFY(setup.messaging->backgroundHandler);
    QCOMPARE(setup.messaging->presentation, QStringLiteral("1,1,1"));
    QVERIFY(setup.local->initializedWith.has_value());
    QCOMPARE(setup.local->androidPartLookups, 1);
    QCOMPARE(&setup.service.localNotifications(), setup.local.get());
    // Inactive set-ups leave this list empty; a completed one holds two entries.
    QCOMPARE(setup.service.subscriptions().size(), 2);
    QCOMPARE(capturedLines, QStringList());

    // Set-up is tried once per run.
    setup.initialize();
    // Still four calls: the second initialize() makes none.
    QCOMPARE(setup.messaging->calls.size(), 4);
}

void TestPushNotificationService::eventsReachEveryListener()
{
    Setup setup(PushPlatform::Android);
    setup.initialize();
    QSignalSpy first(&setup.service, &PushNotificationService::events);
    QSignalSpy second(&setup.service, &PushNotificationService::events);

    setup.messaging->deliverForeground();
    // Two deliveries, so two events are expected on each spy.
    setup.messaging->openFromNotification();
    // Listeners hear of it from the event loop, not inside the push client's call.
    QCOMPARE(first.count(), 0);
    // QTRY_COMPARE spins the event loop until the count reaches 2 or the wait times out.
    QTRY_COMPARE(first.count(), 2);
    QCOMPARE(second.count(), 2);
}

void TestPushNotificationService::eventsWithoutListenersAreDropped()
{
    Setup setup(PushPlatform::Ios);
    setup.initialize();
    setup.messaging->deliverForeground();
    // This spy connects after the first delivery; processing events afterwards must not hand it
    // that event, so an event raised with no listener is dropped rather than held.
    QSignalSpy late(&setup.service, &PushNotificationService::events);
    QCoreApplication::processEvents();
    QCOMPARE(late.count(), 0);

    setup.messaging->deliverForeground();
    QTRY_COMPARE(late.count(), 1);
}

void TestPushNotificationService::launchMessageIsPublished()
{
    Setup setup(PushPlatform::Android);
    // Set before initialize() so the initialMessage step finds it and publishes it as an event.
    setup.messaging->launchMessage = PushMessage{QStringLiteral("launch")};
    QSignalSpy events(&setup.service, &PushNotificationService::events);
    setup.initialize();
    QTRY_COMPARE(events.count(), 1);
    QVERIFY(setup.service.available());
}

void TestPushNotificationService::setUpFailure_data()
{
    QTest::addColumn<QString>("failingStep");
    QTest::addColumn<QStringList>("calls");

    // Each row names the step the fakes fail and the calls made up to it. The "local" row fails
    // after the background handler and before presentation options, which places
    // local-notification set-up between those two steps.
    QTest::newRow("push core") << "initializeApp" << QStringList{"initializeApp"};
    QTest::newRow("background handler") << "setBackgroundMessageHandler"
                                        << QStringList{"initializeApp", "setBackgroundMessageHandler"};
    QTest::newRow("local notifications") << "local" << QStringList{"initializeApp", "setBackgroundMessageHandler"};
    QTest::newRow("presentation options")
        << "setForegroundPresentationOptions"
        << QStringList{"initializeApp", "setBackgroundMessageHandler", "setForegroundPresentationOptions"};
    QTest::newRow("launch message") << "initialMessage"
                                    << QStringList{"initializeApp", "setBackgroundMessageHandler",
                                                   "setForegroundPresentationOptions", "initialMessage"};
}

void TestPushNotificationService::setUpFailure()
{
    QFETCH(QString, failingStep);
    Setup setup(PushPlatform::Android);
    // "local" selects the local-notification fake; any other value is a push-client step name.
    if (failingStep == QLatin1String("local"))
        setup.local->failure = QStringLiteral("service de push injoignable");
    else
        setup.messaging->failingStep = failingStep;

    setup.initialize(); // the failure does not reach the caller
    QVERIFY(setup.service.initializeCalled());
    QVERIFY(!setup.service.available());
    QTEST(setup.messaging->calls, "calls");
    // Every row expects this same single line, whichever step failed.
    QCOMPARE(capturedLines, QStringList{"Notifications push indisponibles: service de push injoignable"});

    QCOMPARE(setup.token(), std::optional<QString>());
    // A failed set-up is not retried: the calls and the log stay as they were.
    setup.initialize();
    QTEST(setup.messaging->calls, "calls");
    QCOMPARE(capturedLines.size(), 1);
}

void TestPushNotificationService::permissionAndToken_data()
{
    QTest::addColumn<PushAuthorizationStatus>("permission");
    QTest::addColumn<std::optional<QString>>("token");
    QTest::addColumn<std::optional<QString>>("expected");

    const std::optional<QString> token = QStringLiteral("push-token-1");
    QTest::newRow("authorized") << PushAuthorizationStatus::Authorized << token << token;
    QTest::newRow("provisional") << PushAuthorizationStatus::Provisional << token << token;
    QTest::newRow("not determined") << PushAuthorizationStatus::NotDetermined << token << token;
    // Only Denied stops before the token is asked for; provisional and not-determined statuses
    // still go on to fetch it.
    QTest::newRow("denied") << PushAuthorizationStatus::Denied << token << std::optional<QString>();
    QTest::newRow("no token") << PushAuthorizationStatus::Authorized << std::optional<QString>()
                              << std::optional<QString>();
}

void TestPushNotificationService::permissionAndToken()
{
    QFETCH(PushAuthorizationStatus, permission);
    QFETCH(std::optional<QString>, token);
    Setup setup(PushPlatform::Android);
    setup.messaging->permission = permission;
    setup.messaging->tokenValue = token;
    setup.initialize();
    // Drops the set-up calls so that only those made by requestPermissionAndToken are compared.
    setup.messaging->calls.clear();

    QTEST(setup.token(), "expected");
    const QStringList asked = permission == PushAuthorizationStatus::Denied ? QStringList{"requestPermission"}
                                                                            : QStringList{"requestPermission", "token"};
    QCOMPARE(setup.messaging->calls, asked);
}

void TestPushNotificationService::tokenRenewalsOnlyOnceAvailable()
{
    Setup setup(PushPlatform::Android);
    QSignalSpy tokens(&setup.service, &PushNotificationService::tokenRefreshed);
    // This renewal happens before set-up and must not be reported; only the renewal after
    // initialize() reaches the spy.
    setup.messaging->renewToken(QStringLiteral("before"));
    setup.initialize();
    setup.messaging->renewToken(QStringLiteral("after"));
    QCOMPARE(tokens.count(), 1);
    QCOMPARE(tokens.at(0).at(0).toString(), QStringLiteral("after"));

    Setup failed(PushPlatform::Android);
    // Failing even at the last step leaves the service unavailable, so later renewals are not
    // reported either.
    failed.messaging->failingStep = QStringLiteral("initialMessage");
    QSignalSpy none(&failed.service, &PushNotificationService::tokenRefreshed);
    failed.initialize();
    failed.messaging->renewToken(QStringLiteral("after"));
    QCOMPARE(none.count(), 0);
}

void TestPushNotificationService::backgroundHandler()
{
    Setup setup(PushPlatform::Android);
    setup.initialize();
    QVERIFY(setup.messaging->backgroundHandler);

    // A fresh background context gets its own push application with the same options...
    FakePushMessagingClient context;
    // The handler receives a separate client for the background context and initializes it with
    // the same options.
    test::waitFor(setup.messaging->backgroundHandler(context, PushMessage{QStringLiteral("bg")}));
    QCOMPARE(context.calls, QStringList{"initializeApp"});
    QCOMPARE(context.initializedWith, std::optional(kOptions));
    // ...once only.
    test::waitFor(setup.messaging->backgroundHandler(context, PushMessage{QStringLiteral("bg")}));
    QCOMPARE(context.calls, QStringList{"initializeApp"});

    // Without options, as on this system, the handler does nothing.
    FakePushMessagingClient desktop;
    // Calls the free function directly, without going through a service's set-up.
    test::waitFor(firebaseMessagingBackgroundHandler(desktop, PushMessage{}));
    QVERIFY(desktop.calls.isEmpty());
}

// QTEST_GUILESS_MAIN provides a QCoreApplication, which supplies the event loop these tests spin.
QTEST_GUILESS_MAIN(TestPushNotificationService)
#include "test_push_notification_service.moc"
