#pragma once

#include "controllers/session_controller.h"
#include "services/json.h"
#include "services/push_notification_service.h"
#include "support/client_fixture.h"

#include <QtCore/QStringList>

// A SessionController over the fake server, restored signed out or signed in (user 7, first name
// "Ana", establishment 5 "École" with the given logo path), with a push service that is never
// available. The server keeps answering the session's own requests afterwards.
struct SessionFixture {
    enum class State { SignedOut, SignedIn };

    explicit SessionFixture(State state = State::SignedIn, QStringList roles = {QStringLiteral("ROLE_ADMIN")},
                            QString logoPath = QString());

    static Json userData(const QStringList &roles, const QString &logoPath);
    static Json dashboardData();

    ClientFixture fixture;
    PushNotificationService push;
    SessionController session;
};
