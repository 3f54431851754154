/*
 * Derives the look of the app bar's synchronise button and the sidebar's sync action from three
 * inputs: the offline flag, the count of pending operations and a busy or syncing flag. Zero or a
 * negative count means nothing is pending.
 */
#include "screens/dashboard/sync_indicators.h"

SyncIndicators::Look SyncIndicators::appBarButton(bool offline, int pendingOperations, bool busy)
{
    Look look;
    // Offline outranks pending changes for the icon. For example, 3 pending while online gives
    // cloud_upload with "3 modification(s) à synchroniser".
    if (offline)
        look.icon = QStringLiteral("cloud_off");
    else if (pendingOperations < 1)
        look.icon = QStringLiteral("refresh");
    else
        look.icon = QStringLiteral("cloud_upload");
    // The tooltip depends only on the count, so it still names the pending changes while offline.
    look.text = pendingOperations < 1 ? QStringLiteral("Actualiser et synchroniser")
                                      : QStringLiteral("%1 modification(s) à synchroniser").arg(pendingOperations);
    look.enabled = !busy;
    return look;
}

SyncIndicators::Look SyncIndicators::sidebarAction(bool offline, int pendingOperations, bool syncing)
{
    Look look;
    look.enabled = !syncing;
    if (offline) {
        look.icon = QStringLiteral("cloud_off");
        look.text = pendingOperations < 1
                        ? QStringLiteral("Mode hors ligne")
                        : QStringLiteral("Mode hors ligne · %1 opération(s) à synchroniser").arg(pendingOperations);
        // The action is highlighted when offline or when something waits; it stays plain only
        // online with nothing pending.
        look.highlighted = true;
    } else if (pendingOperations < 1) {
        look.icon = QStringLiteral("sync");
        look.text = QStringLiteral("Données synchronisées");
    } else {
        look.icon = QStringLiteral("sync");
        look.text = QStringLiteral("%1 opération(s) à synchroniser").arg(pendingOperations);
        look.highlighted = true;
    }
    return look;
}
