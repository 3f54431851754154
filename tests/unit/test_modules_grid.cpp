// The module grid: its layout by the width it is given, the tiles a user's roles open, the
// screen each tile opens and the tiles' staggered entrance.
#include "models/module_catalogue.h"
#include "screens/module_list/modules_grid.h"

#include <QtTest/QtTest>

class ModulesGridTest : public QObject {
    Q_OBJECT

private slots:
    void layoutByWidth_data();
    void layoutByWidth();
    void tileSizeFillsTheRow();
    void tilesForRoles_data();
    void tilesForRoles();
    void routeByKey_data();
    void routeByKey();
    void entranceDelayStopsAtTheEighthTile_data();
    void entranceDelayStopsAtTheEighthTile();
    void entriesListTheDedicatedScreensThenTheList();
};

// Below 800 there are two columns at aspect 1.08, from 800 three at 1.35, from 900 the paddings
// grow from 16/12 to 34/26, and from 1200 there are four columns; 799.5 still gets two columns, so
// the bound is width ≥ 800, not a rounded width.
void ModulesGridTest::layoutByWidth_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<double>("aspect");
    QTest::addColumn<double>("side");
    QTest::addColumn<double>("top");
    QTest::newRow("360") << 360.0 << 2 << 1.08 << 16.0 << 12.0;
    QTest::newRow("799") << 799.0 << 2 << 1.08 << 16.0 << 12.0;
    QTest::newRow("799.5") << 799.5 << 2 << 1.08 << 16.0 << 12.0;
    QTest::newRow("800") << 800.0 << 3 << 1.35 << 16.0 << 12.0;
    QTest::newRow("899") << 899.0 << 3 << 1.35 << 16.0 << 12.0;
    QTest::newRow("900") << 900.0 << 3 << 1.35 << 34.0 << 26.0;
    QTest::newRow("1199") << 1199.0 << 3 << 1.35 << 34.0 << 26.0;
    QTest::newRow("1200") << 1200.0 << 4 << 1.35 << 34.0 << 26.0;
    QTest::newRow("1920") << 1920.0 << 4 << 1.35 << 34.0 << 26.0;
}

void ModulesGridTest::layoutByWidth()
{
    QFETCH(double, width);
    QFETCH(int, columns);
    QFETCH(double, aspect);
    QFETCH(double, side);
    QFETCH(double, top);
    const ModulesGrid::Layout layout = ModulesGrid::layoutFor(width);
    QCOMPARE(layout.columns, columns);
    QCOMPARE(layout.aspect, aspect);
    QCOMPARE(layout.sidePadding, side);
    QCOMPARE(layout.topPadding, top);
    // The bottom padding and the gap stay the same at every width.
    QCOMPARE(layout.bottomPadding, 28.0);
    QCOMPARE(layout.gap, 12.0);
}

// Tile width is the width minus both side paddings and the gaps, split over the columns, and
// height is that width over the aspect; at 1200, (1200 − 68 − 36) / 4 = 274, and at 500, (500 − 32
// − 12) / 2 = 228.
void ModulesGridTest::tileSizeFillsTheRow()
{
    // 1200: four tiles and three gaps between 34 and 34.
    QCOMPARE(ModulesGrid::tileSize(1200), QSizeF(274, 274 / 1.35));
    // 500: two tiles and one gap between 16 and 16.
    QCOMPARE(ModulesGrid::tileSize(500), QSizeF(228, 228 / 1.08));
    // At 10 the sum comes out negative, and the size is clamped to zero instead.
    QCOMPARE(ModulesGrid::tileSize(10), QSizeF(0, 0));
}

// The administrator sees every module of the catalogue in catalogue order, no role or an unknown
// role sees none, and a parent sees the twenty keys listed, in that order.
void ModulesGridTest::tilesForRoles_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QStringList>("keys");

    QStringList all;
    for (const MvpModule &module : mvpModules())
        all.append(module.key);
    // The catalogue size is pinned at 26, so adding or dropping a module shows up here before the
    // role rows.
    QCOMPARE(all.size(), 26);

    QTest::newRow("administrator") << QStringList{QStringLiteral("ROLE_ADMIN")} << all;
    QTest::newRow("nobody") << QStringList() << QStringList();
    QTest::newRow("unknown role") << QStringList{QStringLiteral("ROLE_VISITEUR")} << QStringList();
    QTest::newRow("parent") << QStringList{QStringLiteral("ROLE_PARENT")}
                            << QStringList{"canteen_billing",
                                           "extracurricular_activities",
                                           "library",
                                           "infirmary",
                                           "parent_teacher_meetings",
                                           "orientation",
                                           "student_documents",
                                           "notes",
                                           "report_cards",
                                           "attendance",
                                           "sanctions",
                                           "timetable",
                                           "course_content",
                                           "resources",
                                           "payments",
                                           "fees",
                                           "transport",
                                           "announcements",
                                           "messages",
                                           "notifications"};
}

