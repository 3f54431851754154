/*
 * Maps a tab index and the user's role flags to that tab's French title and icon ligature name.
 * Tabs 0 and 3 depend only on the surface, while tabs 1 and 2 take the first role that matches in
 * a fixed order. Any index outside 0–3 gives an empty string.
 */
#include "screens/dashboard/dashboard_tabs.h"

QString DashboardTabs::title(int tab, const DashboardRoles &roles, Surface surface)
{
    switch (tab) {
    case 0:
        return surface == Surface::BottomBar ? QStringLiteral("Accueil") : QStringLiteral("Tableau de bord");
    case 1:
        // The first matching role wins, so a user who is both parent and teacher reads "Mes
        // enfants". A user with none of these roles gets the staff title "Élèves".
        if (roles.parent)
            return QStringLiteral("Mes enfants");
        if (roles.student)
            return QStringLiteral("Ma scolarité");
        if (roles.teacher)
            return QStringLiteral("Mes classes");
        if (roles.driver)
            return QStringLiteral("Mes trajets");
        return QStringLiteral("Élèves");
    case 2:
        // accountantOnly is tested before teacher and driver, so an accountant-only user sees
        // "Paiements" whatever else is set.
        if (roles.accountantOnly)
            return QStringLiteral("Paiements");
        if (roles.teacher)
            return QStringLiteral("Appel");
        if (roles.driver)
            return QStringLiteral("Pointage");
        return QStringLiteral("Présences");
    case 3:
        // AppBar and BottomBar both read "Menu"; only the sidebar gets the longer title.
        return surface == Surface::Sidebar ? QStringLiteral("Tous les modules") : QStringLiteral("Menu");
    default:
        return QString();
    }
}

QString DashboardTabs::icon(int tab, const DashboardRoles &roles)
{
    switch (tab) {
    case 0:
        return QStringLiteral("home");
    case 1:
        if (roles.parent)
            return QStringLiteral("family_restroom");
        if (roles.student)
            return QStringLiteral("school");
        if (roles.teacher)
            return QStringLiteral("co_present");
        if (roles.driver)
            return QStringLiteral("directions_bus");
        return QStringLiteral("groups");
    case 2:
        // Only accountantOnly changes this icon; teachers and drivers keep fact_check even though
        // their titles differ.
        return roles.accountantOnly ? QStringLiteral("payments") : QStringLiteral("fact_check");
    case 3:
        return QStringLiteral("grid_view");
    default:
        return QString();
    }
}
