// What a screen reader and a keyboard-only user get of the client, in process: the real root over
// a loopback server, its accessible tree read through Qt's accessibility interfaces from the window
// down (no bus needed), and the keyboard driven with Tab, Enter and Space alone.
#include "app/quillmar_app_state.h"
#include "services/secure_token_store.h"
#include "support/fake_api.h"
#include "support/fake_server.h"
#include "support/qml_harness.h"
#include "support/reader_bridge.h"
#include "support/root_fixture.h"
#include "support/test_waits.h"
#include "support/wait_for.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtGui/QAccessible>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <functional>

namespace {

// Everything a reader was told since the test began, as the platform's bridge would pass it on.
QStringList g_announced;

// A node that a reader was told has come into view, with its role and name at that moment.
struct Shown {
    QAccessible::Role role;
    QString name;
    bool operator==(const Shown &) const = default;
};
QList<Shown> g_shown;

void recordAnnouncement(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::ObjectShow) {
        if (QAccessibleInterface *node = event->accessibleInterface())
            g_shown.append({node->role(), node->text(QAccessible::Name)});
    }
    QString text;
    switch (event->type()) {
    case QAccessible::TextInserted:
        text = static_cast<QAccessibleTextInsertEvent *>(event)->textInserted();
        break;
    case QAccessible::TextRemoved:
        text = static_cast<QAccessibleTextRemoveEvent *>(event)->textRemoved();
        break;
    case QAccessible::TextUpdated:
        text = static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted();
        break;
    case QAccessible::ValueChanged:
        text = static_cast<QAccessibleValueChangeEvent *>(event)->value().toString();
        break;
    default:
        break;
    }
    if (QAccessibleInterface *node = event->accessibleInterface()) {
        text += QLatin1Char(' ') + node->text(QAccessible::Name) + QLatin1Char(' ') + node->text(QAccessible::Value);
        if (QAccessibleTextInterface *content = node->textInterface())
            text += QLatin1Char(' ') + content->text(0, content->characterCount());
    }
    g_announced.append(text);
}

// The platform's bridge switches accessibility on only for a screen reader announced on the
// session: this process asks for it, before the application object reads it. The reader's bus is
// this test's own (see the test list); the tree is read through Qt's interfaces in this process.
const bool kReaderBridgeAsked = qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

bool isInteractive(QAccessibleInterface *node)
{
    switch (node->role()) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
        return true;
    case QAccessible::StaticText:
        return false;
    default:
        return node->state().focusable;
    }
}

// One screen as a reader lists it: its interactive nodes, those without a name, its text fields
// and those without a name, with the path of each nameless one.
struct Audit {
    int interactive = 0;
    int unnamed = 0;
    int fields = 0;
    int unnamedFields = 0;
    QStringList offenders;
    QStringList fieldValues; // every text field's content as a reader gets it
    QList<QAccessibleInterface *> focusable;
    QList<QAccessibleInterface *> dialogs;
    QList<QAccessibleInterface *> checkBoxes;
    QStringList notices; // the names of the notification nodes shown

    QString row(const QString &screen) const
    {
        return QStringLiteral("| %1 | %2 | %3 | %4 of %5 |")
            .arg(screen)
            .arg(interactive)
            .arg(unnamed)
            .arg(unnamedFields)
            .arg(fields);
    }
};

QString roleName(QAccessible::Role role)
{
    return QString::number(int(role), 16);
}

void visit(QAccessibleInterface *node, const QString &path, int depth, Audit &audit)
{
    if (depth > 60 || node->state().invisible)
        return;
    const QString name = node->text(QAccessible::Name).trimmed();
    const QString here = path + QStringLiteral(" / ") + roleName(node->role()) + QLatin1Char(':') + name;
    if (isInteractive(node)) {
        ++audit.interactive;
        if (name.isEmpty()) {
            ++audit.unnamed;
            audit.offenders.append(here);
        }
        if (node->state().focusable)
            audit.focusable.append(node);
    }
    if (node->role() == QAccessible::Dialog)
        audit.dialogs.append(node);
    if (node->role() == QAccessible::CheckBox)
        audit.checkBoxes.append(node);
    if (node->role() == QAccessible::Notification)
        audit.notices.append(name);
    if (node->role() == QAccessible::EditableText) {
        ++audit.fields;
        if (name.isEmpty())
            ++audit.unnamedFields;
        audit.fieldValues.append(node->text(QAccessible::Value));
        if (QAccessibleTextInterface *text = node->textInterface())
            audit.fieldValues.append(text->text(0, text->characterCount()));
    }
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface *child = node->child(i))
            visit(child, here, depth + 1, audit);
    }
}

