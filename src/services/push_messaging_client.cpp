#include "services/push_messaging_client.h"

namespace {

// Desktop systems have no push channel for this application: nothing is ever delivered, no
// permission is granted and there is no token.
class DesktopPushMessagingClient final : public PushMessagingClient {
public:
    bool hasInitializedApp() const override { return false; }
    QCoro::Task<> initializeApp(PushOptions) override { co_return; }
    void setBackgroundMessageHandler(PushBackgroundHandler) override {}
    QCoro::Task<> setForegroundPresentationOptions(bool, bool, bool) override { co_return; }
    QCoro::Task<std::optional<PushMessage>> initialMessage() override { co_return std::nullopt; }
    QCoro::Task<PushAuthorizationStatus> requestPermission() override { co_return PushAuthorizationStatus::Denied; }
    QCoro::Task<std::optional<QString>> token() override { co_return std::nullopt; }
};

} // namespace

PushMessagingClient::~PushMessagingClient() = default;

std::shared_ptr<PushMessagingClient> PushMessagingClient::createDefault()
{
    return std::make_shared<DesktopPushMessagingClient>();
}
