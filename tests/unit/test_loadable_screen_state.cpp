// The shared skeleton of the screen states against a loopback server: which of two overlapping
// loads publishes, when the last failure is hidden, what a screen without a session or without
// the right asks for, and a state that goes away before its answer.
#include "screens/common/loadable_screen_state.h"
#include "services/academic_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "support/session_fixture.h"
#include "support/wait_for.h"

#include <QtQml/QJSEngine>
#include <QtTest/QtTest>

#include <stdexcept>

namespace {

const QString kList = QStringLiteral("/api/parent-teacher-meetings");

// The smallest screen: the subjects of the meetings, and how often an answer or a failure was
// published.
class ProbeState : public LoadableScreenState {
    Q_OBJECT

public:
    explicit ProbeState(Options options = {}) : LoadableScreenState(nullptr, options) {}

    bool allowed = true;
    bool broken = false; // a fault that is no ApiException escapes the fetch
    QStringList subjects;
    int published = 0;
    int failures = 0;

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &) override
    {
        // Read before the wait: the state may be gone when the answer comes, and only the closure
        // handed back may touch it.
        const bool breaks = broken;
        QCoro::Task<QList<Json>> loading = session->api().academic().parentTeacherMeetings();
        const QList<Json> answer = co_await std::move(loading);
        if (breaks)
            throw std::runtime_error("probe broke");
        co_return [this, answer] {
            subjects.clear();
            for (const Json &meeting : answer)
                subjects.append(QString::fromStdString(meeting.value("subject", std::string())));
            ++published;
        };
    }
    bool canLoad() const override { return allowed; }
    void loadFailed(const ApiException &) override { ++failures; }
};

Json subjects(const char *subject)
{
    return Json::array({Json{{"subject", subject}}});
}

FakeReply refusal(const char *message, int delayMs = 0)
{
    FakeReply reply = FakeReply::json(500, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
    reply.delayMs = delayMs;
    return reply;
}

FakeReply answered(const char *subject, int delayMs = 0)
{
    FakeReply reply = FakeReply::ok(subjects(subject));
    reply.delayMs = delayMs;
    return reply;
}

} // namespace

class LoadableScreenStateTest : public QObject {
    Q_OBJECT

private slots:
    void newestLoadWins_data();
    void newestLoadWins();
    void lastFailureDuringAReload_data();
    void lastFailureDuringAReload();
    void nothingIsAskedWithoutSessionOrRight_data();
    void nothingIsAskedWithoutSessionOrRight();
    void stateGoneBeforeTheAnswerIsLeftAlone();
    void unexpectedFailureStillEndsTheQmlLoad();
};

void LoadableScreenStateTest::newestLoadWins_data()
{
    QTest::addColumn<bool>("olderFails");
    QTest::addColumn<bool>("newerFails");
    QTest::newRow("both answer") << false << false;
    QTest::newRow("the older one fails") << true << false;
    QTest::newRow("the newer one fails") << false << true;
    QTest::newRow("both fail") << true << true;
}

void LoadableScreenStateTest::newestLoadWins()
{
    QFETCH(bool, olderFails);
    QFETCH(bool, newerFails);
    SessionFixture s;
    ProbeState state;
    state.setSession(&s.session);
    s.fixture.server.answerNext(kList, answered("Avant"));
    test::waitFor(state.reload());
    QCOMPARE(state.subjects, QStringList{QStringLiteral("Avant")});

    // The older answer is slow, so that it lands after the newer one.
    s.fixture.server.answerNext(kList, olderFails ? refusal("Ancien échec", 800) : answered("Ancienne", 800));
    s.fixture.server.answerNext(kList, newerFails ? refusal("Nouvel échec") : answered("Nouvelle"));
    QCoro::Task<> older = state.reload();
    QTRY_COMPARE(s.fixture.server.countTo(kList), 2);
    test::waitFor(state.reload());

    const QStringList shown =
        newerFails ? QStringList{QStringLiteral("Avant")} : QStringList{QStringLiteral("Nouvelle")};
    const QString error = newerFails ? QStringLiteral("Nouvel échec") : QString();
    QCOMPARE(state.subjects, shown);
    QCOMPARE(state.error(), error);
    QVERIFY(!state.loading()); // the older load still out keeps no spinner up
    const int published = state.published;
    const int failures = state.failures;

    test::waitFor(std::move(older));
    QCOMPARE(state.subjects, shown);
    QCOMPARE(state.error(), error);
    QCOMPARE(state.published, published);
    QCOMPARE(state.failures, failures);
    QVERIFY(!state.loading());
}

