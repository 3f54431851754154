// What a screen reader finds of the client, signed out and signed in: the real root over a
// loopback server, walked through Qt's accessibility interfaces from the window down, the way the
// platform's bridge walks it.
#include "app/quillmar_app_state.h"
#include "services/api_client.h"
#include "services/offline_store.h"
#include "services/secure_token_store.h"
#include "support/fake_api.h"
#include "support/fake_server.h"
#include "support/memory_protected_storage.h"
#include "support/qml_harness.h"
#include "support/reader_bridge.h"
#include "support/root_fixture.h"
#include "support/session_fixture.h"
#include "support/wait_for.h"

#include <QtCore/QTemporaryDir>
#include <QtGui/QAccessible>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <functional>

namespace {

// The platform's bridge switches accessibility on only for a screen reader announced on the
// session, which is shared with the other tests: this process alone asks for it, before the
// application object reads it.
const bool kAccessibilityAlwaysOn = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

using Root = RootFixture;

// Every node under `root` the way a screen reader lists it: role, name, and the names above it.
QString describe(QAccessibleInterface *root)
{
    QStringList lines;
    const std::function<void(QAccessibleInterface *, const QString &, int)> visit =
        [&](QAccessibleInterface *node, const QString &path, int depth) {
        const QString here = path + QStringLiteral(" / ") + node->text(QAccessible::Name);
        lines.append(QString::number(node->role(), 16) + QLatin1Char(' ') + here);
        for (int i = 0; depth < 30 && i < node->childCount(); ++i) {
            if (QAccessibleInterface *child = node->child(i))
                visit(child, here, depth + 1);
        }
    };
    visit(root, QString(), 0);
    return lines.join(QLatin1Char('\n'));
}

// A visible node of that role and name under `node`, as the bridge would list it.
QAccessibleInterface *findNode(QAccessibleInterface *node, QAccessible::Role role, const QString &name, int depth = 0)
{
    if (node->state().invisible)
        return nullptr;
    if (node->role() == role && node->text(QAccessible::Name) == name)
        return node;
    for (int i = 0; depth < 30 && i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i)) {
            if (QAccessibleInterface *found = findNode(child, role, name, depth + 1))
                return found;
        }
    }
    return nullptr;
}

bool isWithin(QObject *object, const QList<QQuickItem *> &parts)
{
    for (auto *item = qobject_cast<QQuickItem *>(object); item; item = item->parentItem()) {
        if (parts.contains(item))
            return true;
    }
    return false;
}

// The visible texts under `node`, outside `skipped`, that a reader would announce as nothing, and
// those that repeat the name of a node above them (a control's own label read a second time), with
// the names above.
QStringList silentOrRepeatedTexts(QAccessibleInterface *node, const QList<QQuickItem *> &skipped = {},
                                  const QStringList &above = {}, int depth = 0)
{
    if (node->state().invisible || isWithin(node->object(), skipped))
        return {};
    const QString name = node->text(QAccessible::Name);
    QStringList found;
    if (node->role() == QAccessible::StaticText && (name.isEmpty() || above.contains(name)))
        found << (above.join(QStringLiteral(" / ")) + QStringLiteral(" / \"") + name + QLatin1Char('"'));
    const QStringList here = name.isEmpty() ? above : above + QStringList{name};
    for (int i = 0; depth < 30 && i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i))
            found << silentOrRepeatedTexts(child, skipped, here, depth + 1);
    }
    return found;
}

// Whether every state under `page` that loads has its answer.
bool settled(QObject *page)
{
    for (QObject *child : page->findChildren<QObject *>()) {
        const QVariant loading = child->property("loading");
        if (loading.isValid() && loading.toBool())
            return false;
    }
    return true;
}

// How many visible texts a reader finds under `node` that `part` draws.
int textsWithin(QAccessibleInterface *node, QQuickItem *part, int depth = 0)
{
    if (node->state().invisible)
        return 0;
    int count = node->role() == QAccessible::StaticText && isWithin(node->object(), {part}) ? 1 : 0;
    for (int i = 0; depth < 30 && i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i))
            count += textsWithin(child, part, depth + 1);
    }
    return count;
}

Json adminUser()
{
    return Json{{"id", 7},
                {"identifier", "awa@ecole.test"},
                {"first_name", "Awa"},
                {"roles", {"ROLE_ADMIN"}},
                {"establishment", {{"id", 5}, {"name", "École Les Palmiers"}}},
                {"establishments", {{{"id", 5}, {"name", "École Les Palmiers"}}}}};
}

} // namespace

class ScreenReaderTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { QmlHarness::verifyNoWarnings(); }
    void welcomeThenSignInAreNamed();
    void signedInDashboardIsRead();
    void dashboardTabsAreRead();
    void parentGradesAreRead();
};

void ScreenReaderTest::welcomeThenSignInAreNamed()
{
    Root r;
    r.server.answer("/api/me", FakeReply::json(401, Json::object()));
    QVERIFY(r.create());
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("welcomeScreen")), 5000);
    // As in the application, the screen reader's bridge comes up after the first page is built.
    QVERIFY(kAccessibilityAlwaysOn);
    QVERIFY(!QAccessible::isActive());
    QVERIFY(startReaderBridge());
    QVERIFY(QAccessible::isActive());
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(r.harness.window());
    QVERIFY(window);
    QCOMPARE(window->role(), QAccessible::Window);

    QVERIFY2(findNode(window, QAccessible::Button, QStringLiteral("Commencer")), qPrintable(describe(window)));
    QVERIFY2(findNode(window, QAccessible::StaticText, QStringLiteral("Votre école,\nsimplement pilotée.")),
             qPrintable(describe(window)));
    QVERIFY2(findNode(window, QAccessible::StaticText,
                      QStringLiteral("Élèves, enseignants, présences et finances réunis dans une seule application.")),
             qPrintable(describe(window)));
    QVERIFY2(findNode(window, QAccessible::StaticText, QStringLiteral("ÉCOLE")), qPrintable(describe(window)));
    QCOMPARE(silentOrRepeatedTexts(window), QStringList());

    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("startButton"))));
    QObject *navigator = r.harness.find<QObject>(QStringLiteral("rootNavigator"));
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("loginScreen")) && !navigator->property("busy").toBool(),
                             5000);
    // The code is the first mode: its field is named by its label, not by the hint inside it.
    const QList<std::pair<QAccessible::Role, QString>> codeMode{
        {QAccessible::StaticText, QStringLiteral("Bienvenue sur Quillmar")},
        {QAccessible::StaticText, QStringLiteral("Connectez-vous à votre espace scolaire sécurisé.")},
        {QAccessible::Button, QStringLiteral("Code d acces")},
        {QAccessible::Button, QStringLiteral("Administration")},
        {QAccessible::EditableText, QStringLiteral("Code Quillmar")},
        {QAccessible::Button, QStringLiteral("Acceder a mon espace")},
        {QAccessible::StaticText, QStringLiteral("Toute votre école,\nun seul espace.")},
        {QAccessible::StaticText, QStringLiteral("Multi-établissements")},
        {QAccessible::StaticText, QStringLiteral("1 248")},
        {QAccessible::StaticText, QStringLiteral("Élèves suivis")},
        {QAccessible::StaticText, QStringLiteral("Votre établissement reste maître de ses données.")},
    };
    for (const auto &[role, name] : codeMode)
        QVERIFY2(findNode(window, role, name), qPrintable(name + QLatin1Char('\n') + describe(window)));
    // The mode buttons and the submit button draw their labels themselves: each is read once.
    QCOMPARE(silentOrRepeatedTexts(window), QStringList());
    // Why the sign-in came back by itself is an alert, read once as the alert's own name.
    const QString notice = QStringLiteral("Votre session a pris fin.");
    QVERIFY(r.harness.find(QStringLiteral("loginScreen"))->setProperty("notice", notice));
    QTRY_VERIFY_WITH_TIMEOUT(findNode(window, QAccessible::AlertMessage, notice), 3000);
    QCOMPARE(silentOrRepeatedTexts(window), QStringList());

    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("modeCredentials"))));
    QTRY_VERIFY_WITH_TIMEOUT(findNode(window, QAccessible::EditableText, QStringLiteral("Adresse e-mail")), 3000);
    const QList<std::pair<QAccessible::Role, QString>> credentialMode{
        {QAccessible::Button, QStringLiteral("Afficher le mot de passe")},
        {QAccessible::Button, QStringLiteral("Se connecter")},
    };
    for (const auto &[role, name] : credentialMode)
        QVERIFY2(findNode(window, role, name), qPrintable(name + QLatin1Char('\n') + describe(window)));
    // The password field is named by its label like its neighbours, in both echo modes, and the
    // reader still learns that what it holds is hidden.
    const QString passwordName = QStringLiteral("Mot de passe");
    QAccessibleInterface *password = findNode(window, QAccessible::EditableText, passwordName);
    QVERIFY2(password, qPrintable(describe(window)));
    QVERIFY(password->state().passwordEdit);
    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("passwordVisibilityButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(!password->state().passwordEdit, 3000);
    QCOMPARE(password->text(QAccessible::Name), passwordName);
    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("passwordVisibilityButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(password->state().passwordEdit, 3000);
    QCOMPARE(password->text(QAccessible::Name), passwordName);
    // The field of the other mode is hidden once it has switched out, and so is it from the reader.
    QTRY_VERIFY_WITH_TIMEOUT(!findNode(window, QAccessible::EditableText, QStringLiteral("Code Quillmar")), 3000);
}

void ScreenReaderTest::signedInDashboardIsRead()
{
    Root r;
    test::waitFor(r.tokens->saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
    r.server.answer("/api/me", FakeReply::ok(Json{{"user", adminUser()}}));
    r.server.answer("/api/dashboard", FakeReply::ok(Json{{"metrics", {{"students", 12}}}}));
    r.server.answer("/api/devices", FakeReply::ok(Json::object()));
    QVERIFY(r.create());
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("dashboardScreen")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("statValue")), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(r.harness.find(QStringLiteral("statValue"))->property("shown").toString(),
                              QStringLiteral("12"), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(!r.harness.find(QStringLiteral("statValue"))->property("animating").toBool(), 5000);
    QVERIFY(startReaderBridge());
    QVERIFY(QAccessible::isActive());
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(r.harness.window());
    QVERIFY(window);

    // The wide layout: the sidebar beside the home tab.
    const QString title = r.harness.find(QStringLiteral("dashboardTitle"))->property("text").toString();
    const QString greeting = r.harness.find(QStringLiteral("homeGreeting"))->property("text").toString();
    QVERIFY(!title.isEmpty() && !greeting.isEmpty());
    QObject *firstAction = r.harness.find(QStringLiteral("quickAction0"));
    QVERIFY(firstAction);
    const QString actionLabel = firstAction->property("label").toString();
    QVERIFY(!actionLabel.isEmpty());
    const QList<std::pair<QAccessible::Role, QString>> dashboard{
        {QAccessible::StaticText, title},
        {QAccessible::StaticText, QStringLiteral("École Les Palmiers")},
        {QAccessible::StaticText, QStringLiteral("Espace établissement")},
        {QAccessible::StaticText, QStringLiteral("NAVIGATION")},
        {QAccessible::StaticText, greeting},
        {QAccessible::StaticText, QStringLiteral("Vue d’ensemble")},
        {QAccessible::StaticText, QStringLiteral("12")},
        {QAccessible::StaticText, QStringLiteral("Élèves")},
        {QAccessible::StaticText, QStringLiteral("Actions rapides")},
        {QAccessible::Button, QStringLiteral("Compte")},
        {QAccessible::Button, QStringLiteral("Se déconnecter")},
        {QAccessible::Button, actionLabel},
    };
    // The title fades in whenever it changes.
    QTRY_VERIFY_WITH_TIMEOUT(findNode(window, QAccessible::StaticText, title), 5000);
    for (const auto &[role, name] : dashboard)
        QVERIFY2(findNode(window, role, name), qPrintable(name + QLatin1Char('\n') + describe(window)));
    // The sidebar's buttons, the quick actions and the account button's initials are read once,
    // as the buttons' names. The other tabs' pages are built beside the home, out of sight.
    QList<QQuickItem *> otherTabs;
    for (int tab = 1; tab <= 3; ++tab)
        otherTabs << r.harness.find(QStringLiteral("dashboardTabPage%1").arg(tab));
    QVERIFY(!otherTabs.contains(nullptr));
    QCOMPARE(silentOrRepeatedTexts(window, otherTabs), QStringList());
}

void ScreenReaderTest::dashboardTabsAreRead()
{
    Root r;
    FakeApi api(r.server);
    const FakeTokens tokens = api.signIn(QStringLiteral("ROLE_ADMIN"));
    test::waitFor(r.tokens->saveTokens(tokens.access, tokens.refresh));
    QVERIFY(r.create());
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("dashboardScreen")), 5000);
    QVERIFY(startReaderBridge());
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(r.harness.window());
    QVERIFY(window);

    QList<QQuickItem *> pages{r.harness.find(QStringLiteral("dashboardHomePage"))};
    for (int tab = 1; tab <= 3; ++tab)
        pages << r.harness.find(QStringLiteral("dashboardTabPage%1").arg(tab));
    QVERIFY(!pages.contains(nullptr));
    auto *swipe = r.harness.find(QStringLiteral("dashboardPages"));
    QVERIFY(swipe);
    auto *list = swipe->property("contentItem").value<QQuickItem *>();
    QVERIFY(list);
    // The navigator ignores presses while the page slides in.
    QObject *navigator = r.harness.find<QObject>(QStringLiteral("rootNavigator"));
    QTRY_VERIFY_WITH_TIMEOUT(!navigator->property("busy").toBool(), 5000);
    // Each tab in turn, once its records are in and it has slid into view; the pages beside it
    // are out of sight.
    for (int tab = 1; tab <= 3; ++tab) {
        QVERIFY(QMetaObject::invokeMethod(r.harness.find(QStringLiteral("dashboardScreen")), "selectTab",
                                          Q_ARG(QVariant, QVariant(tab))));
        QQuickItem *host = pages.at(tab);
        QTRY_VERIFY_WITH_TIMEOUT(host->property("page").value<QQuickItem *>(), 5000);
        auto *page = host->property("page").value<QQuickItem *>();
        QTRY_VERIFY_WITH_TIMEOUT(settled(page), 15000);
        QTRY_VERIFY2_WITH_TIMEOUT(swipe->property("currentIndex").toInt() == tab &&
                                      qAbs(host->mapToItem(list, QPointF()).x()) < 1,
                                  qPrintable(QStringLiteral("tab %1 at %2, shown %3")
                                                 .arg(tab)
                                                 .arg(host->mapToItem(list, QPointF()).x())
                                                 .arg(swipe->property("currentIndex").toInt())),
                                  5000);
        QVERIFY2(textsWithin(window, page) > 0, qPrintable(describe(window)));
        QList<QQuickItem *> others = pages;
        others.removeAt(tab);
        QCOMPARE(silentOrRepeatedTexts(window, others), QStringList());
    }
}

