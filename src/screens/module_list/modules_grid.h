#pragma once

#include "models/module_catalogue.h"
#include "quillmar_export.h"
#include "screens/dashboard/dashboard_routes.h"
#include "screens/dashboard/screen_route.h"

#include <QtCore/QList>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The module grid of the dashboard's last tab: its layout for the width it is given, the modules
// the user may open, and the screen each one opens.
class QUILLMAR_EXPORT ModulesGrid {
public:
    struct Layout {
        int columns = 2;
        double aspect = 1.08; // tile width to height
        double sidePadding = 16;
        double topPadding = 12;
        double bottomPadding = 28;
        double gap = 12; // between tiles, both ways

        bool operator==(const Layout &other) const = default;
    };

    static constexpr int kEntranceStepMs = 65;
    static constexpr int kEntranceLastStep = 7;

    static Layout layoutFor(double width);
    // "filled", "outlined" or "round", as MaterialIcon's iconStyle takes it.
    static QString iconStyleName(MaterialIcon::Style style);
    // One tile's size in a grid of that width (never negative).
    static QSizeF tileSize(double width);
    // The catalogue's modules that these roles may open, in catalogue order.
    static QList<MvpModule> tilesFor(const QStringList &roles);
    // The entrance delay of the tile at `index`: the eighth and later wait as long as the eighth.
    static int entranceDelay(int index);
    // The screen a tile opens, besides the session: a dedicated screen, or the module's record
    // list (not embedded, no filters).
    static ScreenRoute routeFor(const QString &key);
    // The grid's own route rows: each dedicated screen, then "module (other)".
    static QList<DashboardRoutes::Entry> entries();
};
