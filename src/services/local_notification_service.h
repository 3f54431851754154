#pragma once

#include "quillmar_export.h"

#include <memory>
#include <qcoro/qcorotask.h>
#include <QtCore/QString>

// How the local-notification service is set up: build data.
struct QUILLMAR_EXPORT LocalNotificationSettings {
    QString androidIcon;
    bool requestAlertPermission = true;
    bool requestBadgePermission = true;
    bool requestSoundPermission = true;
};

// The Android-only part of the local-notification service; the application never looks inside.
class AndroidLocalNotifications;

// What the application asks of the platform's local-notification service. Failures are exceptions.
class QUILLMAR_EXPORT LocalNotificationService {
public:
    virtual ~LocalNotificationService();

    // The platform's one service; on desktop one that shows nothing.
    static std::shared_ptr<LocalNotificationService> shared();

    virtual QCoro::Task<> initialize(LocalNotificationSettings settings) = 0;
    // None on every platform but Android.
    virtual AndroidLocalNotifications *androidPart() = 0;
};
