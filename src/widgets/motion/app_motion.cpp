#include "widgets/motion/app_motion.h"

#include "widgets/platform/reduced_motion.h"

#include <QtCore/QList>

namespace {

std::optional<bool> forced;
// The platform's value as last announced, so that a notice that changes nothing stays quiet.
std::optional<bool> announced;
// The QML singletons of every engine, told when the value changes. UI thread only.
QList<AppMotion *> instances;

} // namespace

AppMotion::AppMotion(QObject *parent) : QObject(parent)
{
    instances.append(this);
    if (!announced)
        announced = platformAnimationsDisabled();
    watchPlatformAnimations(&AppMotion::platformSettingChanged);
}

AppMotion::~AppMotion()
{
    instances.removeOne(this);
}

bool AppMotion::disabled()
{
    return forced ? *forced : platformAnimationsDisabled();
}

void AppMotion::setForcedForTesting(std::optional<bool> disabled)
{
    if (forced == disabled)
        return;
    forced = disabled;
    notifyAll();
}

void AppMotion::platformSettingChanged()
{
    const bool now = platformAnimationsDisabled();
    if (announced == now)
        return;
    announced = now;
    if (!forced)
        notifyAll();
}

void AppMotion::notifyAll()
{
    for (AppMotion *instance : std::as_const(instances))
        emit instance->disabledChanged();
}
