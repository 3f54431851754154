/*
 * Checks in QML how the Theme singleton's palette follows role changes, how themed controls and
 * overlay popups take its colours, and how the page transitions of a StackView behave with and
 * without motion. init gives each test a fresh QQmlEngine and window, so the Theme reached through
 * theme() starts anew for every test. cleanup destroys scene, window and engine in that order,
 * then fails the test if any warning or error was logged. The message handler installed once in
 * initTestCase collects those messages. Stack tests build kStackScene through createStack and
 * drive it through its QML functions.
 */
#include "theme/theme_state.h"
#include "widgets/motion/app_motion.h"

#include <QtCore/QElapsedTimer>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickControls2/QQuickStyle>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Messages logged during the current test; cleared in init and required to be empty in cleanup.
QStringList warnings;
QtMessageHandler previousHandler = nullptr;

// Installed for the whole run, so it sees messages from QML, Qt and the code under test alike.
void recordWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    // Debug and info messages are ignored; warnings, critical and fatal messages fail the test at
    // cleanup.
    if (type != QtDebugMsg && type != QtInfoMsg)
        warnings << message;
    // Forwarded so that the messages still reach the test log.
    previousHandler(type, context, message);
}

// One base URL shared by every inline component this file compiles.
const QUrl kSceneUrl(QStringLiteral("qrc:/theme-test/Scene.qml"));

// Uppercase #AARRGGBB text, so colours compare exactly against the literals below and print
// readably on failure.
QString hex(const QColor &color)
{
    return color.name(QColor::HexArgb).toUpper();
}

// A page stack of the application's kind: the transitions of the theme on a StackView.
constexpr const char *kStackScene = R"(
import QtQuick
import QtQuick.Controls
import Quillmar

StackView {
    id: stack
    width: 400
    height: 300

    property QuillmarPageTransitions transitions: QuillmarPageTransitions { view: stack }
    pushEnter: transitions.pushEnter
    pushExit: transitions.pushExit
    popEnter: transitions.popEnter
    popExit: transitions.popExit
    replaceEnter: transitions.replaceEnter
    replaceExit: transitions.replaceExit

    initialItem: Rectangle { objectName: "home"; color: "white" }
    Component { id: page; Rectangle { color: "steelblue" } }

    function pushPage() { return stack.push(page) }
    function popPage() { return stack.pop() }
}
)";

} // namespace

// The engine, window and scene are owned here and rebuilt per test; cleanup releases them scene
// first, so items leave the window before it and the engine go.
class TestThemeViews : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void rolesChangeAnimatesThePalette();
    void changeDuringAnAnimationStartsFromTheColoursOnScreen();
    void rolesWithTheSamePaletteDoNotAnimate();

    void themedRootHandsTheThemeToControls();
    void overlayPopupsTakeTheTheme();
    void pageShownAtOnceWithoutMotion();
    void pageSlidesAndFadesInWithMotion();

private:
    ThemeState *theme();
    QQuickItem *createStack();
    QQuickItem *push(QQuickItem *stack);

    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    std::unique_ptr<QObject> m_scene;
};

void TestThemeViews::initTestCase()
{
    // Set before any control is created, since the ThemedRoot tests read Material.accent and
    // Material.primary.
    QQuickStyle::setStyle("Material");
    // Kept for the whole run; the previous handler is called from recordWarnings.
    previousHandler = qInstallMessageHandler(recordWarnings);
}

void TestThemeViews::init()
{
    warnings.clear();
    m_engine = std::make_unique<QQmlEngine>();
    // Lets the inline components resolve the Quillmar import from the resource tree.
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    m_window = std::make_unique<QQuickWindow>();
    // Same 400 by 300 as kStackScene, which the slide distance in pageSlidesAndFadesInWithMotion
    // depends on.
    m_window->resize(400, 300);
}

