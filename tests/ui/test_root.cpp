// The application's root over a loopback server: the home it shows for each state of the session
// and the role theme it asks for.
#include "app/quillmar_app_state.h"
#include "controllers/session_controller.h"
#include "controllers/session_lifecycle.h"
#include "services/api_client.h"
#include "services/detached_task.h"
#include "services/failure_notice.h"
#include "services/offline_store.h"
#include "services/protected_storage.h"
#include "services/secure_token_store.h"
#include "support/fake_server.h"
#include "support/memory_protected_storage.h"
#include "support/qml_harness.h"
#include "support/root_fixture.h"
#include "support/test_waits.h"
#include "support/wait_for.h"
#include "theme/portal_palette.h"
#include "theme/theme_state.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <qcoro/qcorotimer.h>

#include <stdexcept>

namespace {

// User 7 at establishment 5 with the given roles; id 7 is also the owner written to storage in the
// refused-refresh test, so a later sign-in counts as the same account.
Json userData(const QStringList &roles)
{
    Json roleList = Json::array();
    for (const QString &role : roles)
        roleList.push_back(role.toStdString());
    return Json{{"id", 7},
                {"identifier", "awa@ecole.test"},
                {"first_name", "Awa"},
                {"roles", roleList},
                {"establishment", {{"id", 5}, {"name", "École Les Palmiers"}}},
                {"establishments", {{{"id", 5}, {"name", "École Les Palmiers"}}}}};
}

// Protected storage in memory that can be made unreachable, as a locked or absent key service is.
class SwitchableStorage final : public MemoryProtectedStorage {
public:
    // When true every read, write and remove throws ProtectedStorageError; flipping it after the
    // root is built lets startup read storage but makes saving a sign-in fail.
    bool unreachable = false;

    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        // These overrides contain no co_await, so they are plain functions: the throw reaches the
        // caller at the call itself, before any task is returned.
        check();
        return MemoryProtectedStorage::read(std::move(key));
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        check();
        return MemoryProtectedStorage::write(std::move(key), std::move(value));
    }
    QCoro::Task<> remove(QString key) override
    {
        check();
        return MemoryProtectedStorage::remove(std::move(key));
    }

private:
    void check() const
    {
        if (unreachable)
            throw ProtectedStorageError("The Secret Service is not reachable");
    }
};

// A root built the way the module's entry builds it, over storage that can be made unreachable.
struct Root : RootFixture {
    // The one storage object goes both to the fixture and to switchable, so toggling it here
    // changes what the running app sees; the base is built from a copy of the pointer before it is
    // moved into the member.
    explicit Root(std::shared_ptr<SwitchableStorage> switchableStorage = std::make_shared<SwitchableStorage>())
        : RootFixture(switchableStorage), switchable(std::move(switchableStorage))
    {
        // Answers a signed-in home needs to load; the dashboard reports 12 students.
        server.answer("/api/dashboard", FakeReply::ok(Json{{"metrics", {{"students", 12}}}}));
        server.answer("/api/devices", FakeReply::ok(Json::object()));
    }
    QuillmarAppState::Home home() const { return state()->home(); }
    QQuickItem *homeContent() const
    {
        auto *loader = harness.find<QQuickItem>(QStringLiteral("homeLoader"));
        // Null when the loader is not found or holds no page yet, which is why the tests check it
        // before reading objectName.
        return loader ? loader->property("item").value<QQuickItem *>() : nullptr;
    }
    QColor primary() const
    {
        const int theme = qmlTypeId("Quillmar", 1, 0, "Theme");
        // The Theme singleton is looked up by its registered QML type; during a theme animation
        // this returns an intermediate colour.
        return harness.engine()->singletonInstance<ThemeState *>(theme)->palette().primary();
    }

    std::shared_ptr<SwitchableStorage> switchable;
};

} // namespace

class RootTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function, so a QML warning fails the test that caused it.
    void cleanup() { QmlHarness::verifyNoWarnings(); }
    void showsOnlyTheSpinnerUntilRestoreEnds();
    void failedRestoreShowsWelcomeInAdministratorColours();
    void parentSignInRecoloursAndShowsTheDashboardUntilSignOut();
    void noticeAfterDisposalRebuildsNothing();
    void signInByCodeClosesBackToTheDashboard();
    void refusedSignInShowsTheServerMessage();
    void signInFailingOnThisComputerSaysSo_data();
    void signInFailingOnThisComputerSaysSo();
    void refusedRefreshShowsTheSignInAtOnceAndKeepsTheQueue();
    void restartWithTheServerFailingStartsOffline();
    void unexpectedFailureIsToldInTheRootsWindow();
};

void RootTest::showsOnlyTheSpinnerUntilRestoreEnds()
{
    Root r;
    // Saved tokens make startup try to restore the session through /api/me.
    test::waitFor(r.tokens->saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
    r.server.answer("/api/me", FakeReply::ok(Json{{"user", userData({QStringLiteral("ROLE_ADMIN")})}}));
    // The 1500 ms delay keeps the root in Startup long enough to see the spinner; the 5000 ms wait
    // below covers it.
    r.server.delay("/api/me", 1500);
    QVERIFY(r.create());
    QCOMPARE(r.home(), QuillmarAppState::Home::Startup);
    QVERIFY(r.harness.waitForFrame());
    QVERIFY(r.harness.find<QQuickItem>(QStringLiteral("startupProgress")));
    QCOMPARE(r.homeContent()->objectName(), QStringLiteral("startupScreen"));
    QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Dashboard, 5000);
    QVERIFY(r.state()->ownsSession());
    // The first page itself now shows the dashboard, not only the state.
    QTRY_VERIFY_WITH_TIMEOUT(r.homeContent() && r.homeContent()->objectName() == QLatin1String("dashboardScreen"),
                             3000);
    QVERIFY(r.homeContent()->isVisible());
}

void RootTest::failedRestoreShowsWelcomeInAdministratorColours()
{
    Root r;
    test::waitFor(r.tokens->saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
    const Json refused{{"error", {{"code", "invalid_token"}, {"message", "Session expirée"}}}};
    // Both the profile and the token refresh refuse, so the restore cannot recover and ends at
    // Welcome with no user and no roles.
    r.server.answer("/api/me", FakeReply::json(401, refused));
    r.server.answer("/api/auth/refresh", FakeReply::json(401, refused));
    QVERIFY(r.create());
    QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Welcome, 5000);
    QVERIFY(!r.state()->session()->user());
    QCOMPARE(r.state()->roles(), QStringList());
    QTRY_COMPARE_WITH_TIMEOUT(r.primary(), QColor::fromRgba(0xFF3157D5), 2000);
    // "Commencer" is the theme's elevated button: primary, white label, 56 high, corners of 16.
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("startButton")), 3000);
    QQuickItem *start = r.harness.find(QStringLiteral("startButton"));
    auto *background = start->property("background").value<QQuickItem *>();
    QVERIFY(background);
    QTRY_COMPARE_WITH_TIMEOUT(background->property("color").value<QColor>(), QColor::fromRgba(0xFF3157D5), 2000);
    QCOMPARE(background->property("radius").toDouble(), 16.0);
    QCOMPARE(start->height(), 56.0);
    // What is drawn is that high too: the style's button keeps a margin inside its box.
    QCOMPARE(background->height(), 56.0);
    // The drawn background spans the full width of the button as well as its height.
    QCOMPARE(background->width(), start->width());
    QCOMPARE(r.harness.find(QStringLiteral("elevatedButtonLabel"))->property("color").value<QColor>(),
             QColor(Qt::white));
    QQuickItem *label = r.harness.find(QStringLiteral("elevatedButtonLabel"));
    QCOMPARE(label->property("text").toString(), QStringLiteral("Commencer"));
    QCOMPARE(label->property("font").value<QFont>().capitalization(), QFont::MixedCase); // not "COMMENCER"
}

