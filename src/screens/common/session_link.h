#pragma once

#include "controllers/session_controller.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace screens {

// Points a view state at another session and re-links the one connection through which the
// session's changes reach it. False when the session is the same (nothing was done).
template <typename Receiver>
bool relinkSession(QPointer<SessionController> &current, QMetaObject::Connection &link, SessionController *session,
                   Receiver *receiver, void (Receiver::*onChange)())
{
    if (current == session)
        return false;
    QObject::disconnect(link);
    current = session;
    link = session ? QObject::connect(session, &SessionController::changed, receiver, onChange)
                   : QMetaObject::Connection();
    return true;
}

} // namespace screens
