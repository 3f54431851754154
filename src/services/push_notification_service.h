#pragma once

#include "quillmar_export.h"
#include "services/push_messaging_client.h"

#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <QtCore/QList>
#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

class LocalNotificationService;

enum class PushPlatform { Android, Ios, Windows, Linux, MacOs, Other };

// The platform this build runs on.
QUILLMAR_EXPORT PushPlatform currentPushPlatform();

// The push options of a platform, or none where push is not configured (every desktop system).
QUILLMAR_EXPORT std::optional<PushOptions> pushOptionsFor(PushPlatform platform);

// The handler the push client runs for a message received in the background: it only makes sure
// that a push application exists in that context. It touches nothing of the running application.
QUILLMAR_EXPORT QCoro::Task<>
firebaseMessagingBackgroundHandler(PushMessagingClient &context, PushMessage message,
                                   std::optional<PushOptions> options = pushOptionsFor(currentPushPlatform()));

// One push message reached the application. Its content is deliberately not passed on.
struct QUILLMAR_EXPORT PushMessageEvent {};

// Connects the client to push messaging and local notifications where the platform has them
// (Android and iOS). Elsewhere, the desktop systems included, set-up ends at once: the service
// stays unavailable, sends no event and has no token.
class QUILLMAR_EXPORT PushNotificationService : public QObject {
    Q_OBJECT

public:
    // The application's one service, over the running platform's clients; created on first use
    // and kept until the process ends.
    static PushNotificationService &instance();

    // A service for the given platform, options and clients. The application uses instance();
    // a service of its own serves tests and tools.
    PushNotificationService(PushPlatform platform, std::optional<PushOptions> options,
                            std::shared_ptr<PushMessagingClient> messaging,
                            std::shared_ptr<LocalNotificationService> localNotifications, QObject *parent = nullptr);
    ~PushNotificationService() override;

    // Tries set-up once per service, whatever its outcome; a failure is written as one debug
    // line and never reaches the caller.
    QCoro::Task<> initialize();
    // The push token once the user allowed notifications; none when the service is unavailable.
    QCoro::Task<std::optional<QString>> requestPermissionAndToken();

    bool initializeCalled() const { return m_initializeCalled; }
    bool available() const { return m_available; }
    LocalNotificationService &localNotifications() const { return *m_localNotifications; }
    // The connections to the push client's message streams; never cut.
    const QList<QMetaObject::Connection> &subscriptions() const { return m_subscriptions; }

signals:
    // Every listener receives every event, later from the event loop; an event that nobody
    // listens to when it is published is dropped.
    void events(PushMessageEvent event);
    // A renewed push token. Forwarded only once set-up succeeded, so never on desktop.
    void tokenRefreshed(const QString &token);

private:
    QCoro::Task<> setUp(PushOptions options);
    QCoro::Task<> initializeLocalNotifications();
    void publish();
    void handleForegroundMessage(const PushMessage &message);

    PushPlatform m_platform;
    std::optional<PushOptions> m_options;
    std::shared_ptr<PushMessagingClient> m_messaging;
    std::shared_ptr<LocalNotificationService> m_localNotifications;
    QList<QMetaObject::Connection> m_subscriptions;
    bool m_initializeCalled = false;
    bool m_available = false;
};

Q_DECLARE_METATYPE(PushMessageEvent)
