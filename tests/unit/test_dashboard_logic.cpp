// The dashboard's rules: tabs and pages by role, the module routes, the account menu, the
// synchronise controls, the home's quick actions and figures, and the frame's actions against a
// loopback server.
#include "controllers/session_controller.h"
#include "models/api_user.h"
#include "models/module_catalogue.h"
#include "screens/dashboard/account_menu.h"
#include "screens/dashboard/dashboard_home.h"
#include "screens/dashboard/dashboard_routes.h"
#include "screens/dashboard/dashboard_screen_state.h"
#include "screens/dashboard/dashboard_tabs.h"
#include "screens/dashboard/sync_indicators.h"
#include "services/push_notification_service.h"
#include "support/client_fixture.h"
#include "support/fake_local_notification_service.h"
#include "support/fake_push_messaging_client.h"
#include "support/wait_for.h"

#include <QtTest/QtTest>

namespace {

// Builds the user record that both the login answer and /api/me return. It has id 7, the given
// roles, a current establishment with id 5, and two establishments with ids 5 and 6. The later
// account menu has six entries because this user has two establishments.
Json userData(const QStringList &roles)
{
    // The roles are built as a JSON array, one string per role, so an empty role list still
    // produces an array.
    Json roleList = Json::array();
    for (const QString &role : roles)
        roleList.push_back(json::toStd(role));
    return Json{{"id", 7},
                {"identifier", "ana@ecole.test"},
                {"first_name", "Ana"},
                {"roles", roleList},
                {"establishment", {{"id", 5}, {"name", "École"}}},
                {"establishments", {{{"id", 5}, {"name", "École"}}, {{"id", 6}, {"name", "Annexe"}}}}};
}

// A session signed in by password against a fresh server.
struct SignedIn {
    // Every endpoint the sign-in and the later actions touch is given an answer first. The
    // constructor then waits on the password login, and qFatal stops the whole run if that fails,
    // because every test using this fixture depends on a signed-in session. The screen state
    // receives the session only after sign-in. The default role is admin.
    explicit SignedIn(const QStringList &roles = {QStringLiteral("ROLE_ADMIN")})
    {
        const Json user = userData(roles);
        // The login answer carries both tokens and the user, and /api/me returns the same user.
        f.server.answer("/api/auth/login",
                        FakeReply::ok(Json{{"access_token", "acc"}, {"refresh_token", "ref"}, {"user", user}}));
        f.server.answer("/api/me", FakeReply::ok(Json{{"user", user}}));
        f.server.answer("/api/dashboard", FakeReply::ok(Json{{"metrics", {{"students", 12}}}}));
        f.server.answer("/api/devices", FakeReply::ok(Json::object()));
        // Selecting establishment 6 is answered in advance, so a switch to that id reaches the
        // server and succeeds.
        f.server.answer("/api/establishments/6/select", FakeReply::ok(Json::object()));
        const bool ok = test::waitFor(session.login(QStringLiteral("ana@ecole.test"), QStringLiteral("secret")));
        if (!ok)
            qFatal("the fixture's sign-in failed");
        state.setSession(&session);
    }

    // Members are built in declaration order and destroyed in reverse. The fixture and push
    // service therefore exist before the session, which takes *f.client and &push, and the state,
    // built last, is destroyed first.
    ClientFixture f;
    // The push service is built with fake messaging and fake local notification clients, so
    // signing in never reaches a real platform service.
    PushNotificationService push{PushPlatform::Linux, std::nullopt, std::make_shared<FakePushMessagingClient>(),
                                 std::make_shared<FakeLocalNotificationService>()};
    SessionController session{*f.client, &push};
    DashboardScreenState state;
};

// Builds a user with the requested number of establishments, with ids counting up from 5. The
// first is named École and the others Annexe. The current establishment is the last one in the
// list. With userWith(2), ids 5 and 6 exist and 6 (Annexe) is current. With zero establishments,
// none is current.
ApiUser userWith(int establishments)
{
    ApiUser user;
    user.id = 1;
    user.identifier = QStringLiteral("ana@ecole.test");
    for (int i = 0; i < establishments; ++i)
        user.establishments.append(
            ApiEstablishment{5 + i, i == 0 ? QStringLiteral("École") : QStringLiteral("Annexe"), {}});
    // Choosing the last establishment as current is what marks Annexe, not École, with
    // check_circle in the menu rows.
    if (establishments > 0)
        user.establishment = user.establishments.last();
    return user;
}

// Flattens each entry into "text|icon|value" so a whole menu compares as one string list. A header
// or divider with empty fields shows as "Changer d etablissement||" or "||".
QStringList describe(const QList<AccountMenuEntry> &menu)
{
    QStringList lines;
    for (const AccountMenuEntry &entry : menu)
        lines.append(QStringList{entry.text, entry.icon, entry.value}.join(QLatin1Char('|')));
    return lines;
}

// Renders an action as "label|tab N" when it switches to a dashboard tab (tab >= 0), and as
// "label|moduleKey" otherwise.
QStringList describe(const QList<DashboardHome::QuickAction> &actions)
{
    QStringList lines;
    for (const DashboardHome::QuickAction &action : actions) {
        const QString effect = action.tab >= 0 ? QStringLiteral("tab %1").arg(action.tab) : action.moduleKey;
        lines.append(action.label + QLatin1Char('|') + effect);
    }
    return lines;
}

} // namespace

