#pragma once

#include "quillmar_export.h"
#include "screens/dashboard/dashboard_roles.h"
#include "screens/dashboard/screen_route.h"

#include <QtCore/QList>
#include <QtCore/QStringList>

class QQmlEngine;

// Which screen the dashboard builds for a module key (its quick actions) and for each tab page.
class QUILLMAR_EXPORT DashboardRoutes {
public:
    // One row of the routing tables, named for listings ("module teacher_presence").
    struct Entry {
        QString name;
        ScreenRoute route;
    };

    // The screen opened for a module key; a key without a screen of its own opens its record list.
    static ScreenRoute forModule(const QString &key);
    static ScreenRoute forTab(int tab, const DashboardRoles &roles);

    // Every distinct row of both tables.
    static QList<Entry> entries();
    // True when the module's QML holds a type of that name.
    static bool typeExists(QQmlEngine &engine, const QString &typeName);
    // "<name>: <type>" for each row whose screen is not in the module yet.
    static QStringList unwired(QQmlEngine &engine, const QList<Entry> &rows);
};
