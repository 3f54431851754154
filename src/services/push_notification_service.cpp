/*
 * Works out at build time which platform runs and which push options it has. It wires the
 * push-messaging client to local notifications only on Android and iOS, and only when options are
 * present. initialize runs setUp once: success marks the service available and forwards token
 * renewals, while a thrown failure is logged and leaves the service unavailable. Foreground
 * messages and messages that opened the application all end in publish, which emits an event with
 * no content later from the event loop, and only when someone listens.
 */
#include "services/push_notification_service.h"

#include "services/local_notification_service.h"

#include <exception>
#include <QtCore/QDebug>
#include <QtCore/QMetaMethod>
#include <utility>

namespace {

const LocalNotificationSettings &localNotificationSettings()
{
    // The settings are built on the first call and shared by every later call, so set-up always
    // hands the local service the same settings object.
    static const LocalNotificationSettings settings{QStringLiteral("@mipmap/ic_launcher"), true, true, true};
    return settings;
}

bool isMobile(PushPlatform platform)
{
    return platform == PushPlatform::Android || platform == PushPlatform::Ios;
}

} // namespace

// The first matching macro wins. Android must be tested before Linux because Qt defines Q_OS_LINUX
// on Android as well.
PushPlatform currentPushPlatform()
{
#if defined(Q_OS_ANDROID)
    return PushPlatform::Android;
#elif defined(Q_OS_IOS)
    return PushPlatform::Ios;
#elif defined(Q_OS_WIN)
    return PushPlatform::Windows;
#elif defined(Q_OS_MACOS)
    return PushPlatform::MacOs;
#elif defined(Q_OS_LINUX)
    return PushPlatform::Linux;
#else
    return PushPlatform::Other;
#endif
}

std::optional<PushOptions> pushOptionsFor(PushPlatform platform)
{
    // The push project's identifiers come from the mobile build's compile definitions, so that
    // no key is written into the sources; a build without them has push switched off.
    switch (platform) {
    case PushPlatform::Android:
#if defined(QUILLMAR_PUSH_ANDROID_API_KEY) && defined(QUILLMAR_PUSH_ANDROID_APP_ID) &&                                 \
    defined(QUILLMAR_PUSH_SENDER_ID) && defined(QUILLMAR_PUSH_PROJECT_ID)
        // Each mobile platform needs all four definitions, and both platforms share the sender and
        // project ids.
        return PushOptions{QStringLiteral(QUILLMAR_PUSH_ANDROID_API_KEY), QStringLiteral(QUILLMAR_PUSH_ANDROID_APP_ID),
                           QStringLiteral(QUILLMAR_PUSH_SENDER_ID), QStringLiteral(QUILLMAR_PUSH_PROJECT_ID)};
#else
        return std::nullopt;
#endif
    case PushPlatform::Ios:
#if defined(QUILLMAR_PUSH_IOS_API_KEY) && defined(QUILLMAR_PUSH_IOS_APP_ID) && defined(QUILLMAR_PUSH_SENDER_ID) &&     \
    defined(QUILLMAR_PUSH_PROJECT_ID)
        return PushOptions{QStringLiteral(QUILLMAR_PUSH_IOS_API_KEY), QStringLiteral(QUILLMAR_PUSH_IOS_APP_ID),
                           QStringLiteral(QUILLMAR_PUSH_SENDER_ID), QStringLiteral(QUILLMAR_PUSH_PROJECT_ID)};
#else
        return std::nullopt;
#endif
    default:
        return std::nullopt;
    }
}

QCoro::Task<> firebaseMessagingBackgroundHandler(PushMessagingClient &context, PushMessage,
                                                 std::optional<PushOptions> options)
{
    // The handler initialises only when options exist and the context has no push application yet,
    // so handling many messages sets up only once. The message itself is ignored.
    if (options && !context.hasInitializedApp())
        co_await context.initializeApp(*options);
}

