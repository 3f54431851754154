/*
 * Settles a State shared with every copy and Awaiter once, storing a value or none. The suspended
 * coroutine is resumed through the application's event loop, so the caller of resolve or dismiss
 * finishes first.
 */
#include "widgets/pending_result.h"

#include <QtCore/QCoreApplication>

PendingResult::PendingResult() : m_state(std::make_shared<State>()) {}

void PendingResult::resolve(const QVariant &value) const
{
    // undefined from QML arrives as an invalid variant: the waiter sees null either way.
    settle(value.isValid() ? value : null());
}

void PendingResult::dismiss() const
{
    settle(std::nullopt);
}

void PendingResult::settle(std::optional<QVariant> value) const
{
    // Only the first resolve or dismiss counts; later ones keep the stored value.
    if (m_state->resolved)
        return;
    m_state->resolved = true;
    m_state->value = std::move(value);
    const std::coroutine_handle<> waiter = std::exchange(m_state->waiter, {});
    // No handle means nothing is suspended yet: a later co_await sees resolved and reads the value
    // at once.
    if (!waiter)
        return;
    auto *app = QCoreApplication::instance();
    // With no application object there is no loop to queue on, so the waiter resumes inside this
    // call.
    if (!app) {
        waiter.resume();
        return;
    }
    QMetaObject::invokeMethod(
        app, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
}

bool PendingResult::isResolved() const
{
    return m_state->resolved;
}

QVariant PendingResult::null()
{
    return QVariant::fromValue(nullptr);
}
