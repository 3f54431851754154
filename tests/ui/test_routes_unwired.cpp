// Every route of the dashboard, the module grid and the role portal, and every screen that another
// screen pushes, must lead to a screen of the module: a route naming a type that does not exist
// would open nothing when tapped.
#include "controllers/session_controller.h"
#include "screens/common/opened_screens.h"
#include "screens/dashboard/dashboard_routes.h"
#include "screens/module_list/modules_grid.h"
#include "screens/role_portal/role_portal_state.h"
#include "support/qml_harness.h"

#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

class RoutesUnwiredTest : public QObject {
    Q_OBJECT

private slots:
    void routes_unwired();
};

void RoutesUnwiredTest::routes_unwired()
{
    QmlHarness harness;
    QVERIFY(DashboardRoutes::typeExists(*harness.engine(), QStringLiteral("DashboardHome")));
    QVERIFY(!DashboardRoutes::typeExists(*harness.engine(), QStringLiteral("NoSuchScreenAnywhere")));

    QList<DashboardRoutes::Entry> rows = DashboardRoutes::entries();
    for (DashboardRoutes::Entry row : ModulesGrid::entries()) {
        row.name.prepend(QStringLiteral("grid "));
        rows.append(row);
    }
    rows.append(RolePortalScreenState::entries());
    for (const screens::OpenedScreen &opened : screens::kOpenedScreens) {
        rows.append({QStringLiteral("opened by %1").arg(QLatin1String(opened.openedBy)),
                     ScreenRoute{QString::fromLatin1(opened.typeName), {}}});
    }
    const QStringList unwired = DashboardRoutes::unwired(*harness.engine(), rows);
    for (const QString &route : unwired)
        qInfo().noquote() << "unwired:" << route;
    QCOMPARE(unwired, QStringList());
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(RoutesUnwiredTest)
#include "test_routes_unwired.moc"
