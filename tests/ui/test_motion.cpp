// Motion in real views: which animations give way to the platform's reduced-motion setting and
// which short cross-fades run regardless, the setting followed while the application runs, and
// the curve of a value's outgoing text.
#include <gio/gio.h> // before Qt: GIO's headers name members `signals`

#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "widgets/motion/app_motion.h"
#include "widgets/navigation/navigation.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

namespace {

// The desktop's settings live in this process only, so the test can change them as a user would
// without touching the machine's. Set before anything reads a setting.
const bool kMemorySettings = [] {
    qputenv("GSETTINGS_BACKEND", "memory");
    return true;
}();

QVariantMap sessionOf(SessionFixture &s)
{
    return {{QStringLiteral("session"), QVariant::fromValue(&s.session)}};
}

QColor colorOf(QQuickItem *item)
{
    return item ? item->property("color").value<QColor>() : QColor();
}

// Waits for an animation to reach its end; not reaching it fails the running test.
bool settles(const std::function<bool()> &ended, int timeoutMs = 5000)
{
    if (QTest::qWaitFor(ended, timeoutMs))
        return true;
    QTest::qFail("the animation did not reach its end", __FILE__, __LINE__);
    return false;
}

// Follows a value until it reaches `end` and tells whether it was ever seen on its way there,
// strictly between `start` and `end`: a change shown at once never is.
bool passesThrough(const std::function<double()> &value, double start, double end,
                   const std::function<void()> &onTheWay = {})
{
    const double low = std::min(start, end) + 0.005;
    const double high = std::max(start, end) - 0.005;
    bool between = false;
    const bool reached = settles([&] {
        const double now = value();
        if (now > low && now < high) {
            between = true;
            if (onTheWay)
                onTheWay();
        }
        return std::abs(now - end) < 0.005;
    });
    return reached && between;
}

// Runs one change of a scenario up to five times, each the opposite of the one before, and tells
// whether it was ever seen moving: a machine under load may skip every frame of one short change,
// while a change shown at once never moves however often it runs.
bool movesOnce(const std::function<bool(int attempt)> &change)
{
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (change(attempt))
            return true;
    }
    return false;
}

// Each scenario starts the animation it names and tells whether it moved (true) or showed its end
// state at once (false).
bool entranceMoves(QmlHarness &harness)
{
    return movesOnce([&](int) {
        QQuickItem *entrance = harness.createItem("EntranceAnimation { width: 100; height: 40; Rectangle {} }");
        return entrance && passesThrough([&] { return entrance->property("progress").toDouble(); }, 0, 1);
    });
}

// The pushes complete (with null) once the harness and its navigator are gone.
bool pageTransitionMoves(QmlHarness &harness, std::vector<QCoro::Task<QVariant>> &pushes)
{
    auto *page = new QQmlComponent(harness.engine(), harness.engine());
    page->setData("import QtQuick\nItem { objectName: \"pushedPage\" }\n", QUrl(QStringLiteral("qrc:/test/Page.qml")));
    pushes.push_back(harness.navigation().pushPage(QVariant::fromValue<QObject *>(page), {}));
    return movesOnce([&](int) {
        pushes.push_back(harness.navigation().pushPage(QVariant::fromValue<QObject *>(page), {}));
        auto *top = harness.navigator()->property("currentItem").value<QQuickItem *>();
        return top && top->objectName() == QLatin1String("pushedPage") &&
               passesThrough([&] { return top->opacity(); }, 0, 1);
    });
}

// The dashboard with every tab visited once, so that building a tab's page does not hold the
// thread while a change is measured.
bool openDashboard(QmlHarness &harness, SessionFixture &s, const QString &tabPrefix)
{
    if (!harness.createScreen(QStringLiteral("DashboardScreen"), sessionOf(s)) || !harness.waitForFrame())
        return false;
    auto *pages = harness.find(QStringLiteral("dashboardPages"));
    for (int tab : {1, 2, 3, 0}) {
        harness.click(harness.find(tabPrefix + QString::number(tab)));
        if (!settles([&] { return pages->property("currentIndex").toInt() == tab; }))
            return false;
        QTest::qWait(400);
    }
    return harness.waitForFrame();
}

bool tabChangeMoves(QmlHarness &harness, SessionFixture &s)
{
    if (!openDashboard(harness, s, QStringLiteral("bottomTab")))
        return false;
    auto *view = harness.find(QStringLiteral("dashboardPages"))->property("contentItem").value<QQuickItem *>();
    return movesOnce([&](int attempt) {
        const int tab = attempt % 2 == 0 ? 1 : 0;
        harness.click(harness.find(QStringLiteral("bottomTab%1").arg(tab)));
        return passesThrough([&] { return view->property("contentX").toDouble(); }, view->width() * (1 - tab),
                             view->width() * tab);
    });
}

