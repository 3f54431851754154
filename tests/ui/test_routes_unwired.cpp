// The routes of the dashboard, the module grid and the role portal whose screen is not in the
// module yet. Adding a screen makes this test fail until its rows leave the list below.
#include "screens/dashboard/dashboard_routes.h"
#include "screens/module_list/modules_grid.h"
#include "screens/role_portal/role_portal_state.h"
#include "controllers/session_controller.h"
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
    const QStringList unwired = DashboardRoutes::unwired(*harness.engine(), rows);
    for (const QString &route : unwired)
        qInfo().noquote() << "unwired:" << route;
    const QStringList expected{
        "module contract_signature: ProjectContractManagementScreen",
        "module canteen: CanteenManagementScreen",
        "module canteen_billing: CanteenBillingScreen",
        "module infirmary: InfirmaryScreen",
        "module library: LibraryScreen",
        "module extracurricular_activities: ExtracurricularActivityManagementScreen",
        "grid module canteen: CanteenManagementScreen",
        "grid module infirmary: InfirmaryScreen",
        "grid module library: LibraryScreen",
        "grid module extracurricular_activities: ExtracurricularActivityManagementScreen",
        "grid module contract_signature: ProjectContractManagementScreen",
        "portal infirmary: InfirmaryScreen",
    };
    QCOMPARE(unwired, expected);
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(RoutesUnwiredTest)
#include "test_routes_unwired.moc"
