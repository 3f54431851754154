/*
 * Turns a grid width into a column count, tile proportions and paddings, then sizes one tile from
 * them. It also filters the module catalogue by the user's roles, staggers the tiles' entrances
 * and maps a module key to the screen it opens. Every function is static and keeps no state.
 * tileSize builds on layoutFor, and entries builds its rows through routeFor, so the route table
 * and what a tile opens cannot drift apart.
 */
#include "screens/module_list/modules_grid.h"

#include <QtCore/QVariantMap>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Keys with a screen of their own, in the order they are tested. Activity authorizations are left
// out on purpose: from the grid they open their record list. Canteen billing is not: its record
// list can neither generate, pay nor validate an invoice, and no other control of the application
// leads to its screen.
constexpr std::array<std::pair<const char *, const char *>, 12> kDedicatedScreens{{
    {"teacher_presence", "TeacherPresenceScreen"},
    {"transport", "TransportScreen"},
    {"orientation", "OrientationScreen"},
    {"admissions", "AdmissionsManagementScreen"},
    {"canteen", "CanteenManagementScreen"},
    {"canteen_billing", "CanteenBillingScreen"},
    {"infirmary", "InfirmaryScreen"},
    {"parent_teacher_meetings", "ParentTeacherMeetingsScreen"},
    {"library", "LibraryScreen"},
    {"extracurricular_activities", "ExtracurricularActivityManagementScreen"},
    {"announcements", "AnnouncementManagementScreen"},
    {"contract_signature", "ProjectContractManagementScreen"},
}};

} // namespace

ModulesGrid::Layout ModulesGrid::layoutFor(double width)
{
    // Starts from the narrow defaults of 2 columns at aspect 1.08. Widths from 800 get 3 columns
    // and widths from 1200 get 4, both at aspect 1.35. The paddings grow only from 900, so a width
    // of 850 gets 3 columns with the narrow paddings.
    Layout layout;
    if (width >= 800) {
        layout.columns = width >= 1200 ? 4 : 3;
        layout.aspect = 1.35;
    }
    if (width >= 900) {
        layout.sidePadding = 34;
        layout.topPadding = 26;
    }
    return layout;
}

QString ModulesGrid::iconStyleName(MaterialIcon::Style style)
{
    switch (style) {
    case MaterialIcon::Style::Outlined:
        return QStringLiteral("outlined");
    case MaterialIcon::Style::Round:
        return QStringLiteral("round");
    case MaterialIcon::Style::Filled:
        break;
    }
    return QStringLiteral("filled");
}

QSizeF ModulesGrid::tileSize(double width)
{
    const Layout layout = layoutFor(width);
    // This is the width left for tiles after both side paddings and the gaps between columns. For
    // example, a width of 1000 has 3 columns, a side padding of 34 and 2 gaps of 12, so 1000 − 68
    // − 24 = 908. Each tile is then about 302.7 wide and 302.7 / 1.35 ≈ 224.2 high.
    const double free = width - 2 * layout.sidePadding - (layout.columns - 1) * layout.gap;
    // A width smaller than the paddings and gaps leaves negative free space; the clamp keeps the
    // tile at zero size instead.
    const double tileWidth = std::max(0.0, free / layout.columns);
    return {tileWidth, tileWidth / layout.aspect};
}

QList<MvpModule> ModulesGrid::tilesFor(const QStringList &roles)
{
    QList<MvpModule> tiles;
    for (const MvpModule &module : mvpModules()) {
        if (module.isAllowedFor(roles))
            tiles.append(module);
    }
    return tiles;
}

int ModulesGrid::entranceDelay(int index)
{
    // The index is clamped to [0, 7]. Tile 0 waits 0 ms, tile 3 waits 195 ms, and tile 10 waits
    // 455 ms, the same as tile 7.
    return kEntranceStepMs * std::clamp(index, 0, kEntranceLastStep);
}

ScreenRoute ModulesGrid::routeFor(const QString &key)
{
    // A linear search where the first match wins; any key not in the table falls through to the
    // generic record list.
    for (const auto &[moduleKey, screen] : kDedicatedScreens) {
        if (key == QLatin1String(moduleKey))
            return ScreenRoute{QString::fromLatin1(screen), {}};
    }
    return ScreenRoute{QStringLiteral("ModuleListScreen"), QVariantMap{{QStringLiteral("moduleKey"), key},
                                                                       {QStringLiteral("embedded"), false},
                                                                       {QStringLiteral("filters"), QVariantMap()}}};
}

QList<DashboardRoutes::Entry> ModulesGrid::entries()
{
    QList<DashboardRoutes::Entry> rows;
    for (const auto &[key, screen] : kDedicatedScreens)
        rows.append({QStringLiteral("module %1").arg(QLatin1String(key)), routeFor(QLatin1String(key))});
    // The "messages" key is not in the table, so its route stands for every module that opens the
    // generic record list.
    rows.append({QStringLiteral("module (other)"), routeFor(QStringLiteral("messages"))});
    return rows;
}
