/*
 * Ties each lifecycle to its session as a Qt child, then finds it again from the session alone.
 */
#include "controllers/session_lifecycle.h"

#include "controllers/session_controller.h"

#include <stdexcept>

SessionLifecycle::SessionLifecycle(SessionController &session) : QObject(&session) {}

SessionLifecycle &SessionLifecycle::of(const SessionController &session)
{
    // Searches direct children only; finding none throws.
    auto *lifecycle = session.findChild<SessionLifecycle *>(QString(), Qt::FindDirectChildrenOnly);
    if (!lifecycle)
        throw std::logic_error("a session is made with its lifecycle");
    return *lifecycle;
}
