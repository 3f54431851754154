/*
 * Maps module keys and tab indexes to the QML type a screen is built from, with the properties to
 * set on it. forModule scans the fixed table and otherwise falls back to the generic record list;
 * forTab chooses per tab from the role flags, testing driver first in tabs 1 and 2. entries
 * gathers one row per table entry and per distinct tab branch, and unwired compiles a probe
 * document for each row to list the routes whose QML type the engine cannot find.
 */
#include "screens/dashboard/dashboard_routes.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

#include <array>
#include <utility>

namespace {

using KeyScreen = std::pair<const char *, const char *>;

// Module keys with a dedicated screen, in the order they are tested.
constexpr std::array<KeyScreen, 13> kModuleScreens{{
    {"teacher_presence", "TeacherPresenceScreen"},
    {"contract_signature", "ProjectContractManagementScreen"},
    {"transport", "TransportScreen"},
    {"activity_authorizations", "ActivityAuthorizationsScreen"},
    {"orientation", "OrientationScreen"},
    {"admissions", "AdmissionsManagementScreen"},
    {"canteen", "CanteenManagementScreen"},
    {"canteen_billing", "CanteenBillingScreen"},
    {"infirmary", "InfirmaryScreen"},
    {"parent_teacher_meetings", "ParentTeacherMeetingsScreen"},
    {"library", "LibraryScreen"},
    {"extracurricular_activities", "ExtracurricularActivityManagementScreen"},
    {"announcements", "AnnouncementManagementScreen"},
}};

// The generic list screen for a key; embedded is true inside a tab page and false when opened from
// a quick action, and filters start empty.
ScreenRoute moduleList(const QString &key, bool embedded)
{
    return ScreenRoute{QStringLiteral("ModuleListScreen"), QVariantMap{{QStringLiteral("moduleKey"), key},
                                                                       {QStringLiteral("embedded"), embedded},
                                                                       {QStringLiteral("filters"), QVariantMap()}}};
}

// A screen built with no properties set.
ScreenRoute plain(const char *typeName)
{
    return ScreenRoute{QString::fromLatin1(typeName), {}};
}

} // namespace

ScreenRoute DashboardRoutes::forModule(const QString &key)
{
    // Linear scan in table order with exact comparison, so a key in another case falls through to
    // the list screen.
    for (const auto &[moduleKey, screen] : kModuleScreens) {
        if (key == QLatin1String(moduleKey))
            return plain(screen);
    }
    // For example "messages" has no entry and opens ModuleListScreen with moduleKey "messages",
    // not embedded.
    return moduleList(key, false);
}

ScreenRoute DashboardRoutes::forTab(int tab, const DashboardRoles &roles)
{
    // Tabs 0 to 3; any other index gives a default-built route.
    switch (tab) {
    case 0:
        return plain("DashboardHome");
    case 1:
        // The flags are not exclusive, so the order decides: a user who is both driver and parent
        // gets TransportScreen.
        if (roles.driver)
            return plain("TransportScreen");
        if (roles.parent || roles.student || roles.teacher)
            return plain("RolePortalScreen");
        return plain("StudentsScreen");
    case 2:
        if (roles.driver)
            return plain("TransportScreen");
        if (roles.teacher)
            return plain("TeacherPresenceScreen");
        // An accountant without the admin role sees payments; everyone else, an accountant who is
        // also admin included, sees attendance, both embedded in the tab.
        return moduleList(roles.accountantOnly ? QStringLiteral("payments") : QStringLiteral("attendance"), true);
    case 3:
        return plain("ModulesScreen");
    default:
        return {};
    }
}

QList<DashboardRoutes::Entry> DashboardRoutes::entries()
{
    QList<Entry> rows;
    // One row per table entry, built from the table directly rather than through forModule.
    for (const auto &[key, screen] : kModuleScreens)
        rows.append({QStringLiteral("module %1").arg(QLatin1String(key)), plain(screen)});
    // One key absent from the table stands for every fallback, since they all share
    // ModuleListScreen.
    rows.append({QStringLiteral("module (other)"), forModule(QStringLiteral("messages"))});
    DashboardRoles driver;
    driver.driver = true;
    DashboardRoles parent;
    parent.parent = true;
    DashboardRoles teacher;
    teacher.teacher = true;
    DashboardRoles accountant;
    accountant.accountantOnly = true;
    // Each flag set alone reaches one branch and the default-built flags reach the fallbacks;
    // parent stands for student and teacher in tab 1 because they share that branch.
    const DashboardRoles other;
    rows.append({QStringLiteral("tab 1 driver"), forTab(1, driver)});
    rows.append({QStringLiteral("tab 1 parent, student or teacher"), forTab(1, parent)});
    rows.append({QStringLiteral("tab 1 other"), forTab(1, other)});
    rows.append({QStringLiteral("tab 2 driver"), forTab(2, driver)});
    rows.append({QStringLiteral("tab 2 teacher"), forTab(2, teacher)});
    rows.append({QStringLiteral("tab 2 accountantOnly"), forTab(2, accountant)});
    rows.append({QStringLiteral("tab 2 other"), forTab(2, other)});
    rows.append({QStringLiteral("tab 3"), forTab(3, other)});
    return rows;
}

bool DashboardRoutes::typeExists(QQmlEngine &engine, const QString &typeName)
{
    // Compiling (not creating) a document that names the type: required properties do not matter.
    QQmlComponent probe(&engine);
    // The type is wrapped in a one-line document importing the app's module, with a base URL given
    // to the probe document.
    probe.setData(QStringLiteral("import Quillmar\n%1 {}\n").arg(typeName).toUtf8(),
                  QUrl(QStringLiteral("qrc:/quillmar/route_probe.qml")));
    // isReady is false when the document did not compile, as when the type name is unknown.
    return probe.isReady();
}

QStringList DashboardRoutes::unwired(QQmlEngine &engine, const QList<Entry> &rows)
{
    QStringList missing;
    for (const Entry &row : rows) {
        // Each row compiles its own probe, so a type used by several rows is checked and listed
        // once per row.
        if (!typeExists(engine, row.route.typeName))
            missing.append(QStringLiteral("%1: %2").arg(row.name, row.route.typeName));
    }
    return missing;
}