void ModulesGridTest::tilesForRoles()
{
    QFETCH(QStringList, roles);
    QFETCH(QStringList, keys);
    QStringList shown;
    for (const MvpModule &module : ModulesGrid::tilesFor(roles))
        shown.append(module.key);
    QCOMPARE(shown, keys);
}

// Keys with a dedicated screen open that screen; every other key opens the record list, including
// "activity_authorizations".
void ModulesGridTest::routeByKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("typeName");
    QTest::newRow("teacher presence") << "teacher_presence"
                                      << "TeacherPresenceScreen";
    QTest::newRow("transport") << "transport"
                               << "TransportScreen";
    QTest::newRow("orientation") << "orientation"
                                 << "OrientationScreen";
    QTest::newRow("admissions") << "admissions"
                                << "AdmissionsManagementScreen";
    QTest::newRow("canteen") << "canteen"
                             << "CanteenManagementScreen";
    QTest::newRow("canteen billing") << "canteen_billing"
                                     << "CanteenBillingScreen";
    QTest::newRow("infirmary") << "infirmary"
                               << "InfirmaryScreen";
    QTest::newRow("meetings") << "parent_teacher_meetings"
                              << "ParentTeacherMeetingsScreen";
    QTest::newRow("library") << "library"
                             << "LibraryScreen";
    QTest::newRow("activities") << "extracurricular_activities"
                                << "ExtracurricularActivityManagementScreen";
    QTest::newRow("announcements") << "announcements"
                                   << "AnnouncementManagementScreen";
    QTest::newRow("contracts") << "contract_signature"
                               << "ProjectContractManagementScreen";
    // A dedicated screen elsewhere, but the grid opens its record list.
    QTest::newRow("authorizations") << "activity_authorizations"
                                    << "ModuleListScreen";
    QTest::newRow("grades") << "notes"
                            << "ModuleListScreen";
    QTest::newRow("payments") << "payments"
                              << "ModuleListScreen";
    QTest::newRow("messages") << "messages"
                              << "ModuleListScreen";
}

void ModulesGridTest::routeByKey()
{
    QFETCH(QString, key);
    QFETCH(QString, typeName);
    const ScreenRoute route = ModulesGrid::routeFor(key);
    QCOMPARE(route.typeName, typeName);
    // A route to the record list carries the key, embedded false and empty filters; a dedicated
    // screen's route carries no properties.
    if (typeName == QLatin1String("ModuleListScreen")) {
        const QVariantMap expected{{QStringLiteral("moduleKey"), key},
                                   {QStringLiteral("embedded"), false},
                                   {QStringLiteral("filters"), QVariantMap()}};
        QCOMPARE(route.properties, expected);
    } else {
        QVERIFY(route.properties.isEmpty());
    }
}

// Tiles enter 65 ms apart and the delay stops growing at the eighth tile, index 7 (7 × 65 = 455),
// so the ninth and the last tile wait just as long.
void ModulesGridTest::entranceDelayStopsAtTheEighthTile_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("delay");
    QTest::newRow("first") << 0 << 0;
    QTest::newRow("second") << 1 << 65;
    QTest::newRow("eighth") << 7 << 455;
    QTest::newRow("ninth") << 8 << 455;
    QTest::newRow("last") << 25 << 455;
}

void ModulesGridTest::entranceDelayStopsAtTheEighthTile()
{
    QFETCH(int, index);
    QFETCH(int, delay);
    QCOMPARE(ModulesGrid::entranceDelay(index), delay);
}

void ModulesGridTest::entriesListTheDedicatedScreensThenTheList()
{
    // There are thirteen entries: the twelve dedicated screens of routeByKey, then one "(other)"
    // entry for the record list.
    const QList<DashboardRoutes::Entry> rows = ModulesGrid::entries();
    QCOMPARE(rows.size(), 13);
    QCOMPARE(rows.first().name, QStringLiteral("module teacher_presence"));
    QCOMPARE(rows.first().route.typeName, QStringLiteral("TeacherPresenceScreen"));
    QCOMPARE(rows.last().name, QStringLiteral("module (other)"));
    QCOMPARE(rows.last().route.typeName, QStringLiteral("ModuleListScreen"));
    // Each entry but the last is named "module <key>", and its route must equal routeFor of that
    // key; the last is skipped because "(other)" is no key.
    for (qsizetype i = 0; i + 1 < rows.size(); ++i)
        QCOMPARE(rows.at(i).route, ModulesGrid::routeFor(rows.at(i).name.mid(QStringLiteral("module ").size())));
}

QTEST_GUILESS_MAIN(ModulesGridTest)
#include "test_modules_grid.moc"