// The slots up to the home texts check pure functions. The last three build a SignedIn fixture
// against the loopback server and drive DashboardScreenState through its public calls.
class DashboardLogicTest : public QObject {
    Q_OBJECT

private slots:
    void tabsByRole_data();
    void tabsByRole();
    void fixedTabTexts();
    void tabIcons_data();
    void tabIcons();
    void moduleRoutes_data();
    void moduleRoutes();
    void accountMenu_data();
    void accountMenu();
    void establishmentValues_data();
    void establishmentValues();
    void syncControls_data();
    void syncControls();
    void quickActions_data();
    void quickActions();
    void metricCards();
    void metricLooks_data();
    void metricLooks();
    void formatNumber_data();
    void formatNumber();
    void gridColumns_data();
    void gridColumns();
    void homeTexts_data();
    void homeTexts();
    void webHandoffFailureShowsOneMessage_data();
    void webHandoffFailureShowsOneMessage();
    void establishmentEntrySwitches();
    void tabFollowsThePageView();
};

// Roles decide the titles and pages of tabs 1 and 2. Admin beats accountant for tab 2, so the pair
// shows attendance. Teacher keeps TeacherPresenceScreen even with accountant, but tab 2's title
// becomes "Paiements". Driver takes both pages even alongside parent, while tab 1's title comes
// from parent. No role at all falls back to the admin layout.
void DashboardLogicTest::tabsByRole_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QString>("tab1Title");
    QTest::addColumn<QString>("tab2Title");
    QTest::addColumn<QString>("tab1Page");
    QTest::addColumn<QString>("tab2Page");
    QTest::addColumn<QString>("tab2Module"); // the record list's module, when tab 2 shows one
    QTest::newRow("admin") << QStringList{"ROLE_ADMIN"} << "Élèves"
                           << "Présences"
                           << "StudentsScreen"
                           << "ModuleListScreen"
                           << "attendance";
    QTest::newRow("accountant only") << QStringList{"ROLE_COMPTABLE"} << "Élèves"
                                     << "Paiements"
                                     << "StudentsScreen"
                                     << "ModuleListScreen"
                                     << "payments";
    QTest::newRow("accountant and admin") << QStringList{"ROLE_COMPTABLE", "ROLE_ADMIN"} << "Élèves"
                                          << "Présences"
                                          << "StudentsScreen"
                                          << "ModuleListScreen"
                                          << "attendance";
    QTest::newRow("parent") << QStringList{"ROLE_PARENT"} << "Mes enfants"
                            << "Présences"
                            << "RolePortalScreen"
                            << "ModuleListScreen"
                            << "attendance";
    QTest::newRow("pupil") << QStringList{"ROLE_ELEVE"} << "Ma scolarité"
                           << "Présences"
                           << "RolePortalScreen"
                           << "ModuleListScreen"
                           << "attendance";
    QTest::newRow("teacher") << QStringList{"ROLE_ENSEIGNANT"} << "Mes classes"
                             << "Appel"
                             << "RolePortalScreen"
                             << "TeacherPresenceScreen"
                             << "";
    QTest::newRow("teacher and accountant only") << QStringList{"ROLE_ENSEIGNANT", "ROLE_COMPTABLE"} << "Mes classes"
                                                 << "Paiements"
                                                 << "RolePortalScreen"
                                                 << "TeacherPresenceScreen"
                                                 << "";
    QTest::newRow("driver") << QStringList{"ROLE_CHAUFFEUR"} << "Mes trajets"
                            << "Pointage"
                            << "TransportScreen"
                            << "TransportScreen"
                            << "";
    QTest::newRow("driver and parent") << QStringList{"ROLE_CHAUFFEUR", "ROLE_PARENT"} << "Mes enfants"
                                       << "Pointage"
                                       << "TransportScreen"
                                       << "TransportScreen"
                                       << "";
    QTest::newRow("no role") << QStringList{} << "Élèves"
                             << "Présences"
                             << "StudentsScreen"
                             << "ModuleListScreen"
                             << "attendance";
}