Audit audit(QAccessibleInterface *root)
{
    Audit result;
    if (root)
        visit(root, QString(), 0, result);
    return result;
}

Audit audit(QQuickWindow *window)
{
    return audit(QAccessible::queryAccessibleInterface(window));
}

// The first node under `root` (itself included) that has that role and name.
QAccessibleInterface *findNode(QAccessibleInterface *root, QAccessible::Role role, const QString &name, int depth = 0)
{
    if (!root || depth > 60 || root->state().invisible)
        return nullptr;
    if (root->role() == role && root->text(QAccessible::Name) == name)
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        if (QAccessibleInterface *found = findNode(root->child(i), role, name, depth + 1))
            return found;
    }
    return nullptr;
}

// The table of the screens read in this run, printed once at the end.
QStringList g_table;

// Reads the window as it stands, records the row, and checks what every screen owes a reader:
// a name for every control and field, and nothing reachable that lies beside the window.
#define CHECK_SCREEN(window, screen)                                                                                   \
    do {                                                                                                               \
        const Audit found = audit(window);                                                                             \
        g_table.append(found.row(screen));                                                                             \
        QVERIFY2(found.interactive > 0, qPrintable(QStringLiteral("%1: nothing to reach").arg(screen)));               \
        QVERIFY2(found.unnamed == 0, qPrintable(screen + QStringLiteral(":\n") + found.offenders.join('\n')));         \
        QCOMPARE(found.unnamedFields, 0);                                                                              \
        for (QAccessibleInterface * dialog : found.dialogs) {                                                          \
            QVERIFY2(!dialog->text(QAccessible::Name).isEmpty(), qPrintable(screen + QStringLiteral(": a dialog")));   \
            QVERIFY2(dialog->state().modal, qPrintable(dialog->text(QAccessible::Name)));                              \
        }                                                                                                              \
        const QRect frame((window)->mapToGlobal(QPoint(0, 0)), (window)->size());                                      \
        for (QAccessibleInterface * node : found.focusable) {                                                          \
            const QRect rect = node->rect();                                                                           \
            QVERIFY2(rect.right() >= frame.left() && rect.left() <= frame.right(),                                     \
                     qPrintable(screen + QStringLiteral(": beside the window: ") + node->text(QAccessible::Name)));    \
        }                                                                                                              \
    } while (false)

// Whether every state under `page` that loads has its answer.
bool settled(QObject *page)
{
    if (!page)
        return false;
    for (QObject *child : page->findChildren<QObject *>()) {
        const QVariant loading = child->property("loading");
        if (loading.isValid() && loading.toBool())
            return false;
    }
    return true;
}

bool idle(QmlHarness &harness)
{
    QObject *navigator = harness.find<QObject>(QStringLiteral("rootNavigator"));
    return navigator && !navigator->property("busy").toBool();
}

// The top page of the root's stack.
QQuickItem *topPage(QmlHarness &harness)
{
    QObject *navigator = harness.find<QObject>(QStringLiteral("rootNavigator"));
    return navigator ? navigator->property("currentItem").value<QQuickItem *>() : nullptr;
}

// Presses Tab until the focused item answers `wanted`; false after `limit` presses.
bool tabTo(QmlHarness &harness, const std::function<bool(QQuickItem *)> &wanted, int limit = 80)
{
    for (int press = 0; press < limit; ++press) {
        QQuickItem *focused = harness.window()->activeFocusItem();
        if (focused && wanted(focused))
            return true;
        QTest::keyClick(harness.window(), Qt::Key_Tab);
    }
    QQuickItem *focused = harness.window()->activeFocusItem();
    return focused && wanted(focused);
}

bool named(QQuickItem *item, const QString &objectName)
{
    for (QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->objectName() == objectName)
            return true;
    }
    return false;
}

std::function<bool(QQuickItem *)> within(const QString &objectName)
{
    return [objectName](QQuickItem *item) { return named(item, objectName); };
}

// The root over `api`, with `role`'s account signed in beforehand, once its dashboard is in.
void openDashboard(RootFixture &r, FakeApi &api, const QString &role)
{
    const FakeTokens tokens = api.signIn(role);
    test::waitFor(r.tokens->saveTokens(tokens.access, tokens.refresh));
    QVERIFY(r.create());
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("dashboardScreen")) && idle(r.harness), test::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(r.harness.find(QStringLiteral("dashboardScreen"))), test::kWaitMs);
}

