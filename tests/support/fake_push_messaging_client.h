#pragma once

#include "services/push_messaging_client.h"

#include <optional>
#include <QtCore/QString>
#include <QtCore/QStringList>

// A push-messaging client that records what is asked of it, in order, in `calls`
// ("initializeApp", "setBackgroundMessageHandler", "setForegroundPresentationOptions",
// "initialMessage", "requestPermission", "token"). A step named in `failingStep` throws
// std::runtime_error with `failureText` instead of doing its work.
class FakePushMessagingClient final : public PushMessagingClient {
    Q_OBJECT

public:
    using PushMessagingClient::PushMessagingClient;

    bool hasInitializedApp() const override { return m_appInitialized; }
    QCoro::Task<> initializeApp(PushOptions options) override;
    void setBackgroundMessageHandler(PushBackgroundHandler handler) override;
    QCoro::Task<> setForegroundPresentationOptions(bool alert, bool badge, bool sound) override;
    QCoro::Task<std::optional<PushMessage>> initialMessage() override;
    QCoro::Task<PushAuthorizationStatus> requestPermission() override;
    QCoro::Task<std::optional<QString>> token() override;

    // What the messages of the platform would do.
    void deliverForeground() { emit foregroundMessageReceived(PushMessage{QStringLiteral("fg")}); }
    void openFromNotification() { emit messageOpenedApp(PushMessage{QStringLiteral("opened")}); }
    void renewToken(const QString &value) { emit tokenRefreshed(value); }

    QStringList calls;
    QString failingStep;
    QString failureText = QStringLiteral("service de push injoignable");
    std::optional<PushOptions> initializedWith;
    PushBackgroundHandler backgroundHandler;
    QString presentation; // "alert,badge,sound" as last set, each "1" or "0"
    std::optional<PushMessage> launchMessage;
    PushAuthorizationStatus permission = PushAuthorizationStatus::Authorized;
    std::optional<QString> tokenValue = QStringLiteral("push-token-1");

private:
    void step(const char *name);

    bool m_appInitialized = false;
};
