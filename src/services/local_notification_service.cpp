/*
 * Gives desktop a local-notification service whose initialization does nothing and which has no
 * Android part; shared() returns the same instance to every caller.
 */
#include "services/local_notification_service.h"

namespace {

class DesktopLocalNotificationService final : public LocalNotificationService {
public:
    QCoro::Task<> initialize(LocalNotificationSettings) override { co_return; }
    AndroidLocalNotifications *androidPart() override { return nullptr; }
};

} // namespace

LocalNotificationService::~LocalNotificationService() = default;

std::shared_ptr<LocalNotificationService> LocalNotificationService::shared()
{
    // Built once, on the first call, and thread-safe under C++11 static initialization.
    static const auto service = std::make_shared<DesktopLocalNotificationService>();
    return service;
}