void TestThemeViews::cleanup()
{
    // Undone before teardown so the next test starts from the default motion setting.
    AppMotion::setForcedForTesting(std::nullopt);
    m_scene.reset();
    m_window.reset();
    m_engine.reset();
    // Checked after teardown, so warnings raised while objects are destroyed also fail the test.
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join('\n')));
}

// Reaches the engine's Theme singleton through a throwaway object whose property holds it; the
// probe is deleted on return while the singleton stays with the engine.
ThemeState *TestThemeViews::theme()
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick\nimport Quillmar\nQtObject { property QtObject theme: Theme }", kSceneUrl);
    std::unique_ptr<QObject> probe(component.create());
    // Logged as a warning, so a failed probe also fails the test at cleanup.
    if (!probe)
        qWarning() << component.errors();
    // nullptr when the probe failed or Theme is not a ThemeState.
    return probe ? qobject_cast<ThemeState *>(probe->property("theme").value<QObject *>()) : nullptr;
}

// Builds kStackScene, parents it to the window's content item and shows the window; nullptr on a
// compile error or if the window is never exposed.
QQuickItem *TestThemeViews::createStack()
{
    QQmlComponent component(m_engine.get());
    component.setData(kStackScene, kSceneUrl);
    // m_scene owns the stack, so cleanup deletes it before the window.
    m_scene.reset(component.create());
    auto *stack = qobject_cast<QQuickItem *>(m_scene.get());
    if (!stack) {
        qWarning() << component.errors();
        return nullptr;
    }
    stack->setParentItem(m_window->contentItem());
    m_window->show();
    return QTest::qWaitForWindowExposed(m_window.get()) ? stack : nullptr;
}

// Calls the scene's pushPage and reads the pushed page from its QVariant result; nullptr when the
// result is not an item.
QQuickItem *TestThemeViews::push(QQuickItem *stack)
{
    QVariant page;
    QMetaObject::invokeMethod(stack, "pushPage", Q_RETURN_ARG(QVariant, page));
    return page.value<QQuickItem *>();
}

void TestThemeViews::rolesChangeAnimatesThePalette()
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick\nimport Quillmar\n"
                      "Item { property color primary: Theme.palette.primary\n"
                      "       property color container: Theme.scheme.primaryContainer\n"
                      "       property bool animating: Theme.animating }",
                      kSceneUrl);
    std::unique_ptr<QObject> view(component.create());
    QVERIFY2(view, qPrintable(component.errorString()));
    ThemeState *state = theme();
    QVERIFY(state);
    // The start colour: red 0x31, green 0x57, blue 0xD5.
    QCOMPARE(hex(view->property("primary").value<QColor>()), QStringLiteral("#FF3157D5"));

    QElapsedTimer clock;
    clock.start();
    // The change does not wait for a frame: animating turns true at once while the colour still
    // shows the start.
    state->setRoles({"ROLE_PARENT"});
    QVERIFY(view->property("animating").toBool());
    QCOMPARE(hex(view->property("primary").value<QColor>()), QStringLiteral("#FF3157D5"));

    QTest::qWait(150);
    const QColor midway = view->property("primary").value<QColor>();
    // Each channel sits strictly between start and end after 150 ms: red 0x31 to 0x16, green 0x57
    // to 0xA3, blue 0xD5 to 0x4A.
    QVERIFY2(midway.red() < 0x31 && midway.red() > 0x16, qPrintable(hex(midway)));
    QVERIFY2(midway.green() > 0x57 && midway.green() < 0xA3, qPrintable(hex(midway)));
    QVERIFY2(midway.blue() < 0xD5 && midway.blue() > 0x4A, qPrintable(hex(midway)));

    QTRY_VERIFY_WITH_TIMEOUT(!view->property("animating").toBool(), 3000);
    // The change must last at least 370 ms, so a jump or a much shorter run fails here.
    QVERIFY2(clock.elapsed() >= 370, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(hex(view->property("primary").value<QColor>()), QStringLiteral("#FF16A34A"));
    QCOMPARE(hex(view->property("container").value<QColor>()), QStringLiteral("#FFDCFCE7"));
    // The settled state equals what AppTheme::forRoles gives for the same roles.
    QCOMPARE(state->current(), AppTheme::forRoles({"ROLE_PARENT"}));
}

