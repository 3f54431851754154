#pragma once

#include "widgets/window_services.h"

#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

// A window, never shown, for screen states tested without their view: a state adopted here tells
// the user things in this window's own snack bar, as it would in the window of its screen.
struct StateWindow {
    // The state must go before the window (declared after it), or the window would delete it.
    void adopt(QObject &state) { state.setParent(window.contentItem()); }
    SnackBars &snackBars() { return WindowServices::of(&window)->snackBars(); }

    QQuickWindow window;
};