void RootTest::parentSignInRecoloursAndShowsTheDashboardUntilSignOut()
{
    Root r;
    QVERIFY(r.create());
    QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Welcome, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(r.primary(), QColor::fromRgba(0xFF3157D5), 2000);
    r.server.answer("/api/auth/login", FakeReply::ok(Json{{"access_token", "a"},
                                                          {"refresh_token", "r"},
                                                          {"user", userData({QStringLiteral("ROLE_PARENT")})}}));
    // Awaited, so home is already Dashboard when it returns and is compared without retrying.
    QVERIFY(test::waitFor(r.state()->session()->login(QStringLiteral("awa@ecole.test"), QStringLiteral("secret1"))));
    QCOMPARE(r.home(), QuillmarAppState::Home::Dashboard);
    QCOMPARE(r.state()->roles(), QStringList{QStringLiteral("ROLE_PARENT")});
    // The colours move towards the parent palette over the theme animation, not at once.
    QVERIFY(r.primary() != QColor::fromRgba(0xFF16A34A));
    QTRY_COMPARE_WITH_TIMEOUT(r.primary(), QColor::fromRgba(0xFF16A34A), 2000);
    QTRY_VERIFY_WITH_TIMEOUT(r.homeContent() && r.homeContent()->objectName() == QLatin1String("dashboardScreen"),
                             3000);

    // Signing out turns the same first page back into the welcome screen.
    test::waitFor(r.state()->session()->logout());
    // Home changes at once on sign-out; only the page swap below is retried.
    QCOMPARE(r.home(), QuillmarAppState::Home::Welcome);
    QTRY_VERIFY_WITH_TIMEOUT(r.homeContent() && r.homeContent()->objectName() == QLatin1String("welcomeScreen"), 3000);
    QVERIFY(r.homeContent()->isVisible());
}

void RootTest::noticeAfterDisposalRebuildsNothing()
{
    Root r;
    QVERIFY(r.create());
    QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Welcome, 5000);
    // Guarded pointers turn null when their objects are destroyed, which is how the test observes
    // each lifetime.
    QPointer<SessionController> session = r.state()->session();
    QPointer<QuillmarAppState> state = r.state();
    // Deleting the root item destroys the app state at once, as the next check shows.
    delete r.item.data();
    QVERIFY(!state);
    // The session goes from the event loop; a notice until then finds nobody listening.
    QVERIFY(session);
    // The state listening to this signal is gone; the test passes if the emit touches nothing and
    // cleanup finds no warning.
    emit session->changed();
    QTRY_VERIFY_WITH_TIMEOUT(!session, 2000);
}

namespace {

// From the welcome screen to the sign-in page, a code typed and submitted.
bool submitCode(Root &r, const QString &code)
{
    // Each step returns false on failure so the caller's QVERIFY reports at the call site.
    if (!r.harness.click(r.harness.find(QStringLiteral("startButton"))))
        return false;
    // The navigator ignores presses while the page slides in.
    QObject *navigator = r.harness.find<QObject>(QStringLiteral("rootNavigator"));
    if (!QTest::qWaitFor(
            [&] {
        // Waits for both the page to exist and the slide to finish before the field is typed into.
        return r.harness.find(QStringLiteral("loginScreen")) != nullptr && !navigator->property("busy").toBool();
            },
            test::kWaitMs))
        return false;
    QQuickItem *field = r.harness.find(QStringLiteral("accessCodeField"));
    if (!r.harness.typeText(field, code))
        return false;
    return r.harness.click(r.harness.find(QStringLiteral("submitButton")));
}

} // namespace