// Tabs 1 and 2 must have the same title on every surface. When tab 2 is the record list, it is
// embedded and has no filters. Tabs 0 and 3 route the same way whatever the roles.
void DashboardLogicTest::tabsByRole()
{
    QFETCH(QStringList, roles);
    QFETCH(QString, tab1Title);
    QFETCH(QString, tab2Title);
    QFETCH(QString, tab1Page);
    QFETCH(QString, tab2Page);
    QFETCH(QString, tab2Module);

    // The roles are turned into flags once and reused for every title and route check in this row.
    const DashboardRoles flags = DashboardRoles::from(roles);
    for (const auto surface :
         {DashboardTabs::Surface::AppBar, DashboardTabs::Surface::Sidebar, DashboardTabs::Surface::BottomBar}) {
        QCOMPARE(DashboardTabs::title(1, flags, surface), tab1Title);
        QCOMPARE(DashboardTabs::title(2, flags, surface), tab2Title);
    }
    QCOMPARE(DashboardRoutes::forTab(1, flags).typeName, tab1Page);
    const ScreenRoute tab2 = DashboardRoutes::forTab(2, flags);
    QCOMPARE(tab2.typeName, tab2Page);
    if (!tab2Module.isEmpty()) {
        QCOMPARE(tab2.properties.value("moduleKey").toString(), tab2Module);
        QCOMPARE(tab2.properties.value("embedded").toBool(), true);
        QVERIFY(tab2.properties.value("filters").toMap().isEmpty());
    }
    QCOMPARE(DashboardRoutes::forTab(0, flags).typeName, QStringLiteral("DashboardHome"));
    QCOMPARE(DashboardRoutes::forTab(3, flags).typeName, QStringLiteral("ModulesScreen"));
}

// With no role flags set, tabs 0 and 3 have fixed texts that depend only on the surface. The
// bottom bar uses the shorter "Accueil", and the sidebar spells out "Tous les modules".
void DashboardLogicTest::fixedTabTexts()
{
    const DashboardRoles flags;
    using S = DashboardTabs::Surface;
    QCOMPARE(DashboardTabs::title(0, flags, S::AppBar), QStringLiteral("Tableau de bord"));
    QCOMPARE(DashboardTabs::title(0, flags, S::Sidebar), QStringLiteral("Tableau de bord"));
    QCOMPARE(DashboardTabs::title(0, flags, S::BottomBar), QStringLiteral("Accueil"));
    QCOMPARE(DashboardTabs::title(3, flags, S::AppBar), QStringLiteral("Menu"));
    QCOMPARE(DashboardTabs::title(3, flags, S::Sidebar), QStringLiteral("Tous les modules"));
    QCOMPARE(DashboardTabs::title(3, flags, S::BottomBar), QStringLiteral("Menu"));
}

// Tab 0 is always home and tab 3 always grid_view. Tab 1 follows the dominant role: parent beats
// driver and pupil beats teacher. Tab 2 shows payments only for an accountant without admin.
void DashboardLogicTest::tabIcons_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QStringList>("icons");
    QTest::newRow("admin") << QStringList{"ROLE_ADMIN"} << QStringList{"home", "groups", "fact_check", "grid_view"};
    QTest::newRow("accountant only") << QStringList{"ROLE_COMPTABLE"}
                                     << QStringList{"home", "groups", "payments", "grid_view"};
    QTest::newRow("parent and driver") << QStringList{"ROLE_CHAUFFEUR", "ROLE_PARENT"}
                                       << QStringList{"home", "family_restroom", "fact_check", "grid_view"};
    QTest::newRow("pupil and teacher") << QStringList{"ROLE_ENSEIGNANT", "ROLE_ELEVE"}
                                       << QStringList{"home", "school", "fact_check", "grid_view"};
    QTest::newRow("teacher") << QStringList{"ROLE_ENSEIGNANT"}
                             << QStringList{"home", "co_present", "fact_check", "grid_view"};
    QTest::newRow("driver") << QStringList{"ROLE_CHAUFFEUR"}
                            << QStringList{"home", "directions_bus", "fact_check", "grid_view"};
}

