#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class SessionController;

// How a signed-in session comes to its end, kept beside the session's observable state: whether a
// sign-in or a sign-out is running (a refusal of the server then adds nothing to what they do),
// and the announcement that the server ended the session. A child of its session, made with it.
class QUILLMAR_EXPORT SessionLifecycle : public QObject {
    Q_OBJECT

public:
    static inline const QString kSessionEndedNotice = QStringLiteral(
        "Votre session a expiré. Reconnectez-vous pour continuer ; les modifications qui n’ont pas encore "
        "été envoyées sont conservées.");

    explicit SessionLifecycle(SessionController &session);

    static SessionLifecycle &of(const SessionController &session);

    bool signingIn = false;
    // No replay starts while it is set, and the server's refusals are the sign-out's own business.
    bool signingOut = false;

signals:
    // The server refused to renew the sign-in and the session is signed out already: the sign-in
    // comes to the front, saying why.
    void sessionEnded();
};