// Selects a dashboard tab and waits until its records are in and it has slid into view.
void showTab(RootFixture &r, int tab)
{
    QVERIFY(QMetaObject::invokeMethod(r.harness.find(QStringLiteral("dashboardScreen")), "selectTab",
                                      Q_ARG(QVariant, QVariant(tab))));
    QQuickItem *host = r.harness.find(QStringLiteral("dashboardTabPage%1").arg(tab));
    QVERIFY(host);
    QTRY_VERIFY_WITH_TIMEOUT(settled(host->property("page").value<QQuickItem *>()), test::kWaitMs);
    auto *swipe = r.harness.find(QStringLiteral("dashboardPages"));
    QTRY_VERIFY_WITH_TIMEOUT(qAbs(host->mapToItem(swipe, QPointF()).x()) < 1, test::kWaitMs);
    // The pages it slid past leave a reader's reach a few frames after the slide ends, later on a
    // busy machine; a page left within reach for good still fails here.
    QQuickWindow *window = r.harness.window();
    const auto besideTheWindow = [window] {
        const QRect frame(window->mapToGlobal(QPoint(0, 0)), window->size());
        int beside = 0;
        for (QAccessibleInterface *node : audit(window).focusable) {
            const QRect rect = node->rect();
            if (rect.right() < frame.left() || rect.left() > frame.right())
                ++beside;
        }
        return beside;
    };
    QTRY_COMPARE_WITH_TIMEOUT(besideTheWindow(), 0, test::kWaitMs);
}

// Once the dialog of that content is ready: the screen's check, the dialog named by its title
// (the one dialog shown), then Escape closes it.
void readDialog(RootFixture &r, const QString &content, const QString &title)
{
    QTRY_VERIFY_WITH_TIMEOUT(settled(r.harness.find(content)), test::kWaitMs);
    // The popup reaches the accessible tree a little after its content settles, later still on a
    // busy machine; it is read once it holds its controls, not while it is still opening.
    QTRY_VERIFY_WITH_TIMEOUT(audit(r.harness.window()).dialogs.size() == 1 && audit(r.harness.window()).interactive > 0,
                             test::kWaitMs);
    CHECK_SCREEN(r.harness.window(), QStringLiteral("\"%1\" dialog").arg(title));
    const Audit shown = audit(r.harness.window());
    QCOMPARE(shown.dialogs.size(), 1);
    QCOMPARE(shown.dialogs.first()->text(QAccessible::Name), title);
    // The page behind is out of a reader's reach: all it finds is in the dialog.
    const Audit inside = audit(shown.dialogs.first());
    QVERIFY(inside.interactive > 0);
    QCOMPARE(shown.interactive, inside.interactive);
    QTest::keyClick(r.harness.window(), Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!r.harness.find(content), test::kWaitMs);
}

// The messages of the notices a reader finds. The fixture's window holds the harness's own snack
// bar host beside the root's, and both draw the window's one snack bar: each message counts once.
QStringList shownNotices(QQuickWindow *window)
{
    QStringList notices = audit(window).notices;
    notices.removeDuplicates();
    return notices;
}

// Empties the focused field with the keyboard, as a user who starts the query again.
void emptyField(QQuickWindow *window)
{
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Backspace);
}

// Types `text` key by key into whatever has the focus.
void typeKeys(QQuickWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Whether the focus frame is shown around `item`, whole.
bool ringAround(QmlHarness &harness, QQuickItem *item)
{
    QQuickItem *ring = harness.find(QStringLiteral("focusRing"));
    if (!ring || !item || !ring->isVisible())
        return false;
    const QRectF frame = ring->mapRectToScene(QRectF(0, 0, ring->width(), ring->height()));
    const QRectF framed = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return frame.contains(framed) && frame.width() < framed.width() + 20;
}

} // namespace

class AccessibleTreeTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { QmlHarness::verifyNoWarnings(); }
    void cleanupTestCase();
    void signedOutScreensAreNamedAndKeepThePassword();
    void staffScreensAreNamed();
    void parentPortalIsNamed();
    void dashboardTabsStayOnScreen();
    void keyboardAloneSignsInAndCreatesARecord();
    void messagesAreAnnounced();
    void dialogIsNamedByItsHeading();
    void serviceDialogsAreNamedAndWorkedByKeyboard();
};

