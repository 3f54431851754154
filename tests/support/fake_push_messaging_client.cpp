/*
 * Each method first runs step(), which logs the method's name in calls and throws if it is the
 * failing step. A failed method is therefore still listed in calls but changes none of its fields.
 * After step() succeeds, each method stores its argument or returns the value a test put in a
 * field.
 */
#include "fake_push_messaging_client.h"

#include <stdexcept>
#include <utility>

void FakePushMessagingClient::step(const char *name)
{
    calls.append(QString::fromLatin1(name));
    // An empty failingStep matches no name, so by default no step fails.
    if (failingStep == QLatin1String(name))
        throw std::runtime_error(failureText.toStdString());
}

QCoro::Task<> FakePushMessagingClient::initializeApp(PushOptions options)
{
    step("initializeApp");
    initializedWith = std::move(options);
    // This is set only after step() succeeds, so a failed initializeApp leaves hasInitializedApp()
    // false.
    m_appInitialized = true;
    co_return;
}

void FakePushMessagingClient::setBackgroundMessageHandler(PushBackgroundHandler handler)
{
    step("setBackgroundMessageHandler");
    backgroundHandler = std::move(handler);
}

QCoro::Task<> FakePushMessagingClient::setForegroundPresentationOptions(bool alert, bool badge, bool sound)
{
    step("setForegroundPresentationOptions");
    // For example, (true, false, true) is stored as "1,0,1".
    presentation = QStringLiteral("%1,%2,%3").arg(int(alert)).arg(int(badge)).arg(int(sound));
    co_return;
}

QCoro::Task<std::optional<PushMessage>> FakePushMessagingClient::initialMessage()
{
    step("initialMessage");
    co_return launchMessage;
}

QCoro::Task<PushAuthorizationStatus> FakePushMessagingClient::requestPermission()
{
    step("requestPermission");
    co_return permission;
}

QCoro::Task<std::optional<QString>> FakePushMessagingClient::token()
{
    step("token");
    co_return tokenValue;
}