void RootTest::signInByCodeClosesBackToTheDashboard()
{
    Root r;
    QVERIFY(r.create());
    QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Welcome, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(r.homeContent() && r.homeContent()->objectName() == QLatin1String("welcomeScreen"), 3000);
    r.server.answer("/api/auth/code", FakeReply::ok(Json{{"access_token", "a"},
                                                         {"refresh_token", "r"},
                                                         {"user", userData({QStringLiteral("ROLE_PARENT")})}}));
    // Held, the request stays unanswered until release, so the busy button can be observed.
    r.server.hold("/api/auth/code");
    QVERIFY(submitCode(r, QStringLiteral("p123456789")));

    // While the sign-in runs: the button is disabled and shows its indicator instead of its label.
    QQuickItem *button = r.harness.find(QStringLiteral("submitButton"));
    QTRY_VERIFY_WITH_TIMEOUT(!button->isEnabled(), 2000);
    QVERIFY(r.harness.find(QStringLiteral("submitBusyIndicator"))->isVisible());
    QVERIFY(!r.harness.find(QStringLiteral("submitLabelRow"))->isVisible());
    // Exactly one request even while it waits: the disabled button allows no second submit.
    QTRY_COMPARE_WITH_TIMEOUT(r.server.countTo("/api/auth/code"), 1, 2000);
    r.server.release("/api/auth/code");

    QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Dashboard, 5000);
    // Depth 1 means the sign-in page was popped, back to the first page.
    QTRY_COMPARE_WITH_TIMEOUT(r.harness.find<QObject>(QStringLiteral("rootNavigator"))->property("depth").toInt(), 1,
                              3000);
    QTRY_VERIFY_WITH_TIMEOUT(r.homeContent() && r.homeContent()->objectName() == QLatin1String("dashboardScreen"),
                             3000);
    const Json sent = *json::parse(r.server.requestsTo("/api/auth/code").first().body);
    // The typed "p123456789" leaves upper-cased and grouped as "P-123-456-789": the letter, then
    // three groups of three digits.
    QCOMPARE(sent["code"], Json("P-123-456-789"));
}

void RootTest::refusedSignInShowsTheServerMessage()
{
    Root r;
    QVERIFY(r.create());
    QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Welcome, 5000);
    r.server.answer("/api/auth/code",
                    FakeReply::json(401,
                                    Json{{"error", {{"code", "invalid_code"}, {"message", "Code d'accès inconnu."}}}}));
    QVERIFY(submitCode(r, QStringLiteral("E987654321")));
    // The message from the server's error body is what the snack bar shows.
    QTRY_COMPARE_WITH_TIMEOUT(r.harness.snackBars().current(), QStringLiteral("Code d'accès inconnu."), 5000);
    // Still on the sign-in page, which can be submitted again.
    QVERIFY(r.harness.find(QStringLiteral("loginScreen")));
    QCOMPARE(r.home(), QuillmarAppState::Home::Welcome);
    // Re-enabled after the refusal so the code can be submitted again.
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("submitButton"))->isEnabled(), 2000);
}

void RootTest::signInFailingOnThisComputerSaysSo_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<QString>("message"); // empty: the sign-in succeeds
    // Empty message means success: the database folder does not exist yet and must be created on
    // sign-in.
    QTest::newRow("no documents folder yet") << "missing folder" << QString();
    QTest::newRow("local database cannot be opened")
        << "blocked folder"
        << QStringLiteral("Connexion impossible : la base de données locale de cet ordinateur ne peut pas être "
                          "ouverte. Vérifiez l’espace disque et les droits du dossier Documents.");
    QTest::newRow("protected storage unreachable")
        << "storage"
        << QStringLiteral("Connexion impossible : le stockage sécurisé de cet ordinateur est "
                          "inaccessible : la connexion ne peut pas y être enregistrée. Réessayez.");
}