// Each row lists four icons, so a passing row also confirms that DashboardTabs::kCount is four.
void DashboardLogicTest::tabIcons()
{
    QFETCH(QStringList, roles);
    QFETCH(QStringList, icons);
    QStringList shown;
    for (int tab = 0; tab < DashboardTabs::kCount; ++tab)
        shown.append(DashboardTabs::icon(tab, DashboardRoles::from(roles)));
    QCOMPARE(shown, icons);
}

// Keys with a dedicated screen map to that screen. Keys without one, such as notes and messages,
// fall through to the generic record list.
void DashboardLogicTest::moduleRoutes_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("screen");
    QTest::newRow("teacher presence") << "teacher_presence"
                                      << "TeacherPresenceScreen";
    QTest::newRow("contracts") << "contract_signature"
                               << "ProjectContractManagementScreen";
    QTest::newRow("transport") << "transport"
                               << "TransportScreen";
    QTest::newRow("authorizations") << "activity_authorizations"
                                    << "ActivityAuthorizationsScreen";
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
    QTest::newRow("notes") << "notes"
                           << "ModuleListScreen";
    QTest::newRow("messages") << "messages"
                              << "ModuleListScreen";
}

// Dedicated screens get no properties at all. The record list gets its module key, embedded false
// (unlike tab 2's embedded list), and a filters property.
void DashboardLogicTest::moduleRoutes()
{
    QFETCH(QString, key);
    QFETCH(QString, screen);
    const ScreenRoute route = DashboardRoutes::forModule(key);
    QCOMPARE(route.typeName, screen);
    if (screen == QLatin1String("ModuleListScreen")) {
        QCOMPARE(route.properties.value("moduleKey").toString(), key);
        QCOMPARE(route.properties.value("embedded").toBool(), false);
        QVERIFY(route.properties.contains("filters"));
    } else {
        QVERIFY(route.properties.isEmpty());
    }
}

// With at most one establishment, the menu is only the web portal and logout. With two, it starts
// with a header, then one entry per establishment whose value is "establishment:<id>". The current
// one gets check_circle and the others school. A divider follows, then web and logout.
void DashboardLogicTest::accountMenu_data()
{
    QTest::addColumn<int>("establishments");
    QTest::addColumn<QStringList>("entries");
    const QString web = QStringLiteral("Ouvrir mon portail web|open_in_browser|web");
    const QString logout = QStringLiteral("Se déconnecter|logout|logout");
    QTest::newRow("none") << 0 << QStringList{web, logout};
    QTest::newRow("one") << 1 << QStringList{web, logout};
    QTest::newRow("two, the second current") << 2 << QStringList{"Changer d etablissement||",
                                                                 "École|school|establishment:5",
                                                                 "Annexe|check_circle|establishment:6",
                                                                 "||",
                                                                 web,
                                                                 logout};
}

// For multi-establishment users, index 3 is the divider: it comes after the header and the two
// establishment entries.
void DashboardLogicTest::accountMenu()
{
    QFETCH(int, establishments);
    QFETCH(QStringList, entries);
    const QList<AccountMenuEntry> menu = AccountMenu::entries(userWith(establishments));
    QCOMPARE(describe(menu), entries);
    if (establishments > 1) {
        QCOMPARE(menu.first().kind, AccountMenuEntry::Kind::Header);
        QCOMPARE(menu.at(3).kind, AccountMenuEntry::Kind::Divider);
    }
}

// The id is read after the last colon and must parse as an integer. A non-number, an empty tail,
// or a value that is not an establishment entry gives no id. Lookup then searches userWith(2)'s
// ids 5 and 6, so 7 parses but finds nothing.
void DashboardLogicTest::establishmentValues_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<qint64>("id"); // -1: no id
    QTest::addColumn<QString>("found");
    QTest::newRow("known id") << "establishment:6" << qint64(6) << "Annexe";
    QTest::newRow("unknown id") << "establishment:7" << qint64(7) << "";
    // "establishment:x:5" gives 5, which userWith(2) names École.
    QTest::newRow("after the last colon") << "establishment:x:5" << qint64(5) << "École";
    QTest::newRow("no number") << "establishment:annexe" << qint64(-1) << "";
    QTest::newRow("nothing after the colon") << "establishment:" << qint64(-1) << "";
    QTest::newRow("other entry") << "web" << qint64(-1) << "";
}

