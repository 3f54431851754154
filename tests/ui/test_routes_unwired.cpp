// The dashboard's routes whose screen is not in the module yet. Adding a screen makes this test
// fail until the screen's row leaves the list below.
#include "screens/dashboard/dashboard_routes.h"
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

    const QStringList unwired = DashboardRoutes::unwired(*harness.engine());
    for (const QString &route : unwired)
        qInfo().noquote() << "unwired:" << route;
    const QStringList expected{
        "module teacher_presence: TeacherPresenceScreen",
        "module contract_signature: ProjectContractManagementScreen",
        "module transport: TransportScreen",
        "module activity_authorizations: ActivityAuthorizationsScreen",
        "module orientation: OrientationScreen",
        "module admissions: AdmissionsManagementScreen",
        "module canteen: CanteenManagementScreen",
        "module canteen_billing: CanteenBillingScreen",
        "module infirmary: InfirmaryScreen",
        "module parent_teacher_meetings: ParentTeacherMeetingsScreen",
        "module library: LibraryScreen",
        "module extracurricular_activities: ExtracurricularActivityManagementScreen",
        "module announcements: AnnouncementManagementScreen",
        "module (other): ModuleListScreen",
        "tab 1 driver: TransportScreen",
        "tab 1 parent, student or teacher: RolePortalScreen",
        "tab 1 other: StudentsScreen",
        "tab 2 driver: TransportScreen",
        "tab 2 teacher: TeacherPresenceScreen",
        "tab 2 accountantOnly: ModuleListScreen",
        "tab 2 other: ModuleListScreen",
        "tab 3: ModulesScreen",
    };
    QCOMPARE(unwired, expected);
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(RoutesUnwiredTest)
#include "test_routes_unwired.moc"
