#pragma once

#include "quillmar_export.h"

#include <QtCore/QString>

// How the frame's synchronise controls look for the session's state.
class QUILLMAR_EXPORT SyncIndicators {
public:
    struct Look {
        QString icon;
        QString text; // the app bar button's tooltip, the sidebar action's label
        bool enabled = true;
        bool highlighted = false;

        bool operator==(const Look &other) const = default;
    };

    // The app bar button: refreshes the dashboard, so it waits while the session is busy.
    static Look appBarButton(bool offline, int pendingOperations, bool busy);
    // The sidebar action: replays the outbox, so it waits only for a running replay.
    static Look sidebarAction(bool offline, int pendingOperations, bool syncing);
};
