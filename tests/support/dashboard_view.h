#pragma once

#include "support/qml_harness.h"
#include "support/session_fixture.h"

#include <QtQuick/QQuickItem>

// The dashboard over the fixture's session, pushed on the harness's navigator and drawn once; null
// when it could not be made.
inline QQuickItem *dashboardFor(QmlHarness &harness, SessionFixture &s)
{
    QQuickItem *screen = harness.createScreen(QStringLiteral("DashboardScreen"),
                                              {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
    if (screen)
        harness.waitForFrame();
    return screen;
}