bool animatedValueMoves(QmlHarness &harness)
{
    QQuickItem *value = harness.createItem("AnimatedValue { value: \"12\" }");
    auto *incoming = harness.find(QStringLiteral("valueText"));
    return movesOnce([&](int attempt) {
        value->setProperty("value", QString::number(13 + attempt));
        return passesThrough([&] { return incoming->opacity(); }, 0, 1);
    });
}

bool loginModeSwitchMoves(QmlHarness &harness, SessionFixture &s)
{
    if (!harness.createScreen(QStringLiteral("LoginScreen"), sessionOf(s)) || !harness.waitForFrame())
        return false;
    QQuickItem *codeGroup = harness.find(QStringLiteral("access-code-fields"));
    QQuickItem *credentialGroup = harness.find(QStringLiteral("credential-fields"));
    return movesOnce([&](int attempt) {
        const bool toCredentials = attempt % 2 == 0;
        QQuickItem *leaving = toCredentials ? codeGroup : credentialGroup;
        QQuickItem *coming = toCredentials ? credentialGroup : codeGroup;
        harness.click(
            harness.find(toCredentials ? QStringLiteral("modeCredentials") : QStringLiteral("modeAccessCode")));
        // On the way, the old group is still on screen, fading out and taking no input.
        bool bothShown = false;
        const bool moved = passesThrough([&] { return coming->opacity(); }, 0, 1,
                                         [&] {
            if (leaving->isVisible() && leaving->opacity() < 1.0 && !leaving->isEnabled())
                bothShown = true;
        });
        return settles([&] { return !leaving->isVisible() && coming->x() == 0; }) && moved && bothShown;
    });
}

bool modeButtonMoves(QmlHarness &harness, SessionFixture &s)
{
    if (!harness.createScreen(QStringLiteral("LoginScreen"), sessionOf(s)) || !harness.waitForFrame())
        return false;
    // The chosen button's ground turns from transparent to the dark blue 0xFF1B315B over 220 ms.
    return movesOnce([&](int attempt) {
        QQuickItem *button =
            harness.find(attempt % 2 == 0 ? QStringLiteral("modeCredentials") : QStringLiteral("modeAccessCode"));
        auto *ground = button->property("background").value<QQuickItem *>();
        harness.click(button);
        // The alpha counts as arrived a step before the last frame (254 of 255): the colour is
        // compared once the animation has drawn its end.
        return passesThrough([&] { return colorOf(ground).alphaF(); }, 0, 1) &&
               settles([&] { return colorOf(ground) == QColor(0xFF1B315B); });
    });
}

bool dashboardTitleMoves(QmlHarness &harness, SessionFixture &s)
{
    if (!openDashboard(harness, s, QStringLiteral("sidebarItem")))
        return false;
    QQuickItem *title = harness.find(QStringLiteral("dashboardTitle"));
    return movesOnce([&](int attempt) {
        const bool pupils = attempt % 2 == 0;
        harness.click(harness.find(pupils ? QStringLiteral("sidebarItem1") : QStringLiteral("sidebarItem2")));
        const QString expected = pupils ? QStringLiteral("Élèves") : QStringLiteral("Présences");
        return settles([&] { return title->property("text").toString() == expected; }) &&
               passesThrough([&] { return title->opacity(); }, 0, 1);
    });
}

bool sidebarGroundMoves(QmlHarness &harness, SessionFixture &s)
{
    if (!openDashboard(harness, s, QStringLiteral("sidebarItem")))
        return false;
    // The chosen entry's ground turns from transparent to the primary colour at 28 % (alpha 71
    // of 255) over 200 ms.
    return movesOnce([&](int attempt) {
        QQuickItem *item = harness.find(QStringLiteral("sidebarItem%1").arg(attempt % 2 == 0 ? 3 : 2));
        auto *ground = item->property("background").value<QQuickItem *>();
        harness.click(item);
        return passesThrough([&] { return colorOf(ground).alphaF(); }, 0, 71.0 / 255);
    });
}

bool logoMoves(QmlHarness &harness)
{
    QQuickItem *logo = harness.createItem("EstablishmentLogo { size: 42 }");
    logo->setProperty("establishment", QVariantMap{{"id", 9}, {"name", "Annexe"}});
    return harness.findAll(QStringLiteral("quillmar-default-logo")).size() == 2;
}

} // namespace

class MotionTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void reducedMotion_data();
    void reducedMotion();
    void platformSettingFollowedWhileRunning();
    void outgoingValueLeavesAlongTheReversedCurve();
};

void MotionTest::cleanup()
{
    AppMotion::setForcedForTesting(std::nullopt);
    QmlHarness::verifyNoWarnings();
}

void MotionTest::reducedMotion_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("reduced");
    QTest::addColumn<bool>("moves");
    // Entrances, page transitions and the change of tab give way to the setting.
    for (const char *respects : {"entrance", "page transition", "tab change"}) {
        QTest::addRow("%s, motion on", respects) << respects << false << true;
        QTest::addRow("%s, reduced", respects) << respects << true << false;
    }
    // The short cross-fades run regardless.
    for (const char *regardless :
         {"animated value", "login mode switch", "mode button", "dashboard title", "sidebar ground", "logo"}) {
        QTest::addRow("%s, motion on", regardless) << regardless << false << true;
        QTest::addRow("%s, reduced", regardless) << regardless << true << true;
    }
}

