#pragma once

#include "services/local_notification_service.h"

#include <optional>
#include <QtCore/QString>

// A local-notification service that records its set-up and can be told to fail it.
class FakeLocalNotificationService final : public LocalNotificationService {
public:
    QCoro::Task<> initialize(LocalNotificationSettings settings) override;
    AndroidLocalNotifications *androidPart() override;

    std::optional<QString> failure; // the text initialize() throws, when set
    std::optional<LocalNotificationSettings> initializedWith;
    int androidPartLookups = 0;
};