void DashboardLogicTest::establishmentValues()
{
    QFETCH(QString, value);
    QFETCH(qint64, id);
    QFETCH(QString, found);
    // The column uses -1 to mean "no id", and the test maps it to nullopt for the comparison.
    QCOMPARE(AccountMenu::establishmentId(value), id < 0 ? std::nullopt : std::optional<qint64>(id));
    const std::optional<ApiEstablishment> establishment = AccountMenu::establishmentFor(userWith(2), value);
    QCOMPARE(establishment ? establishment->name : QString(), found);
}

// The app bar button shows cloud_off when offline, cloud_upload when changes are pending, and
// refresh otherwise. Its tooltip counts pending changes even when offline. In these rows it is
// disabled only while busy. The sidebar action shows cloud_off when offline and sync otherwise. It
// is highlighted when offline or pending and disabled only while syncing.
void DashboardLogicTest::syncControls_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("pending");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("syncing");
    QTest::addColumn<QString>("buttonIcon");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<bool>("buttonEnabled");
    QTest::addColumn<QString>("actionIcon");
    QTest::addColumn<QString>("actionLabel");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<bool>("actionEnabled");
    QTest::newRow("synchronised") << false << 0 << false << false << "refresh"
                                  << "Actualiser et synchroniser" << true << "sync"
                                  << "Données synchronisées" << false << true;
    QTest::newRow("five pending") << false << 5 << false << false << "cloud_upload"
                                  << "5 modification(s) à synchroniser" << true << "sync"
                                  << "5 opération(s) à synchroniser" << true << true;
    QTest::newRow("offline, nothing pending") << true << 0 << false << false << "cloud_off"
                                              << "Actualiser et synchroniser" << true << "cloud_off"
                                              << "Mode hors ligne" << true << true;
    QTest::newRow("offline, two pending") << true << 2 << false << false << "cloud_off"
                                          << "2 modification(s) à synchroniser" << true << "cloud_off"
                                          << "Mode hors ligne · 2 opération(s) à synchroniser" << true << true;
    QTest::newRow("busy: only the button waits") << false << 0 << true << false << "refresh"
                                                 << "Actualiser et synchroniser" << false << "sync"
                                                 << "Données synchronisées" << false << true;
    QTest::newRow("syncing: only the action waits") << false << 1 << false << true << "cloud_upload"
                                                    << "1 modification(s) à synchroniser" << true << "sync"
                                                    << "1 opération(s) à synchroniser" << true << false;
}

// Each look receives only one of the two flags. The button ignores syncing and the action ignores
// busy, which is why the last two rows disable just one control each.
void DashboardLogicTest::syncControls()
{
    QFETCH(bool, offline);
    QFETCH(int, pending);
    QFETCH(bool, busy);
    QFETCH(bool, syncing);
    QFETCH(QString, buttonIcon);
    QFETCH(QString, tooltip);
    QFETCH(bool, buttonEnabled);
    QFETCH(QString, actionIcon);
    QFETCH(QString, actionLabel);
    QFETCH(bool, highlighted);
    QFETCH(bool, actionEnabled);

    const SyncIndicators::Look button = SyncIndicators::appBarButton(offline, pending, busy);
    QCOMPARE(button.icon, buttonIcon);
    QCOMPARE(button.text, tooltip);
    QCOMPARE(button.enabled, buttonEnabled);
    const SyncIndicators::Look action = SyncIndicators::sidebarAction(offline, pending, syncing);
    QCOMPARE(action.icon, actionIcon);
    QCOMPARE(action.text, actionLabel);
    QCOMPARE(action.highlighted, highlighted);
    QCOMPARE(action.enabled, actionEnabled);
}

// Parent wins over teacher and pupil wins over driver, and an accountant-only user gets the staff
// set. "tab 1" and "tab 2" switch dashboard tabs. Every other effect opens a module, and the
// driver's first two actions both open transport.
void DashboardLogicTest::quickActions_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QStringList>("actions");
    // Shared because a parent who is also a teacher must see exactly the parent set.
    const QStringList parent{"Enfants|tab 1", "Notes|notes", "Paiements|payments", "Transport|transport",
                             "Autorisations|activity_authorizations"};
    QTest::newRow("parent") << QStringList{"ROLE_PARENT"} << parent;
    QTest::newRow("parent and teacher") << QStringList{"ROLE_ENSEIGNANT", "ROLE_PARENT"} << parent;
    QTest::newRow("pupil") << QStringList{"ROLE_ELEVE", "ROLE_CHAUFFEUR"}
                           << QStringList{"Scolarité|tab 1", "Emploi|timetable", "Devoirs|course_content",
                                          "Transport|transport"};
    QTest::newRow("teacher") << QStringList{"ROLE_ENSEIGNANT"}
                             << QStringList{"Classes|tab 1", "Appel|tab 2", "Notes|notes", "Messages|messages"};
    QTest::newRow("driver") << QStringList{"ROLE_CHAUFFEUR"}
                            << QStringList{"Trajets|transport", "Pointage|transport", "Alertes|notifications",
                                           "Messages|messages"};
    QTest::newRow("staff") << QStringList{"ROLE_COMPTABLE"}
                           << QStringList{"Élèves|tab 1", "Appel|tab 2", "Paiements|payments", "Messages|messages"};
}