void AccessibleTreeTest::initTestCase()
{
    // A reader learns nothing of the window unless accessibility is on, and the controls give
    // themselves their roles only then: on before anything is built, as a reader's bridge turns
    // it on. What the toolkit tells the reader goes to the record above.
    QVERIFY(kReaderBridgeAsked);
    QVERIFY(startReaderBridge());
    QAccessible::installUpdateHandler(&recordAnnouncement);
}

void AccessibleTreeTest::cleanupTestCase()
{
    qInfo().noquote() << "\n| screen | interactive nodes | without a name | text fields without a name |\n"
                      << g_table.join(QLatin1Char('\n'));
}

void AccessibleTreeTest::signedOutScreensAreNamedAndKeepThePassword()
{
    RootFixture r;
    r.server.answer("/api/me", FakeReply::json(401, Json::object()));
    QVERIFY(r.create());
    QQuickWindow *window = r.harness.window();
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("welcomeScreen")), test::kWaitMs);
    CHECK_SCREEN(window, QStringLiteral("welcome"));

    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("startButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("loginScreen")) && idle(r.harness), test::kWaitMs);
    CHECK_SCREEN(window, QStringLiteral("login (code)"));

    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("modeCredentials"))));
    QQuickItem *password = r.harness.find(QStringLiteral("passwordField"));
    QVERIFY(password);
    QTRY_VERIFY_WITH_TIMEOUT(!r.harness.find(QStringLiteral("access-code-fields"))->isVisible(), test::kWaitMs);
    CHECK_SCREEN(window, QStringLiteral("login (e-mail)"));

    // Whatever a reader asks of the field, or is told while the password is typed, is what the
    // screen shows: bullets.
    const QString secret = QStringLiteral("Kp9-secret");
    g_announced.clear();
    QVERIFY(r.harness.typeText(password, secret));
    QCOMPARE(password->property("text").toString(), secret);
    const Audit typed = audit(window);
    QVERIFY(!typed.fieldValues.isEmpty());
    for (const QString &value : typed.fieldValues)
        QVERIFY2(!value.contains(QStringLiteral("secret")), qPrintable(value));
    QVERIFY(typed.fieldValues.contains(QString(secret.size(), QChar(0x25CF))) ||
            typed.fieldValues.contains(QString(secret.size(), QLatin1Char('*'))));
    for (const QString &told : std::as_const(g_announced))
        QVERIFY2(!told.contains(QStringLiteral("secret")), qPrintable(told));
    // Shown on the user's demand, it reads as it shows.
    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("passwordVisibilityButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(audit(window).fieldValues.contains(secret), test::kWaitMs);
}

void AccessibleTreeTest::staffScreensAreNamed()
{
    RootFixture r;
    FakeApi api(r.server);
    openDashboard(r, api, QStringLiteral("ROLE_ADMIN"));
    if (QTest::currentTestFailed())
        return;
    QQuickWindow *window = r.harness.window();
    CHECK_SCREEN(window, QStringLiteral("admin dashboard"));

    showTab(r, 1);
    CHECK_SCREEN(window, QStringLiteral("pupils screen"));
    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("studentsAddButton"))));
    readDialog(r, QStringLiteral("studentForm"), QStringLiteral("Nouvel élève"));
    if (QTest::currentTestFailed())
        return;

    showTab(r, 2);
    CHECK_SCREEN(window, QStringLiteral("attendance list"));
    showTab(r, 3);
    CHECK_SCREEN(window, QStringLiteral("module grid"));

    QVERIFY(QMetaObject::invokeMethod(r.harness.find(QStringLiteral("dashboardScreen")), "openModule",
                                      Q_ARG(QVariant, QStringLiteral("payments"))));
    QTRY_VERIFY_WITH_TIMEOUT(idle(r.harness) && topPage(r.harness) != nullptr &&
                                 topPage(r.harness)->objectName() == QStringLiteral("moduleListScreen") &&
                                 settled(topPage(r.harness)),
                             test::kWaitMs);
    CHECK_SCREEN(window, QStringLiteral("payments list"));
    // The rows' boxes: check boxes that a reader hears are empty, each named after its row.
    QStringList titles;
    for (QObject *title : r.harness.findAll(QStringLiteral("tableTitle")))
        titles.append(title->property("text").toString());
    int rowBoxes = 0;
    for (QAccessibleInterface *box : audit(window).checkBoxes) {
        const QString name = box->text(QAccessible::Name);
        if (name == QStringLiteral("Tout sélectionner"))
            continue;
        QVERIFY2(titles.contains(name), qPrintable(name));
        QVERIFY2(box->state().checkable && !box->state().checked, qPrintable(name));
        ++rowBoxes;
    }
    QVERIFY(rowBoxes > 0);
    // The list's own button: the attendance tab holds another list of the same make.
    QVERIFY(r.harness.click(topPage(r.harness)->findChild<QQuickItem *>(QStringLiteral("moduleCreateWide"))));
    readDialog(r, QStringLiteral("moduleCreateDialog"), QStringLiteral("Enregistrer un paiement"));
    if (QTest::currentTestFailed())
        return;

    // The school-service screens the payments lead to.
    QVERIFY(r.harness.click(topPage(r.harness)->findChild<QQuickItem *>(QStringLiteral("moduleMobileMoneyWide"))));
    QTRY_VERIFY_WITH_TIMEOUT(idle(r.harness) &&
                                 topPage(r.harness)->objectName() == QStringLiteral("mobileMoneyPaymentScreen") &&
                                 settled(topPage(r.harness)),
                             test::kWaitMs);
    CHECK_SCREEN(window, QStringLiteral("mobile-money page"));
    QVERIFY(QMetaObject::invokeMethod(r.harness.find(QStringLiteral("dashboardScreen")), "openModule",
                                      Q_ARG(QVariant, QStringLiteral("extracurricular_activities"))));
    QTRY_VERIFY_WITH_TIMEOUT(idle(r.harness) &&
                                 topPage(r.harness)->objectName() == QStringLiteral("extracurricularScreen") &&
                                 settled(topPage(r.harness)),
                             test::kWaitMs);
    CHECK_SCREEN(window, QStringLiteral("extracurricular activities"));
}