void TestThemeViews::changeDuringAnAnimationStartsFromTheColoursOnScreen()
{
    ThemeState *state = theme();
    QVERIFY(state);
    state->setRoles({"ROLE_PARENT"});
    // 120 ms in, the first transition is still running.
    QTest::qWait(120);
    QVERIFY(state->animating());
    const PortalPalette onScreen = state->palette();
    QVERIFY(onScreen != PortalPalette::admin());

    // A second change while the first runs; at that instant the palette has not moved, so the new
    // run starts from the snapshot.
    state->setRoles({"ROLE_ENSEIGNANT"});
    QVERIFY(state->animating());
    QCOMPARE(state->palette(), onScreen);
    QTest::qWait(100);
    // Heading for the teacher's orange from where the colour was, not from either end.
    const QColor primary = state->palette().primary();
    // Red rises from the snapshot toward the target while the target itself is not yet reached.
    QVERIFY2(primary.red() > onScreen.primary().red(), qPrintable(hex(primary)));
    QVERIFY2(primary != QColor::fromRgba(0xFFEA580C), qPrintable(hex(primary)));

    QTRY_VERIFY_WITH_TIMEOUT(!state->animating(), 3000);
    // The end state is the palette of the last roles only.
    QCOMPARE(state->palette(), PortalPalette::forRoles({"ROLE_ENSEIGNANT"}));
}

void TestThemeViews::rolesWithTheSamePaletteDoNotAnimate()
{
    ThemeState *state = theme();
    QVERIFY(state);
    QSignalSpy changes(state, &ThemeState::themeChanged);
    QSignalSpy roles(state, &ThemeState::rolesChanged);
    // These roles map to the palette already shown.
    state->setRoles({"ROLE_CHAUFFEUR"});
    // The role change is still announced once, while themeChanged stays silent even after 50 ms.
    QCOMPARE(roles.count(), 1);
    QVERIFY(!state->animating());
    QTest::qWait(50);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(state->palette(), PortalPalette::admin());
}

void TestThemeViews::themedRootHandsTheThemeToControls()
{
    QQmlComponent component(m_engine.get());
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\nimport Quillmar\n"
                      "ThemedRoot {\n"
                      "    width: 200; height: 100\n"
                      "    property alias button: button\n"
                      "    Button { id: button; property color accent: Material.accent }\n"
                      "}",
                      kSceneUrl);
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *button = root->property("button").value<QObject *>();
    QVERIFY(button);
    // ThemedRoot hands its font to the controls inside it.
    QCOMPARE(button->property("font").value<QFont>().family(), QStringLiteral("Roboto"));
    QCOMPARE(hex(button->property("accent").value<QColor>()), QStringLiteral("#FF3157D5"));

    // A new probe on the same engine reaches the same singleton.
    theme()->setRoles({"ROLE_ELEVE"});
    QTRY_VERIFY_WITH_TIMEOUT(!theme()->animating(), 3000);
    QCOMPARE(hex(button->property("accent").value<QColor>()), QStringLiteral("#FF2563EB"));
}

