/*
 * initialize() records the settings it receives, but when failure is set it throws first, so
 * nothing is recorded. androidPart() only counts its lookups and returns null.
 */
#include "fake_local_notification_service.h"

#include <stdexcept>
#include <utility>

QCoro::Task<> FakeLocalNotificationService::initialize(LocalNotificationSettings settings)
{
    if (failure)
        throw std::runtime_error(failure->toStdString());
    initializedWith = std::move(settings);
    co_return;
}

AndroidLocalNotifications *FakeLocalNotificationService::androidPart()
{
    ++androidPartLookups;
    return nullptr;
}