void AccessibleTreeTest::parentPortalIsNamed()
{
    RootFixture r;
    FakeApi api(r.server);
    openDashboard(r, api, QStringLiteral("ROLE_PARENT"));
    if (QTest::currentTestFailed())
        return;
    showTab(r, 1);
    CHECK_SCREEN(r.harness.window(), QStringLiteral("parent's portal"));
}

void AccessibleTreeTest::dashboardTabsStayOnScreen()
{
    RootFixture r;
    FakeApi api(r.server);
    openDashboard(r, api, QStringLiteral("ROLE_ADMIN"));
    if (QTest::currentTestFailed())
        return;
    QQuickWindow *window = r.harness.window();
    QVERIFY(r.harness.waitForFrame());

    // One whole Tab cycle: every stop is shown, lies in the window once reached (scrolled into
    // view when it was below the edge), and none is in a tab page out of sight.
    QList<QQuickItem *> stops;
    const QRectF frame(QPointF(0, 0), window->size());
    for (int press = 0; press < 120; ++press) {
        QTest::keyClick(window, Qt::Key_Tab);
        QQuickItem *focused = window->activeFocusItem();
        QVERIFY(focused);
        if (!stops.isEmpty() && focused == stops.first())
            break;
        stops.append(focused);
        QVERIFY2(focused->isVisible(), qPrintable(focused->objectName()));
        for (int tab = 1; tab <= 3; ++tab)
            QVERIFY2(!named(focused, QStringLiteral("dashboardTabPage%1").arg(tab)), qPrintable(focused->objectName()));
        const QRectF shown = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
        QVERIFY2(frame.contains(shown.center()),
                 qPrintable(QStringLiteral("%1 at %2,%3").arg(focused->objectName()).arg(shown.x()).arg(shown.y())));
    }
    QVERIFY2(stops.size() > 3 && stops.size() < 40, qPrintable(QString::number(stops.size())));
    // The cycle closed: Tab came back to where it started.
    QCOMPARE(window->activeFocusItem(), stops.first());
}