// The server would accept the sign-in; what fails is this computer. The busy state ends and the
// login screen says why, never nothing (a failure escaping to the unawaited-work policy would
// end this test run).
void RootTest::signInFailingOnThisComputerSaysSo()
{
    QFETCH(QString, trouble);
    QFETCH(QString, message);
    Root r;
    if (trouble == QLatin1String("missing folder")) {
        r.databaseFolder = r.folder.filePath(QStringLiteral("home/ana/Documents"));
    } else if (trouble == QLatin1String("blocked folder")) {
        // A plain file named Documents makes the Documents/Quillmar folder impossible to create,
        // so the local database cannot open.
        QFile blocker(r.folder.filePath(QStringLiteral("Documents")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        r.databaseFolder = r.folder.filePath(QStringLiteral("Documents/Quillmar"));
    }
    QVERIFY(r.create());
    QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Welcome, 5000);
    r.server.answer("/api/auth/code", FakeReply::ok(Json{{"access_token", "a"},
                                                         {"refresh_token", "r"},
                                                         {"user", userData({QStringLiteral("ROLE_PARENT")})}}));
    if (trouble == QLatin1String("storage"))
        r.switchable->unreachable = true;
    QVERIFY(submitCode(r, QStringLiteral("P123456789")));

    if (message.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Dashboard, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!r.state()->session()->busy(), 5000);
        // Success leaves the offline database file in the chosen folder.
        QVERIFY(QFileInfo::exists(r.databaseFolder + QStringLiteral("/quillmar_offline.sqlite")));
        return;
    }
    QTRY_COMPARE_WITH_TIMEOUT(r.harness.snackBars().current(), message, 5000);
    // A failed sign-in leaves no busy state and no user: nothing is half signed in.
    QVERIFY(!r.state()->session()->busy());
    QVERIFY(!r.state()->session()->user());
    QCOMPARE(r.home(), QuillmarAppState::Home::Welcome);
    QVERIFY(r.harness.find(QStringLiteral("loginScreen")));
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("submitButton"))->isEnabled(), 2000);
}

void RootTest::refusedRefreshShowsTheSignInAtOnceAndKeepsTheQueue()
{
    Root r;
    test::waitFor(r.tokens->saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
    // Owner 7 matches the user id in userData, so the queued work belongs to the account that
    // signs in later.
    test::waitFor(r.storage->write(SessionController::kLocalStoreOwnerKey, QStringLiteral("7")));
    // A pupil registered offline by this account waits in the outbox when the server refuses to
    // renew the sign-in.
    {
        // The scope closes this store before the app opens the same folder.
        SqliteOfflineStore earlier(r.databaseFolder);
        OfflineMutation queued;
        queued.id = QStringLiteral("op-1");
        queued.method = QStringLiteral("POST");
        queued.path = QStringLiteral("/api/registrations");
        queued.body = Json{{"student_id", 4}, {"class_id", 2}};
        queued.createdAt = QDateTime::currentDateTime();
        // The key equals the id, which is the header value checked after delivery.
        queued.idempotencyKey = queued.id;
        test::waitFor(earlier.enqueue(queued));
    }
    const Json refused{{"error", {{"code", "token_expired"}, {"message", "Jeton expiré."}}}};
    r.server.answer("/api/me", FakeReply::json(401, refused));
    r.server.answer("/api/auth/refresh", FakeReply::json(401, refused));
    QVERIFY(r.create());

    // The sign-in, saying why, over the welcome screen.
    QTRY_VERIFY_WITH_TIMEOUT(r.harness.find(QStringLiteral("loginScreen")), 5000);
    QCOMPARE(r.home(), QuillmarAppState::Home::Welcome);
    QQuickItem *notice = r.harness.find(QStringLiteral("signInNotice"));
    QVERIFY(notice);
    QTRY_VERIFY_WITH_TIMEOUT(notice->isVisible(), 3000);
    QCOMPARE(notice->property("text").toString(), SessionLifecycle::kSessionEndedNotice);
    // The session ended, yet the queued registration stays and the access token is gone.
    QCOMPARE(test::waitFor(r.store->readOutbox()).size(), 1);
    QVERIFY(!test::waitFor(r.tokens->readAccessToken()));

    // The same account signs in again: the registration goes out then, once, under its key.
    r.server.answer("/api/registrations", FakeReply::ok(Json{{"id", 90}}));
    // A different role but the same user id 7, so the outbox is still delivered.
    r.server.answer("/api/auth/code", FakeReply::ok(Json{{"access_token", "a2"},
                                                         {"refresh_token", "r2"},
                                                         {"user", userData({QStringLiteral("ROLE_ADMIN")})}}));
    // The navigator ignores presses while the page slides in.
    QObject *navigator = r.harness.find<QObject>(QStringLiteral("rootNavigator"));
    QTRY_VERIFY_WITH_TIMEOUT(!navigator->property("busy").toBool(), 5000);
    QQuickItem *field = r.harness.find(QStringLiteral("accessCodeField"));
    QVERIFY(r.harness.typeText(field, QStringLiteral("P123456789")));
    QVERIFY(r.harness.click(r.harness.find(QStringLiteral("submitButton"))));
    QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Dashboard, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(!r.state()->session()->busy(), 10000);
    const QList<RecordedRequest> sent = r.server.requestsTo("/api/registrations");
    QCOMPARE(sent.size(), 1);
    // Sent once, carrying the mutation's key as Idempotency-Key.
    QCOMPARE(sent.first().header("Idempotency-Key"), std::optional<QByteArray>("op-1"));
    // Delivery empties the outbox.
    QVERIFY(test::waitFor(r.store->readOutbox()).isEmpty());
}

void RootTest::restartWithTheServerFailingStartsOffline()
{
    Root r;
    test::waitFor(r.tokens->saveTokens(QStringLiteral("acc"), QStringLiteral("ref")));
    // What an earlier sign-in of this account left on this computer.
    r.databaseFolder = r.folder.path();
    {
        SqliteOfflineStore earlier(r.databaseFolder);
        // Cached entries are stored wrapped under "data", one per endpoint.
        test::waitFor(earlier.writeCache(QStringLiteral("/api/me"),
                                         Json{{"data", {{"user", userData({QStringLiteral("ROLE_ADMIN")})}}}}));
        test::waitFor(
            earlier.writeCache(QStringLiteral("/api/dashboard"), Json{{"data", {{"metrics", {{"students", 41}}}}}}));
    }
    // A 500, unlike the 401 above, does not end the session: startup falls back to the cache and
    // runs offline.
    r.server.answer("/api/me",
                    FakeReply::json(500, Json{{"error", {{"code", "server_error"}, {"message", "Panne."}}}}));
    QVERIFY(r.create());
    QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Dashboard, 5000);
    QVERIFY(r.state()->session()->offline());
    QTRY_VERIFY_WITH_TIMEOUT(r.homeContent() && r.homeContent()->objectName() == QLatin1String("dashboardScreen"),
                             3000);
    // Starting offline keeps the saved access token.
    QVERIFY(test::waitFor(r.tokens->readAccessToken()));
}