// Checks the labels and effects, then the catalogue rule below for actions that open a module.
void DashboardLogicTest::quickActions()
{
    QFETCH(QStringList, roles);
    QFETCH(QStringList, actions);
    const QList<DashboardHome::QuickAction> shown = DashboardHome::quickActions(roles);
    QCOMPARE(describe(shown), actions);
    // A key that falls through to the record list must name a catalogue module.
    for (const DashboardHome::QuickAction &action : shown) {
        // Only module actions that land on the generic list are checked: the entry found in the
        // catalogue must carry the same key.
        if (action.tab < 0 &&
            DashboardRoutes::forModule(action.moduleKey).typeName == QLatin1String("ModuleListScreen"))
            QCOMPARE(moduleByKey(action.moduleKey).key, action.moduleKey);
    }
}

// Known keys get a French label and their own icon, values go through formatNumber, and
// monthly_payments gets the currency suffix. Four metrics give three cards here, and "teachers" is
// not among them.
void DashboardLogicTest::metricCards()
{
    DashboardData data;
    data.currency = QStringLiteral("FCFA");
    data.metrics = {{"students", 1248}, {"classes", 32}, {"monthly_payments", 1050}, {"teachers", 41}};
    const QList<DashboardHome::MetricCard> cards = DashboardHome::metricCards(data);
    QCOMPARE(cards.size(), 3);
    QCOMPARE(cards.at(0), (DashboardHome::MetricCard{"students", "Élèves", "1 248", "people_alt"}));
    QCOMPARE(cards.at(1), (DashboardHome::MetricCard{"classes", "Classes", "32", "meeting_room"}));
    QCOMPARE(cards.at(2),
             (DashboardHome::MetricCard{"monthly_payments", "Paiements du mois", "1 050 FCFA", "payments"}));

    data.currency = QStringLiteral("XOF");
    // 12.5 becomes "12.50 XOF". The unknown key visits still makes a card, using its key as label
    // and insights as icon.
    data.metrics = {{"monthly_payments", 12.5}, {"visits", 3}};
    const QList<DashboardHome::MetricCard> fewer = DashboardHome::metricCards(data);
    QCOMPARE(fewer.size(), 2);
    QCOMPARE(fewer.at(0).value, QStringLiteral("12.50 XOF"));
    QCOMPARE(fewer.at(1), (DashboardHome::MetricCard{"visits", "visits", "3", "insights"}));

    // Empty data produces no cards at all.
    QVERIFY(DashboardHome::metricCards(DashboardData()).isEmpty());
}

// Unknown keys keep the key as label and fall back to insights. "Students" with a capital letter
// is treated as unknown, so the lookup is case-sensitive.
void DashboardLogicTest::metricLooks_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("icon");
    QTest::newRow("absences today") << "absences_today"
                                    << "Absences aujourd’hui"
                                    << "person_off";
    QTest::newRow("passengers") << "passengers_today"
                                << "Passagers aujourd’hui"
                                << "groups";
    QTest::newRow("sanctions") << "sanctions_this_month"
                               << "Sanctions du mois"
                               << "gavel";
    QTest::newRow("sessions") << "timetable_sessions"
                              << "Séances"
                              << "calendar_month";
    QTest::newRow("evaluations") << "evaluations"
                                 << "Évaluations"
                                 << "edit_note";
    QTest::newRow("bulletins") << "bulletins"
                               << "Bulletins"
                               << "description";
    QTest::newRow("unknown") << "visits"
                             << "visits"
                             << "insights";
    QTest::newRow("case matters") << "Students"
                                  << "Students"
                                  << "insights";
}

void DashboardLogicTest::metricLooks()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    QFETCH(QString, icon);
    QCOMPARE(DashboardHome::metricLabel(key), label);
    QCOMPARE(DashboardHome::metricIcon(key), icon);
}

