// The icon fonts at start: only the filled style before the first screen; the outlined and round
// styles after the welcome screen's first frame, or before a dashboard shown first is built. The
// fonts load once per process, so each start runs in a process of its own (this program, asked
// for one start).
#include "app/quillmar_app_state.h"
#include "app/root_view.h"
#include "services/api_client.h"
#include "services/offline_store.h"
#include "services/secure_token_store.h"
#include "support/fake_server.h"
#include "support/memory_protected_storage.h"
#include "support/wait_for.h"
#include "widgets/icon_fonts.h"

#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtGui/QFontDatabase>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

namespace {

// Tells the child process which start to run; when it is unset, as in the parent run, oneStart
// skips.
constexpr const char *kStartVariable = "QUILLMAR_TEST_ICON_FONT_START";

// Checks the font database as it is now, so a family registered later reports false before then.
bool hasFamily(const char *family)
{
    return QFontDatabase::families().contains(QString::fromLatin1(family));
}

// Depth-first search that skips invisible items together with all their children, so a screen that
// exists but is hidden is not found.
QQuickItem *visibleNamed(QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = visibleNamed(child, name))
            return found;
    }
    return nullptr;
}

} // namespace

class IconFontLoadingTest : public QObject {
    Q_OBJECT

private slots:
    void start_data()
    {
        QTest::addColumn<QString>("start");
        QTest::newRow("first start, welcome screen") << "welcome";
        QTest::newRow("restored session, dashboard first") << "dashboard";
    }

    void start()
    {
        QFETCH(QString, start);
        // Reruns this same executable for oneStart alone, with the start kind in its environment
        // and its output forwarded here; a crash, a 120 s timeout or any failed check in the child
        // fails the row.
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(kStartVariable, start);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("oneStart")});
        QVERIFY(child.waitForFinished(120000));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
    }

    // Only in the process started above.
    void oneStart()
    {
        const QString start = qEnvironmentVariable(kStartVariable);
        if (start.isEmpty())
            QSKIP("runs in a process of its own");
        // Any value other than "dashboard" runs the first-start case with the welcome screen.
        const bool dashboard = start == QLatin1String("dashboard");

        FakeServer server;
        QVERIFY(server.start());
        server.answer("/api/dashboard", FakeReply::ok(Json{{"metrics", {{"students", 12}}}}));
        server.answer("/api/devices", FakeReply::ok(Json::object()));
        QTemporaryDir folder;
        auto tokens = std::make_shared<SecureTokenStore>(std::make_shared<MemoryProtectedStorage>());
        // Saved tokens and an /api/me answer let the start restore an admin's session and go to
        // the dashboard; without them nobody is signed in.
        if (dashboard) {
            test::waitFor(tokens->saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
            server.answer("/api/me", FakeReply::ok(Json{{"user",
                                                         {{"id", 7},
                                                          {"identifier", "awa@ecole.test"},
                                                          {"first_name", "Awa"},
                                                          {"roles", Json::array({"ROLE_ADMIN"})},
                                                          {"establishment", {{"id", 5}, {"name", "École"}}},
                                                          {"establishments", {{{"id", 5}, {"name", "École"}}}}}}}));
        }
        // The factory refers to server, tokens and folder, all local; it is cleared at the end,
        // before they are destroyed.
        QuillmarAppState::setClientFactory([&] {
            return std::make_unique<ApiClient>(ApiClientOptions{server.baseUrl(), tokens,
                                                                std::make_shared<SqliteOfflineStore>(folder.path()),
                                                                std::chrono::seconds(5)});
        });

        // After preparation and before any window exists, only the filled family is registered.
        QVERIFY(quillmar::prepareViews());
        QVERIFY(hasFamily(IconFonts::kFilled));
        QVERIFY(!hasFamily(IconFonts::kOutlined));
        QVERIFY(!hasFamily(IconFonts::kRound));

        QQmlEngine engine;
        QQuickWindow window;
        window.resize(1280, 720);
        QVERIFY(quillmar::showRootView(&engine, &window));
        // The application state is read from the root item, the content item's first child.
        auto *state = window.contentItem()->childItems().front()->property("appState").value<QuillmarAppState *>();
        QVERIFY(state);
        // What the dashboard found when it was built, while the state told its new home.
        bool stylesWhenDashboardBuilt = false;
        // Records the fonts only at the first rebuild that reports the dashboard as home, so later
        // rebuilds cannot change the result.
        QObject::connect(state, &QuillmarAppState::rebuilt, &window, [&] {
            if (state->home() == QuillmarAppState::Dashboard && !stylesWhenDashboardBuilt)
                stylesWhenDashboardBuilt = hasFamily(IconFonts::kOutlined) && hasFamily(IconFonts::kRound);
        });
        window.show();
        const QString screen = dashboard ? QStringLiteral("dashboardScreen") : QStringLiteral("welcomeScreen");
        QTRY_VERIFY_WITH_TIMEOUT(visibleNamed(window.contentItem(), screen), 30000);
        if (dashboard) {
            // On a restored session both extra styles had to be loaded already when the dashboard
            // became home.
            QVERIFY(stylesWhenDashboardBuilt);
        } else {
            // Soon after the welcome screen's first frame.
            QTRY_VERIFY_WITH_TIMEOUT(hasFamily(IconFonts::kOutlined) && hasFamily(IconFonts::kRound), 30000);
        }
        // Torn down before the engine and window go out of scope, then the client factory is
        // cleared for the same reason.
        quillmar::disposeRootView();
        QuillmarAppState::setClientFactory({});
    }
};

QTEST_MAIN(IconFontLoadingTest)
#include "test_icon_font_loading.moc"
