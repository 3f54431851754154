#pragma once

#include "quillmar_export.h"

#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <QtCore/QObject>
#include <QtCore/QString>

// The build data that ties the application to its push-messaging project on one platform.
struct QUILLMAR_EXPORT PushOptions {
    QString apiKey;
    QString appId;
    QString messagingSenderId;
    QString projectId;

    bool operator==(const PushOptions &other) const = default;
};

// A push message as the client hands it over. The application passes none of its content on.
struct QUILLMAR_EXPORT PushMessage {
    QString messageId;
};

enum class PushAuthorizationStatus { Authorized, Denied, NotDetermined, Provisional };

class PushMessagingClient;

// Runs for a message received while the application is in the background, in a context that the
// push client provides apart from the running application; `context` outlives the returned task.
using PushBackgroundHandler = std::function<QCoro::Task<>(PushMessagingClient &context, PushMessage message)>;

// What the application asks of the platform's push-messaging client. Failures are exceptions.
class QUILLMAR_EXPORT PushMessagingClient : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    ~PushMessagingClient() override;

    // The client of this build: on desktop one that never delivers a message and has no token.
    static std::shared_ptr<PushMessagingClient> createDefault();

    // Whether a push application has been initialised in this client's context.
    virtual bool hasInitializedApp() const = 0;
    virtual QCoro::Task<> initializeApp(PushOptions options) = 0;
    virtual void setBackgroundMessageHandler(PushBackgroundHandler handler) = 0;
    virtual QCoro::Task<> setForegroundPresentationOptions(bool alert, bool badge, bool sound) = 0;
    // The message whose notification launched the application, if one did.
    virtual QCoro::Task<std::optional<PushMessage>> initialMessage() = 0;
    virtual QCoro::Task<PushAuthorizationStatus> requestPermission() = 0;
    virtual QCoro::Task<std::optional<QString>> token() = 0;

signals:
    void foregroundMessageReceived(const PushMessage &message);
    // The user opened the application through a message's notification.
    void messageOpenedApp(const PushMessage &message);
    void tokenRefreshed(const QString &token);
};