// Whole values print without decimals and fractional ones with exactly two. Spaces separate each
// group of three digits, and the sign comes before the digits. So 1234.5 gives "1 234.50" and
// 0.125 gives "0.13".
void DashboardLogicTest::formatNumber_data()
{
    QTest::addColumn<double>("number");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("three digits") << 950.0 << "950";
    QTest::newRow("four digits") << 1050.0 << "1 050";
    QTest::newRow("millions") << 1234567.0 << "1 234 567";
    QTest::newRow("negative") << -12500.0 << "-12 500";
    QTest::newRow("whole real") << 12.0 << "12";
    QTest::newRow("half") << 12.5 << "12.50";
    QTest::newRow("grouped with decimals") << 1234.5 << "1 234.50";
    QTest::newRow("rounded to two decimals") << 0.125 << "0.13";
    QTest::newRow("negative fraction") << -0.5 << "-0.50";
}

void DashboardLogicTest::formatNumber()
{
    QFETCH(double, number);
    QFETCH(QString, text);
    QCOMPARE(DashboardHome::formatNumber(number), text);
}

// Wide layouts switch to three columns at a width of 1050, while 1049 still gives two. Narrow
// layouts stay at two columns even at 1200.
void DashboardLogicTest::gridColumns_data()
{
    QTest::addColumn<bool>("wide");
    QTest::addColumn<double>("width");
    QTest::addColumn<int>("columns");
    QTest::newRow("wide 1049") << true << 1049.0 << 2;
    QTest::newRow("wide 1050") << true << 1050.0 << 3;
    QTest::newRow("narrow 1200") << false << 1200.0 << 2;
}

void DashboardLogicTest::gridColumns()
{
    QFETCH(bool, wide);
    QFETCH(double, width);
    QFETCH(int, columns);
    QCOMPARE(DashboardHome::gridColumns(wide, width), columns);
}

// The banner shows a sync message whenever one is given. Otherwise, offline shows a fixed text
// whatever is pending, and online always states the pending count, even 0. The status card appends
// the pending count to "Mode hors ligne" when offline, and says "Synchronisé" only when online
// with nothing pending.
void DashboardLogicTest::homeTexts_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("pending");
    QTest::addColumn<QString>("syncMessage"); // "-": none
    QTest::addColumn<QString>("banner");
    QTest::addColumn<QString>("status");
    QTest::newRow("offline, nothing pending") << true << 0 << "-"
                                              << "Mode hors ligne — dernières données enregistrées."
                                              << "Mode hors ligne";
    QTest::newRow("offline with a sync message") << true << 0 << "2 modification(s) synchronisee(s)."
                                                 << "2 modification(s) synchronisee(s)."
                                                 << "Mode hors ligne";
    QTest::newRow("offline, two pending") << true << 2 << "-"
                                          << "Mode hors ligne — dernières données enregistrées."
                                          << "Mode hors ligne · 2 opération(s) en attente";
    QTest::newRow("online, three pending") << false << 3 << "-"
                                           << "3 modification(s) en attente."
                                           << "3 opération(s) en attente";
    QTest::newRow("online, nothing pending") << false << 0 << "-"
                                             << "0 modification(s) en attente."
                                             << "Synchronisé";
}

void DashboardLogicTest::homeTexts()
{
    QFETCH(bool, offline);
    QFETCH(int, pending);
    QFETCH(QString, syncMessage);
    QFETCH(QString, banner);
    QFETCH(QString, status);
    // The "-" marker becomes nullopt so the banner function sees no sync message.
    const std::optional<QString> message =
        syncMessage == QLatin1String("-") ? std::nullopt : std::optional(syncMessage);
    QCOMPARE(DashboardHome::syncBannerText(offline, pending, message), banner);
    const DashboardHome::StatusCard card = DashboardHome::statusCard(offline, pending);
    QCOMPARE(card.text, status);
    QCOMPARE(card.offline, offline);
    // Waiting has an icon of its own, not the check of "Synchronisé".
    const QString icon = offline ? QStringLiteral("cloud_off")
                                 : (pending > 0 ? QStringLiteral("cloud_upload") : QStringLiteral("cloud_done"));
    QCOMPARE(card.icon, icon);

    // The first argument chooses between "Bienvenue, <name>" and "Bonjour, <name>" followed by the
    // emoji.
    QCOMPARE(DashboardHome::greeting(true, QStringLiteral("Ana Diallo")), QStringLiteral("Bienvenue, Ana Diallo"));
    QCOMPARE(DashboardHome::greeting(false, QStringLiteral("Ana Diallo")), QStringLiteral("Bonjour, Ana Diallo 👋"));
    DashboardData named;
    named.establishmentName = QStringLiteral("Lycée Moderne");
    DashboardData blank;
    blank.establishmentName = QString();
    QCOMPARE(DashboardHome::establishmentLine(named), QStringLiteral("Lycée Moderne"));
    // A blank establishment name and missing dashboard data both fall back to the same general
    // line.
    QCOMPARE(DashboardHome::establishmentLine(blank), QStringLiteral("Voici votre activité scolaire."));
    QCOMPARE(DashboardHome::establishmentLine(std::nullopt), QStringLiteral("Voici votre activité scolaire."));
}

