#pragma once

#include "quillmar_export.h"
#include "screens/dashboard/dashboard_roles.h"

#include <QtCore/QString>

// Texts and icons of the dashboard's four tabs. Titles test the roles parent, student, teacher,
// driver (tab 1) and accountantOnly, teacher, driver (tab 2); the pages (DashboardRoutes) test
// the driver first, so a driver who is a parent reads "Mes enfants" over the transport screen.
class QUILLMAR_EXPORT DashboardTabs {
public:
    enum class Surface { AppBar, Sidebar, BottomBar };
    static constexpr int kCount = 4;

    static QString title(int tab, const DashboardRoles &roles, Surface surface);
    // The icon's ligature name: drawn outlined, and filled for the selected tab.
    static QString icon(int tab, const DashboardRoles &roles);
};
