#include "widgets/pending_result.h"

#include <QtCore/QCoreApplication>

PendingResult::PendingResult() : m_state(std::make_shared<State>()) {}

void PendingResult::resolve(const QVariant &value) const
{
    if (m_state->value)
        return;
    // undefined from QML arrives as an invalid variant: the waiter sees null either way.
    m_state->value = value.isValid() ? value : null();
    const std::coroutine_handle<> waiter = std::exchange(m_state->waiter, {});
    if (!waiter)
        return;
    auto *app = QCoreApplication::instance();
    if (!app) {
        waiter.resume();
        return;
    }
    QMetaObject::invokeMethod(
        app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

bool PendingResult::isResolved() const
{
    return m_state->value.has_value();
}

QVariant PendingResult::null()
{
    return QVariant::fromValue(nullptr);
}