PushNotificationService &PushNotificationService::instance()
{
    // Both arguments read the same compile-time platform, so the options always match the platform
    // the service is given.
    static PushNotificationService service(currentPushPlatform(), pushOptionsFor(currentPushPlatform()),
                                           PushMessagingClient::createDefault(), LocalNotificationService::shared());
    return service;
}

PushNotificationService::PushNotificationService(PushPlatform platform, std::optional<PushOptions> options,
                                                 std::shared_ptr<PushMessagingClient> messaging,
                                                 std::shared_ptr<LocalNotificationService> localNotifications,
                                                 QObject *parent)
    : QObject(parent)
    , m_platform(platform)
    , m_options(std::move(options))
    , m_messaging(std::move(messaging))
    , m_localNotifications(std::move(localNotifications))
{
}

PushNotificationService::~PushNotificationService() = default;

QCoro::Task<> PushNotificationService::initialize()
{
    if (m_initializeCalled)
        co_return;
    // The flag is set before any await, so a second call made while set-up is still running
    // returns at once instead of starting it again.
    m_initializeCalled = true;
    // Desktop platforms and builds without options stop here, with available() false and no
    // connection made.
    if (!isMobile(m_platform) || !m_options)
        co_return;

    std::optional<QString> failure;
    try {
        co_await setUp(*m_options);
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
    } catch (...) {
        failure = QStringLiteral("erreur inconnue");
    }
    if (failure) {
        qDebug().noquote() << QStringLiteral("Notifications push indisponibles: ") + *failure;
        m_available = false;
        co_return;
    }
    m_available = true;
    // Forwarded only from here on: the session listens to renewals only when push is available.
    connect(m_messaging.get(), &PushMessagingClient::tokenRefreshed, this, &PushNotificationService::tokenRefreshed);
}

QCoro::Task<> PushNotificationService::setUp(PushOptions options)
{
    co_await m_messaging->initializeApp(options);
    // The handler keeps its own copy of the options, so it needs nothing of this service when the
    // client runs it in another context.
    m_messaging->setBackgroundMessageHandler([options](PushMessagingClient &context, PushMessage message) {
        return firebaseMessagingBackgroundHandler(context, std::move(message), options);
    });
    co_await initializeLocalNotifications();
    co_await m_messaging->setForegroundPresentationOptions(/*alert=*/true, /*badge=*/true, /*sound=*/true);
    m_subscriptions.append(connect(m_messaging.get(), &PushMessagingClient::foregroundMessageReceived, this,
                                   &PushNotificationService::handleForegroundMessage));
    m_subscriptions.append(
        connect(m_messaging.get(), &PushMessagingClient::messageOpenedApp, this, &PushNotificationService::publish));
    // A launch through a notification publishes one event, just as a message that opens the
    // running application does.
    if (co_await m_messaging->initialMessage())
        publish();
}

QCoro::Task<> PushNotificationService::initializeLocalNotifications()
{
    co_await m_localNotifications->initialize(localNotificationSettings());
    // Nothing of the Android-specific part is needed yet; looking it up is all set-up asks.
    [[maybe_unused]] AndroidLocalNotifications *androidPart = m_localNotifications->androidPart();
}

QCoro::Task<std::optional<QString>> PushNotificationService::requestPermissionAndToken()
{
    if (!m_available)
        co_return std::nullopt;
    const PushAuthorizationStatus status = co_await m_messaging->requestPermission();
    // Only an explicit denial gives none. NotDetermined and Provisional still go on to ask for the
    // token.
    if (status == PushAuthorizationStatus::Denied)
        co_return std::nullopt;
    co_return co_await m_messaging->token();
}

void PushNotificationService::publish()
{
    static const QMetaMethod signal = QMetaMethod::fromSignal(&PushNotificationService::events);
    // The signal's meta-method is looked up once and reused for every listener check.
    if (!isSignalConnected(signal))
        return;
    // Listeners hear of the message from the event loop, never inside the push client's callback.
    QMetaObject::invokeMethod(
        this, [this] { emit events(PushMessageEvent{}); }, Qt::QueuedConnection);
}

void PushNotificationService::handleForegroundMessage(const PushMessage &)
{
    publish();
}