// Each row fails the web portal hand-off in a different way. In every case the user sees one snack
// bar with the same generic text for 4000 ms, and exactly one hand-off request reaches the server.
void DashboardLogicTest::webHandoffFailureShowsOneMessage_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("url");
    QTest::newRow("server refuses with its own message") << 403 << "";
    QTest::newRow("answer without an address") << 200 << "";
    QTest::newRow("address the client will not open") << 200 << "file:///etc/passwd";
    // No URL launcher answers in a test program: the launch reports false.
    QTest::newRow("launcher reports false") << 200 << "https://portail.ecole.test/sso/abc";
}

// Rows with status 200 answer with the row's url. Other rows answer with a JSON error whose own
// message is expected not to reach the snack bar.
void DashboardLogicTest::webHandoffFailureShowsOneMessage()
{
    QFETCH(int, status);
    QFETCH(QString, url);
    SignedIn s;
    if (status == 200)
        s.f.server.answer("/api/auth/web-handoff", FakeReply::ok(Json{{"url", json::toStd(url)}}));
    else
        s.f.server.answer("/api/auth/web-handoff",
                          FakeReply::json(status, Json{{"error", {{"code", "forbidden"}, {"message", "Refusé."}}}}));
    QSignalSpy snackBars(&s.state, &DashboardScreenState::snackBarRequested);
    s.state.chooseAccountEntry(QStringLiteral("web"));
    // Waits up to 5 s for the first snack bar. The count is taken right after it arrives.
    QVERIFY(snackBars.wait(5000));
    QCOMPARE(snackBars.size(), 1);
    QCOMPARE(snackBars.first().at(0).toString(),
             QStringLiteral("Impossible d’ouvrir le portail web. Vérifiez votre connexion."));
    QCOMPARE(snackBars.first().at(1).toInt(), 4000);
    // A single request shows the hand-off is not retried after the failure.
    QCOMPARE(s.f.server.countTo("/api/auth/web-handoff"), 1);
}

// Entries with an id of 99, which is not in the user's list, or with no id are ignored without
// emitting session changes. The 100 ms wait gives any queued work a chance to emit first. Choosing
// id 6 then posts one select request, and the session ends up not busy after at least two change
// notices.
void DashboardLogicTest::establishmentEntrySwitches()
{
    SignedIn s;
    QSignalSpy notices(&s.session, &SessionController::changed);
    s.state.chooseAccountEntry(QStringLiteral("establishment:99"));
    s.state.chooseAccountEntry(QStringLiteral("establishment:"));
    QTest::qWait(100);
    QVERIFY(notices.isEmpty());

    s.state.chooseAccountEntry(QStringLiteral("establishment:6"));
    QTRY_COMPARE_WITH_TIMEOUT(s.f.server.countTo("/api/establishments/6/select"), 1, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!s.session.busy() && notices.size() >= 2, 5000);
}

// The title follows setTab. Setting tab 2 again or setting the out-of-range tab 7 emits nothing,
// so tabChanged fires only once. The bottom labels use the bottom-bar texts. The establishment
// name is the user's current establishment, id 5. The six account entries are the header, two
// establishments, the divider, web and logout.
void DashboardLogicTest::tabFollowsThePageView()
{
    SignedIn s({QStringLiteral("ROLE_ENSEIGNANT")});
    QSignalSpy changed(&s.state, &DashboardScreenState::tabChanged);
    QCOMPARE(s.state.title(), QStringLiteral("Tableau de bord"));
    s.state.setTab(2);
    QCOMPARE(s.state.title(), QStringLiteral("Appel"));
    s.state.setTab(2);
    s.state.setTab(7);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(s.state.bottomLabels(), (QStringList{"Accueil", "Mes classes", "Appel", "Menu"}));
    QCOMPARE(s.state.establishmentName(), QStringLiteral("École"));
    QCOMPARE(s.state.accountEntries().size(), 6);
}

QTEST_GUILESS_MAIN(DashboardLogicTest)
#include "test_dashboard_logic.moc"