void AccessibleTreeTest::keyboardAloneSignsInAndCreatesARecord()
{
    RootFixture r;
    FakeApi api(r.server);
    QVERIFY(r.create());
    QQuickWindow *window = r.harness.window();
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("welcomeScreen")), test::kWaitMs);
    QVERIFY(r.harness.waitForFrame());

    // The welcome screen's one control, framed once the keyboard reaches it, pressed with Enter.
    QVERIFY(tabTo(r.harness, within(QStringLiteral("startButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(ringAround(r.harness, window->activeFocusItem()), test::kWaitMs);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("loginScreen")) && idle(r.harness), test::kWaitMs);

    // The administrator's mode with Space, then the fields in turn.
    QVERIFY(tabTo(r.harness, within(QStringLiteral("modeCredentials"))));
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(named(window->activeFocusItem(), QStringLiteral("emailField")), test::kWaitMs);
    const FakeAccount &admin = api.account(QStringLiteral("ROLE_ADMIN"));
    typeKeys(window, admin.email);
    QVERIFY(tabTo(r.harness, within(QStringLiteral("passwordField"))));
    typeKeys(window, admin.password);
    QVERIFY(tabTo(r.harness, within(QStringLiteral("submitButton"))));
    QTest::keyClick(window, Qt::Key_Enter);
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("dashboardScreen")) && idle(r.harness), test::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(r.harness.find(QStringLiteral("dashboardScreen"))), test::kWaitMs);
    // The focus is on the dashboard, not lost with the sign-in screen.
    QTRY_VERIFY_WITH_TIMEOUT(named(window->activeFocusItem(), QStringLiteral("dashboardScreen")), test::kWaitMs);

    // The cash book, from the sidebar's module grid.
    QVERIFY(tabTo(r.harness, within(QStringLiteral("sidebarItem3"))));
    QTRY_VERIFY_WITH_TIMEOUT(ringAround(r.harness, window->activeFocusItem()), test::kWaitMs);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("modulesGrid")) &&
                                 r.harness.find(QStringLiteral("modulesGrid"))->isVisible(),
                             test::kWaitMs);
    QVERIFY(tabTo(r.harness, [](QQuickItem *item) {
        return item->objectName() == QStringLiteral("moduleTile") &&
               item->property("moduleKey").toString() == QStringLiteral("cash");
    }));
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(idle(r.harness) && topPage(r.harness) &&
                                 topPage(r.harness)->objectName() == QStringLiteral("moduleListScreen") &&
                                 settled(topPage(r.harness)),
                             test::kWaitMs);

    // A new movement: its form, filled and sent from the keyboard.
    QVERIFY(tabTo(r.harness, within(QStringLiteral("moduleCreateWide"))));
    QTest::keyClick(window, Qt::Key_Space);
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("moduleCreateDialog")), test::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(r.harness.find(QStringLiteral("moduleCreateDialog"))), test::kWaitMs);
    // The dialog has the focus as soon as it opens.
    QTRY_VERIFY_WITH_TIMEOUT(named(window->activeFocusItem(), QStringLiteral("moduleCreateDialog")), test::kWaitMs);
    const qsizetype before = api.records(QStringLiteral("/api/cash/transactions")).size();
    QVERIFY(tabTo(r.harness, within(QStringLiteral("createField_second")), 20));
    typeKeys(window, QStringLiteral("Fournitures"));
    QVERIFY(tabTo(r.harness, within(QStringLiteral("createField_first")), 20));
    typeKeys(window, QStringLiteral("15000"));
    QVERIFY(tabTo(r.harness, within(QStringLiteral("createSaveButton")), 20));
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!r.harness.find(QStringLiteral("moduleCreateDialog")), test::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(api.records(QStringLiteral("/api/cash/transactions")).size(), before + 1, test::kWaitMs);
    // Back on the control that opened the form.
    QTRY_VERIFY_WITH_TIMEOUT(named(window->activeFocusItem(), QStringLiteral("moduleCreateWide")), test::kWaitMs);
}

void AccessibleTreeTest::messagesAreAnnounced()
{
    RootFixture r;
    r.server.answer("/api/me", FakeReply::json(401, Json::object()));
    QVERIFY(r.create());
    QQuickWindow *window = r.harness.window();
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("welcomeScreen")), test::kWaitMs);
    QVERIFY(r.harness.waitForFrame());
    const auto told = [](const QString &text) { return int(g_shown.count(Shown{QAccessible::Notification, text})); };
    QQuickItem *bar = r.harness.find(QStringLiteral("snackBar"));
    QVERIFY(bar);
    g_shown.clear();

    // A message that appears is told as a notification named by it, and the tree holds it.
    const QString sent = QStringLiteral("Demande envoyée. Validez-la sur le téléphone MTN.");
    r.harness.snackBars().show(sent);
    QTRY_VERIFY_WITH_TIMEOUT(told(sent) > 0, test::kWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(bar->opacity(), 1.0, test::kWaitMs);
    QCOMPARE(shownNotices(window), QStringList{sent});

    // One that replaces it while it shows is told too, and so is the same one raised again.
    const QString paid = QStringLiteral("Paiement confirmé. Reçu R-2024-0042.");
    const int sentTold = told(sent);
    r.harness.snackBars().show(paid);
    QTRY_VERIFY_WITH_TIMEOUT(told(paid) > 0, test::kWaitMs);
    const int paidTold = told(paid);
    r.harness.snackBars().show(paid);
    QTRY_VERIFY_WITH_TIMEOUT(told(paid) > paidTold, test::kWaitMs);
    QCOMPARE(shownNotices(window), QStringList{paid});
    QCOMPARE(told(sent), sentTold);

    // Gone, it leaves the tree; nothing is told of an empty bar.
    r.harness.snackBars().dismiss();
    QTRY_VERIFY_WITH_TIMEOUT(audit(window).notices.isEmpty(), test::kWaitMs);
    QCOMPARE(told(QString()), 0);
}