namespace {

QCoro::Task<> breakAnInvariant()
{
    // The sleep makes the throw happen later from the event loop, after startDetached has
    // returned.
    co_await QCoro::sleepFor(std::chrono::milliseconds(10));
    throw std::runtime_error("broken invariant");
}

// Every other test treats an escaping failure as fatal; this one provokes one on purpose.
struct FailuresRecorded {
    FailuresRecorded()
    {
        // Replaces the handler so the failure is recorded; the destructor puts back one that
        // aborts with qFatal.
        quillmar::setUnhandledFailureHandler([this](const QString &what) { reported.append(what); });
    }
    ~FailuresRecorded()
    {
        quillmar::setUnhandledFailureHandler(
            [](const QString &what) { qFatal("A detached operation failed: %s", qPrintable(what)); });
    }
    QStringList reported;
};

} // namespace

// The failure notice goes to the snack bar of the root's own window.
void RootTest::unexpectedFailureIsToldInTheRootsWindow()
{
    Root r;
    QVERIFY(r.create());
    QTRY_COMPARE_WITH_TIMEOUT(r.home(), QuillmarAppState::Home::Welcome, 5000);
    // Created after the root so it is destroyed first, restoring the fatal handler before the root
    // goes.
    FailuresRecorded failures;
    quillmar::startDetached(breakAnInvariant());
    QTRY_COMPARE_WITH_TIMEOUT(r.harness.snackBars().current(), quillmar::kUnexpectedFailureNotice, 3000);
    // The handler receives the exception's text exactly once.
    QCOMPARE(failures.reported, QStringList{QStringLiteral("broken invariant")});
}

QTEST_MAIN(RootTest)
#include "test_root.moc"