void LoadableScreenStateTest::lastFailureDuringAReload_data()
{
    QTest::addColumn<bool>("clearsAtStart");
    QTest::newRow("kept until an answer") << false;
    QTest::newRow("hidden as the reload starts") << true;
}

void LoadableScreenStateTest::lastFailureDuringAReload()
{
    QFETCH(bool, clearsAtStart);
    SessionFixture s;
    ProbeState state({.errorClearsAtStart = clearsAtStart});
    state.setSession(&s.session);
    s.fixture.server.answerNext(kList, refusal("Serveur indisponible."));
    test::waitFor(state.reload());
    QCOMPARE(state.error(), QStringLiteral("Serveur indisponible."));
    QCOMPARE(state.failures, 1);

    s.fixture.server.answer(kList, answered("Bilan"));
    s.fixture.server.hold(kList);
    QSignalSpy errors(&state, &LoadableScreenState::errorChanged);
    QCoro::Task<> reloading = state.reload();
    QTRY_COMPARE(s.fixture.server.countTo(kList), 2);
    QVERIFY(state.loading());
    QCOMPARE(state.error(), clearsAtStart ? QString() : QStringLiteral("Serveur indisponible."));
    s.fixture.server.release(kList);
    test::waitFor(std::move(reloading));
    QCOMPARE(state.error(), QString());
    QCOMPARE(errors.count(), 1);
    QCOMPARE(state.subjects, QStringList{QStringLiteral("Bilan")});
}

void LoadableScreenStateTest::nothingIsAskedWithoutSessionOrRight_data()
{
    QTest::addColumn<bool>("withSession");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("no session") << false << true;
    QTest::newRow("a user without the right") << true << false;
}

void LoadableScreenStateTest::nothingIsAskedWithoutSessionOrRight()
{
    QFETCH(bool, withSession);
    QFETCH(bool, allowed);
    SessionFixture s;
    ProbeState state;
    state.allowed = allowed;
    if (withSession)
        state.setSession(&s.session);
    QVERIFY(state.loading()); // the first load is due as soon as the screen opens
    QSignalSpy loading(&state, &LoadableScreenState::loadingChanged);

    state.componentComplete();
    // No load will come: no spinner is left waiting for one.
    QCOMPARE(loading.count(), 1);
    QVERIFY(!state.loading());
    test::waitFor(state.reload());
    QCOMPARE(s.fixture.server.countTo(kList), 0);
    QCOMPARE(state.published, 0);
}

void LoadableScreenStateTest::stateGoneBeforeTheAnswerIsLeftAlone()
{
    SessionFixture s;
    s.fixture.server.answer(kList, answered("Bilan"));
    s.fixture.server.hold(kList);
    auto *state = new ProbeState;
    state->setSession(&s.session);
    QCoro::Task<> loading = state->reload();
    QTRY_COMPARE(s.fixture.server.countTo(kList), 1);
    delete state;
    // Publishing into the destroyed state would be a use after free (the sanitizer's to see).
    s.fixture.server.release(kList);
    test::waitFor(std::move(loading));
}

// A pull-to-refresh waits for the QML task of the load: a fault that is no ApiException must still
// end it (or the indicator spins for ever), and be reported as the bug it is.
void LoadableScreenStateTest::unexpectedFailureStillEndsTheQmlLoad()
{
    QStringList reported;
    quillmar::setUnhandledFailureHandler([&reported](const QString &what) { reported.append(what); });
    SessionFixture s;
    ProbeState state;
    state.setSession(&s.session);
    state.broken = true;
    s.fixture.server.answerNext(kList, answered("Avant"));
    QJSEngine engine;
    engine.globalObject().setProperty(QStringLiteral("ended"), false);
    QCoro::QmlTask task = state.load();
    task.then(engine.evaluate(QStringLiteral("(function () { ended = true })")));
    QTRY_VERIFY(engine.globalObject().property(QStringLiteral("ended")).toBool());
    QCOMPARE(reported, QStringList{QStringLiteral("probe broke")});
    QVERIFY(!state.loading());
    quillmar::setUnhandledFailureHandler(
        [](const QString &what) { qFatal("A detached operation failed: %s", qPrintable(what)); });
}

QTEST_MAIN(LoadableScreenStateTest)
#include "test_loadable_screen_state.moc"