namespace {

// The names of the visible texts under `node` that are among `wanted`, in the order a reader
// walks them.
QStringList textsAmong(QAccessibleInterface *node, const QStringList &wanted, int depth = 0)
{
    if (node->state().invisible)
        return {};
    QStringList found;
    if (node->role() == QAccessible::StaticText && wanted.contains(node->text(QAccessible::Name)))
        found.append(node->text(QAccessible::Name));
    for (int i = 0; depth < 30 && i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i))
            found << textsAmong(child, wanted, depth + 1);
    }
    return found;
}

Json grade(int id, const char *type, const char *date, double score)
{
    return Json{{"id", id},
                {"student", {{"id", 3}, {"first_name", "Awa"}, {"last_name", "Diallo"}}},
                {"subject", {{"id", 1}, {"name", "Maths"}}},
                {"academic_period", {{"id", 5}, {"label", "Trimestre 1"}, {"position", 1}}},
                {"evaluation_type", type},
                {"evaluation_date", date},
                {"score", score}};
}

} // namespace

// A parent's grades, drawn as rows that the list makes as it reaches them: the pupil, the subject,
// the period and each note are read as texts, in the order they are drawn, none silent.
void ScreenReaderTest::parentGradesAreRead()
{
    SessionFixture s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_PARENT")});
    s.fixture.server.answer("/api/notes", FakeReply::ok(Json::array({grade(1, "Devoir", "2024-03-05", 14),
                                                                     grade(2, "Oral", "2024-02-01", 11.5)})));
    QmlHarness harness(QSize(1280, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"),
                                 {{QStringLiteral("session"), QVariant::fromValue(&s.session)},
                                  {QStringLiteral("moduleKey"), QStringLiteral("notes")}}));
    QTRY_VERIFY_WITH_TIMEOUT(harness.find(QStringLiteral("noteScore")), 5000);
    QVERIFY(startReaderBridge());
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(harness.window());
    QVERIFY(window);
    const QStringList report{QStringLiteral("Diallo Awa"),  QStringLiteral("1 matière · 2 notes"),
                             QStringLiteral("Maths"),       QStringLiteral("2 notes · 1 période"),
                             QStringLiteral("Trimestre 1"), QStringLiteral("2"),
                             QStringLiteral("Devoir"),      QStringLiteral("05/03/2024"),
                             QStringLiteral("14"),          QStringLiteral("Oral"),
                             QStringLiteral("01/02/2024"),  QStringLiteral("11.5")};
    QTRY_COMPARE_WITH_TIMEOUT(textsAmong(window, report), report, 5000);
    QCOMPARE(silentOrRepeatedTexts(window), QStringList());
}

QTEST_MAIN(ScreenReaderTest)
#include "test_screen_reader.moc"