void MotionTest::reducedMotion()
{
    QFETCH(QString, scenario);
    QFETCH(bool, reduced);
    QFETCH(bool, moves);
    AppMotion::setForcedForTesting(reduced);
    const bool signedOut = scenario.startsWith(QLatin1String("login")) || scenario == QLatin1String("mode button");
    SessionFixture s(signedOut ? SessionFixture::State::SignedOut : SessionFixture::State::SignedIn);
    const bool narrow = scenario == QLatin1String("tab change");
    std::vector<QCoro::Task<QVariant>> pushes;
    QmlHarness harness(narrow ? QSize(600, 800) : QSize(1280, 800));

    bool moved = false;
    if (scenario == QLatin1String("entrance"))
        moved = entranceMoves(harness);
    else if (scenario == QLatin1String("page transition"))
        moved = pageTransitionMoves(harness, pushes);
    else if (scenario == QLatin1String("tab change"))
        moved = tabChangeMoves(harness, s);
    else if (scenario == QLatin1String("animated value"))
        moved = animatedValueMoves(harness);
    else if (scenario == QLatin1String("login mode switch"))
        moved = loginModeSwitchMoves(harness, s);
    else if (scenario == QLatin1String("mode button"))
        moved = modeButtonMoves(harness, s);
    else if (scenario == QLatin1String("dashboard title"))
        moved = dashboardTitleMoves(harness, s);
    else if (scenario == QLatin1String("sidebar ground"))
        moved = sidebarGroundMoves(harness, s);
    else if (scenario == QLatin1String("logo"))
        moved = logoMoves(harness);
    else
        QFAIL("unknown scenario");
    QCOMPARE(moved, moves);
}

void MotionTest::platformSettingFollowedWhileRunning()
{
    GSettingsSchemaSource *source = g_settings_schema_source_get_default();
    GSettingsSchema *schema =
        source ? g_settings_schema_source_lookup(source, "org.gnome.desktop.interface", TRUE) : nullptr;
    if (!schema)
        QSKIP("this desktop has no interface settings");
    g_settings_schema_unref(schema);
    GSettings *settings = g_settings_new("org.gnome.desktop.interface");
    g_settings_set_boolean(settings, "enable-animations", TRUE);

    QmlHarness harness;
    QQuickItem *reader = harness.createItem("Item {\n"
                                            "    readonly property bool reduced: AppMotion.disabled\n"
                                            "    readonly property bool instantly: transitions.instantly\n"
                                            "    QuillmarPageTransitions { id: transitions }\n"
                                            "}\n");
    QVERIFY(reader);
    QVERIFY(!reader->property("reduced").toBool());

    // The user turns animations off, then on again, while the views are up.
    g_settings_set_boolean(settings, "enable-animations", FALSE);
    QTRY_VERIFY_WITH_TIMEOUT(reader->property("reduced").toBool(), 2000);
    QVERIFY(reader->property("instantly").toBool());
    QVERIFY(AppMotion::disabled());

    g_settings_set_boolean(settings, "enable-animations", TRUE);
    QTRY_VERIFY_WITH_TIMEOUT(!reader->property("reduced").toBool(), 2000);
    QVERIFY(!reader->property("instantly").toBool());
    g_object_unref(settings);
}

void MotionTest::outgoingValueLeavesAlongTheReversedCurve()
{
    // The incoming text (ease-out-back) and the outgoing one move on the same clock. While the
    // incoming opacity is between 0.7 and 1 (about a fifth to two fifths of the switch), the
    // reversed ease-in-cubic has taken the old text below 0.6; ease-in-cubic played forwards
    // would still hold it above 0.9.
    QmlHarness harness;
    QQuickItem *value = harness.createItem("AnimatedValue { value: \"0\"; font.pixelSize: 24 }");
    QVERIFY(value);
    auto *incoming = harness.find(QStringLiteral("valueText"));
    auto *outgoing = harness.find(QStringLiteral("outgoingText"));
    int sampled = 0;
    for (int attempt = 1; attempt <= 8 && sampled < 2; ++attempt) {
        value->setProperty("value", QString::number(attempt));
        while (value->property("animating").toBool()) {
            const double in = incoming->opacity();
            const double out = outgoing->opacity();
            if (in >= 0.7 && in < 1.0) {
                ++sampled;
                QVERIFY2(out < 0.6, qPrintable(QStringLiteral("in %1, out %2").arg(in).arg(out)));
            }
            QTest::qWait(4);
        }
    }
    QVERIFY2(sampled > 0, "no frame fell inside the window that tells the curves apart");
}

QTEST_MAIN(MotionTest)
#include "test_motion.moc"