// A dialog with no title of its own is named by the heading it shows (a hidden one is not what
// the user reads), labelled by it, and renamed when the heading changes.
void AccessibleTreeTest::dialogIsNamedByItsHeading()
{
    QmlHarness harness;
    QQuickItem *opener = harness.createItem("Item {\n"
                                            "    function open() { Dialogs.open(content, {}) }\n"
                                            "    Component {\n"
                                            "        id: content\n"
                                            "        Column {\n"
                                            "            objectName: \"headedDialog\"\n"
                                            "            property string heading: \"Supprimer l’annonce ?\"\n"
                                            "            DialogHeading { visible: false; text: \"Brouillon\" }\n"
                                            "            DialogHeading { text: parent.heading }\n"
                                            "            Button { text: \"Supprimer\" }\n"
                                            "        }\n"
                                            "    }\n"
                                            "}\n");
    QVERIFY(opener);
    QVERIFY(QMetaObject::invokeMethod(opener, "open"));
    QTRY_VERIFY_WITH_TIMEOUT(settled(harness.find(QStringLiteral("headedDialog"))), test::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(audit(harness.window()).dialogs.size() == 1, test::kWaitMs);
    QAccessibleInterface *dialog = audit(harness.window()).dialogs.first();
    QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Supprimer l’annonce ?"));
    const auto labels = dialog->relations(QAccessible::Label);
    QCOMPARE(labels.size(), 1);
    QCOMPARE(labels.first().first->role(), QAccessible::Heading);
    QCOMPARE(labels.first().first->text(QAccessible::Name), QStringLiteral("Supprimer l’annonce ?"));

    harness.find(QStringLiteral("headedDialog"))->setProperty("heading", QStringLiteral("Modifier l’annonce"));
    QCOMPARE(dialog->text(QAccessible::Name), QStringLiteral("Modifier l’annonce"));
    harness.pressKey(Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!harness.find(QStringLiteral("headedDialog")), test::kWaitMs);
}

void AccessibleTreeTest::serviceDialogsAreNamedAndWorkedByKeyboard()
{
    RootFixture r;
    FakeApi api(r.server);
    openDashboard(r, api, QStringLiteral("ROLE_ADMIN"));
    if (QTest::currentTestFailed())
        return;
    QQuickWindow *window = r.harness.window();
    const auto open = [&](const QString &module, const QString &screen) {
        QVERIFY(QMetaObject::invokeMethod(r.harness.find(QStringLiteral("dashboardScreen")), "openModule",
                                          Q_ARG(QVariant, module)));
        QTRY_VERIFY_WITH_TIMEOUT(idle(r.harness) && topPage(r.harness)->objectName() == screen &&
                                     settled(topPage(r.harness)),
                                 test::kWaitMs);
    };

    // A new activity: its "Début" is a stop of the keyboard, named, and Enter opens its calendar;
    // closing the calendar gives the focus back to it.
    open(QStringLiteral("extracurricular_activities"), QStringLiteral("extracurricularScreen"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(r.harness.click(topPage(r.harness)->findChild<QQuickItem *>(QStringLiteral("extracurricularCreate"))));
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("extracurricularDialog")), test::kWaitMs);
    // Its scroll bars: a reader finds the ones that move, named for what they scroll, and not
    // the ones across, which never do.
    QTRY_VERIFY_WITH_TIMEOUT(findNode(QAccessible::queryAccessibleInterface(window), QAccessible::ScrollBar,
                                      QStringLiteral("Défilement de la description")),
                             test::kWaitMs);
    QVERIFY(findNode(QAccessible::queryAccessibleInterface(window), QAccessible::ScrollBar,
                     QStringLiteral("Défilement du formulaire")));
    QVERIFY(tabTo(r.harness, within(QStringLiteral("extracurricularStart")), 30));
    QAccessibleInterface *start = QAccessible::queryAccessibleInterface(window->activeFocusItem());
    QVERIFY(start);
    QCOMPARE(start->text(QAccessible::Name), QStringLiteral("Début"));
    QVERIFY(start->state().focused);
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("dateHeadline")), test::kWaitMs);
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!r.harness.find(QStringLiteral("dateHeadline")), test::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(named(window->activeFocusItem(), QStringLiteral("extracurricularStart")), test::kWaitMs);
    readDialog(r, QStringLiteral("extracurricularDialog"), QStringLiteral("Nouvelle activité"));
    if (QTest::currentTestFailed())
        return;

    // A new infirmary visit: its multi-line fields are named, a message raised over it still
    // reaches a reader, and its pupil is picked from the suggestions by keyboard.
    open(QStringLiteral("infirmary"), QStringLiteral("infirmaryScreen"));
    if (QTest::currentTestFailed())
        return;
    QVERIFY(r.harness.click(topPage(r.harness)->findChild<QQuickItem *>(QStringLiteral("infirmaryVisitButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("infirmaryVisitDialog")), test::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(settled(r.harness.find(QStringLiteral("infirmaryVisitDialog"))), test::kWaitMs);
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    // Once the popup has reached the tree, a little after its content settles.
    for (const QString &label : {QStringLiteral("Soins"), QStringLiteral("Incident")})
        QTRY_VERIFY2_WITH_TIMEOUT(findNode(root, QAccessible::EditableText, label), qPrintable(label), test::kWaitMs);
    const QString refused = QStringLiteral("Choisissez un élève.");
    r.harness.snackBars().show(refused);
    QTRY_COMPARE_WITH_TIMEOUT(shownNotices(window), QStringList{refused}, test::kWaitMs);
    r.harness.snackBars().dismiss();

    QVERIFY(tabTo(r.harness, within(QStringLiteral("infirmaryVisitStudent")), 20));
    QQuickItem *pupil = window->activeFocusItem();
    emptyField(window);
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("lookupSuggestions")) &&
                                 r.harness.find(QStringLiteral("lookupSuggestions"))->isVisible(),
                             test::kWaitMs);
    QAccessibleInterface *list = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((list = findNode(root, QAccessible::List, QStringLiteral("Suggestions"))), test::kWaitMs);
    // The names of the suggestions, and of those a reader hears are selected.
    const auto rows = [&list](bool selectedOnly) {
        QStringList names;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface *row = list->child(i);
            if (row && row->role() == QAccessible::ListItem && (!selectedOnly || row->state().selected))
                names.append(row->text(QAccessible::Name));
        }
        return names;
    };
    // Every pupil once the emptied query reaches the list, which still shows the last one's first.
    QTRY_VERIFY2_WITH_TIMEOUT(rows(false).size() > 1, qPrintable(rows(false).join(',')), test::kWaitMs);
    QVERIFY(!rows(false).contains(QString()));
    QVERIFY(rows(true).isEmpty());
    QTest::keyClick(window, Qt::Key_Down);
    QTRY_COMPARE_WITH_TIMEOUT(int(rows(true).size()), 1, test::kWaitMs);
    const QString first = rows(true).first();
    QTest::keyClick(window, Qt::Key_Down);
    QTRY_VERIFY_WITH_TIMEOUT(rows(true).size() == 1 && rows(true).first() != first, test::kWaitMs);
    const QString second = rows(true).first();
    QTest::keyClick(window, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(pupil->property("text").toString(), second, test::kWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(!r.harness.find(QStringLiteral("lookupSuggestions"))->isVisible(), test::kWaitMs);
    QVERIFY(r.harness.find(QStringLiteral("infirmaryVisitDialog")));
    QCOMPARE(window->activeFocusItem(), pupil);

    // Escape closes the suggestions first, and the dialog only at the next press.
    emptyField(window);
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("lookupSuggestions"))->isVisible(), test::kWaitMs);
    QTest::keyClick(window, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(!r.harness.find(QStringLiteral("lookupSuggestions"))->isVisible(), test::kWaitMs);
    QVERIFY(r.harness.find(QStringLiteral("infirmaryVisitDialog")));
    readDialog(r, QStringLiteral("infirmaryVisitDialog"), QStringLiteral("Nouveau passage"));
}

QTEST_MAIN(AccessibleTreeTest)
#include "test_accessible_tree.moc"
