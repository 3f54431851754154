#include "widgets/motion/app_motion.h"

#include "widgets/platform/reduced_motion.h"

#include <QtCore/QList>

namespace {

std::optional<bool> forced;
// The QML singletons of every engine, told when the forced value changes. UI thread only.
QList<AppMotion *> instances;

} // namespace

AppMotion::AppMotion(QObject *parent) : QObject(parent) { instances.append(this); }

AppMotion::~AppMotion() { instances.removeOne(this); }

bool AppMotion::disabled() { return forced ? *forced : platformAnimationsDisabled(); }

void AppMotion::setForcedForTesting(std::optional<bool> disabled) {
    if (forced == disabled)
        return;
    forced = disabled;
    for (AppMotion *instance : std::as_const(instances))
        emit instance->disabledChanged();
}
