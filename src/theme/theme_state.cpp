/*
 * Drives theme changes. setRoles picks the target theme and restarts a 0→1 animation. Each eased
 * value goes to step, which blends from the starting theme toward the target. finish then sets the
 * target itself.
 */
#include "theme/theme_state.h"

#include <QtCore/QEasingCurve>
#include <QtCore/QVariantAnimation>

// Members initialize in declaration order, so m_from is built before m_target and m_current copy
// it.
ThemeState::ThemeState(QObject *parent)
    : QObject(parent)
    , m_from(AppTheme::forRoles({}))
    , m_target(m_from)
    , m_current(m_from)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(kChangeDuration);
    m_animation->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { step(value.toDouble()); });
    connect(m_animation, &QVariantAnimation::finished, this, &ThemeState::finish);
}

ThemeState::~ThemeState() = default;

bool ThemeState::animating() const
{
    return m_animation->state() == QAbstractAnimation::Running;
}

void ThemeState::setRoles(const QStringList &roles)
{
    if (roles == m_roles)
        return;
    m_roles = roles;
    emit rolesChanged();

    AppTheme target = AppTheme::forRoles(roles);
    if (target == m_target)
        return;
    const bool wasAnimating = animating();
    // Starting again from m_current makes an interrupted change continue from the colours on
    // screen instead of jumping.
    m_animation->stop();
    m_from = m_current;
    m_target = std::move(target);
    m_animation->start();
    // animating() is true both before stop and after start, so animatingChanged fires only when no
    // change was already running.
    if (!wasAnimating)
        emit animatingChanged();
}

void ThemeState::step(double t)
{
    m_current = m_from.lerp(m_target, t);
    emit themeChanged();
}

void ThemeState::finish()
{
    // Takes the target exactly rather than relying on the last blended step.
    m_current = m_target;
    emit themeChanged();
    emit animatingChanged();
}