void TestThemeViews::overlayPopupsTakeTheTheme()
{
    // A dialog of the application's kind: opened in the window's overlay, outside the themed root.
    QQmlComponent component(m_engine.get());
    component.setData(
        "import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Controls.Material\nimport Quillmar\n"
        "ThemedRoot {\n"
        "    width: 300; height: 200\n"
        "    property alias popup: popup\n"
        "    property alias button: button\n"
        "    Popup {\n"
        "        id: popup\n"
        "        parent: Overlay.overlay\n"
        "        Button { id: button; text: \"Publier\"; highlighted: true\n"
        "                 property color accent: Material.accent; property color primary: Material.primary }\n"
        "    }\n"
        "}",
        kSceneUrl);
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    auto *item = qobject_cast<QQuickItem *>(root.get());
    QVERIFY(item);
    // The popup needs a shown window with an overlay before it can open.
    item->setParentItem(m_window->contentItem());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QMetaObject::invokeMethod(root->property("popup").value<QObject *>(), "open");
    auto *button = root->property("button").value<QObject *>();
    QVERIFY(button);
    // Retried because the popup's content takes the theme only once it has opened.
    QTRY_COMPARE(hex(button->property("accent").value<QColor>()), QStringLiteral("#FF3157D5"));
    QCOMPARE(hex(button->property("primary").value<QColor>()), QStringLiteral("#FF3157D5"));

    theme()->setRoles({"ROLE_PARENT"});
    QTRY_VERIFY_WITH_TIMEOUT(!theme()->animating(), 3000);
    QCOMPARE(hex(button->property("accent").value<QColor>()), QStringLiteral("#FF16A34A"));
    // Destroyed here, while the window and its overlay still exist.
    root.reset();
}

void TestThemeViews::pageShownAtOnceWithoutMotion()
{
    // Forcing true gives the no-motion behaviour this test expects.
    AppMotion::setForcedForTesting(true);
    QQuickItem *stack = createStack();
    QVERIFY(stack);
    QQuickItem *page = push(stack);
    QVERIFY(page);
    // Right after push the page is already in its final place and the stack is not busy.
    QCOMPARE(page->opacity(), 1.0);
    QCOMPARE(page->x(), 0.0);
    QVERIFY(page->isVisible());
    QVERIFY(!stack->property("busy").toBool());

    // Popping is just as immediate: the home page is visible and opaque at once.
    QMetaObject::invokeMethod(stack, "popPage");
    QVERIFY(!stack->property("busy").toBool());
    auto *home = m_scene->findChild<QQuickItem *>("home");
    QVERIFY(home && home->isVisible());
    QCOMPARE(home->opacity(), 1.0);
}

void TestThemeViews::pageSlidesAndFadesInWithMotion()
{
    // Forcing false gives the animated transitions.
    AppMotion::setForcedForTesting(false);
    QQuickItem *stack = createStack();
    QVERIFY(stack);
    auto *home = m_scene->findChild<QQuickItem *>("home");
    QVERIFY(home);

    QQuickItem *page = push(stack);
    QVERIFY(page);
    // 3.5 % of the 400-pixel view.
    QVERIFY2(qAbs(page->x() - 14.0) < 0.01, qPrintable(QString::number(page->x())));
    // At the start of the push the page is nearly transparent and the stack reports busy.
    QVERIFY2(page->opacity() < 0.2, qPrintable(QString::number(page->opacity())));
    QVERIFY(stack->property("busy").toBool());
    QTest::qWait(100);
    // The page beneath stays in place and visible under the incoming page.
    QVERIFY(home->isVisible());
    QCOMPARE(home->x(), 0.0);
    QCOMPARE(home->opacity(), 1.0);
    // 100 ms in, the page moves between its 14-pixel start and 0.
    QVERIFY(page->x() > 0.0 && page->x() < 14.0);

    // Once the stack is idle the page is in place and opaque.
    QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), 3000);
    QCOMPARE(page->x(), 0.0);
    QCOMPARE(page->opacity(), 1.0);

    // A pop reverses the motion: the leaving page moves right and fades while the home page stays
    // put.
    QMetaObject::invokeMethod(stack, "popPage");
    QTest::qWait(100);
    QVERIFY(page->x() > 0.0);
    QVERIFY(page->opacity() < 1.0);
    QCOMPARE(home->x(), 0.0);
    QVERIFY(home->isVisible());
    // Waiting for the end keeps cleanup from destroying the scene mid-transition.
    QTRY_VERIFY_WITH_TIMEOUT(!stack->property("busy").toBool(), 3000);
}

QTEST_MAIN(TestThemeViews)

#include "test_theme_views.moc"
