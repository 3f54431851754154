// The announcements screen's state and its form against a loopback server: what a load asks for
// and keeps, which of two overlapping loads wins, and what a save sends, shows and signals,
// including when its dialog has gone before the answer.
#include "screens/announcement_management_screen/announcement_form_state.h"
#include "screens/announcement_management_screen/announcement_management_screen_state.h"
#include "services/detached_task.h"
#include "services/offline_store.h"
#include "support/session_fixture.h"
#include "support/state_window.h"
#include "support/wait_for.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

// Registering Json as a metatype lets QFETCH carry whole JSON values in the rows of
// formStartsFromTheAnnouncement_data.
Q_DECLARE_METATYPE(Json)

namespace {

// The list route is matched by path alone, while the recorded target also carries the query
// string, as the check on the page and itemsPerPage arguments shows.
const QString kList = QStringLiteral("/api/announcements");
const QString kManage = QStringLiteral("/api/announcements/manage");

// Builds records numbered from 1 in the given order, so titled({"A","B"}) gives
// [{"id":1,"title":"A"},{"id":2,"title":"B"}]; keeping that order lets a test tell the server's
// order from a sorted one.
Json titled(std::initializer_list<const char *> titles)
{
    Json list = Json::array();
    int id = 1;
    for (const char *title : titles)
        list.push_back(Json{{"id", id++}, {"title", title}});
    return list;
}

// Wraps the message in the error document the client reads, so the test can compare it word for
// word with error() or the snack bar; a delay of 0 answers at once.
FakeReply failure(int status, const char *message, int delayMs = 0)
{
    FakeReply reply = FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
    reply.delayMs = delayMs;
    return reply;
}

// A signed-in admin session whose server already accepts every save with {"id":9}; a test
// overrides this only for the next request through answerNext.
struct Fixture {
    Fixture() : s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_ADMIN")})
    {
        // Adopting ties the state to the window whose snack bars the tests read.
        ui.adopt(state);
        state.setSession(&s.session);
        server().route("POST", kManage, [](const RecordedRequest &) { return FakeReply::ok(Json{{"id", 9}}); });
    }

    FakeServer &server() { return s.fixture.server; }
    // Titles in the order the state keeps its rows.
    QStringList titles() const
    {
        QStringList found;
        for (const AnnouncementRow &row : state.announcementRows())
            found.append(row.title);
        return found;
    }
    // Raw text of the latest body sent to the manage route, or an empty string when none was sent;
    // comparing text means key order counts too.
    QString lastBody() const
    {
        const QList<RecordedRequest> sent = s.fixture.server.requestsTo(kManage);
        return sent.isEmpty() ? QString() : QString::fromUtf8(sent.last().body);
    }

    // Members are built in this order, so the session exists before the constructor body hands it
    // to the state, and the state is destroyed first.
    SessionFixture s;
    StateWindow ui;
    AnnouncementManagementScreenState state;
};

} // namespace

class AnnouncementsStateTest : public QObject {
    Q_OBJECT

private slots:
    void init();

    void loadAsksTheFirst50InTheServerOrder();
    void failedLoadKeepsTheListUntilASuccess();
    void overtakenLoadChangesNothing();
    void formStartsFromTheAnnouncement_data();
    void formStartsFromTheAnnouncement();
    void saveSendsTheBodyAndSignals();
    void blankSaveSendsNothing();
    void refusedSave_data();
    void refusedSave();
    void answerAfterTheDialogClosedTouchesNothing_data();
    void answerAfterTheDialogClosedTouchesNothing();
};

void AnnouncementsStateTest::init()
{
    // Runs before each test, so a failure reported by a detached task fails that test instead of
    // passing unseen.
    quillmar::setUnhandledFailureHandler([](const QString &what) { QFAIL(qPrintable(what)); });
}

void AnnouncementsStateTest::loadAsksTheFirst50InTheServerOrder()
{
    Fixture f;
    f.server().answer(kList, FakeReply::ok(titled({"Zèbre", "Alpha", "Midi"})));
    QVERIFY(f.state.loading()); // from creation until the first load ends
    // Blocks until the reload task has finished.
    test::waitFor(f.state.reload());
    QCOMPARE(f.server().requestsTo(kList).last().target, QStringLiteral("/api/announcements?page=1&itemsPerPage=50"));
    // The three titles stay in the order the server sent them, not sorted.
    QCOMPARE(f.titles(), (QStringList{"Zèbre", "Alpha", "Midi"}));
    QVERIFY(!f.state.loading());
    QCOMPARE(f.state.error(), QString());
}

void AnnouncementsStateTest::failedLoadKeepsTheListUntilASuccess()
{
    Fixture f;
    f.server().answer(kList, FakeReply::ok(titled({"Une", "Deux"})));
    test::waitFor(f.state.reload());
    // Only the next list request fails; the earlier answer stays registered.
    f.server().answerNext(kList, failure(500, "Serveur indisponible."));
    test::waitFor(f.state.reload());
    QCOMPARE(f.state.error(), QStringLiteral("Serveur indisponible."));
    // The rows from the first load survive the failed load next to its error.
    QCOMPARE(f.titles(), (QStringList{"Une", "Deux"}));
    QVERIFY(!f.state.loading());

    f.server().answer(kList, FakeReply::ok(Json::array()));
    // Created just before the third reload, so it counts only that reload's changes.
    QSignalSpy loading(&f.state, &AnnouncementManagementScreenState::loadingChanged);
    test::waitFor(f.state.reload());
    QCOMPARE(loading.count(), 2); // set, then cleared
    // A success clears the earlier error, and an empty array empties the list.
    QCOMPARE(f.state.error(), QString());
    QVERIFY(f.titles().isEmpty());
}

void AnnouncementsStateTest::overtakenLoadChangesNothing()
{
    Fixture f;
    FakeReply slow = FakeReply::ok(titled({"Ancienne"}));
    // 400 ms keeps the first answer in flight while the second reload runs to its end.
    slow.delayMs = 400;
    f.server().answerNext(kList, slow);
    bool firstDone = false;
    // The lambda captures nothing: a capturing closure dies once first(...) returns, while its
    // parameters, here references, live in the coroutine frame and stay valid until
    // QTRY_VERIFY(firstDone) lets f go.
    auto first = [](AnnouncementManagementScreenState &state, bool &done) -> QCoro::Task<> {
        co_await state.reload();
        done = true;
    };
    quillmar::startDetached(first(f.state, firstDone));
    // Waiting until the slow request reaches the server makes sure the second load starts after
    // the first.
    QTRY_COMPARE(f.server().countTo(kList), 1);

    f.server().answer(kList, FakeReply::ok(titled({"Nouvelle"})));
    test::waitFor(f.state.reload());
    QCOMPARE(f.titles(), QStringList{"Nouvelle"});
    QVERIFY(!f.state.loading());
    // Once the late answer arrives, neither the rows nor the loading flag change: the overtaken
    // load is dropped.
    QTRY_VERIFY(firstDone);
    QCOMPARE(f.titles(), QStringList{"Nouvelle"});
    QVERIFY(!f.state.loading());
}

void AnnouncementsStateTest::formStartsFromTheAnnouncement_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<Json>("announcement");
    QTest::addColumn<QStringList>("texts");
    // A new form starts with empty title and content and the target "tous".
    QTest::newRow("new") << false << Json() << QStringList{"", "", "tous"};
    QTest::newRow("edit") << true
                          << Json{{"id", 3}, {"title", "Sortie"}, {"content", "Au musée"}, {"target", "parents"}}
                          << QStringList{"Sortie", "Au musée", "parents"};
    // A numeric title is shown as its text, a null target falls back to "tous" and a missing
    // content gives an empty string.
    QTest::newRow("edit without target or content")
        << true << Json{{"id", 3}, {"title", 12}, {"target", nullptr}} << QStringList{"12", "", "tous"};
}

void AnnouncementsStateTest::formStartsFromTheAnnouncement()
{
    QFETCH(bool, editing);
    QFETCH(Json, announcement);
    QFETCH(QStringList, texts);
    Fixture f;
    // The "new" row passes nullopt, so its empty Json cell is never used.
    const AnnouncementFormState form(&f.s.session, editing ? std::optional<Json>(announcement) : std::nullopt);
    QCOMPARE(form.editing(), editing);
    QCOMPARE((QStringList{form.title(), form.content(), form.target()}), texts);
    QVERIFY(!form.saving());
}

void AnnouncementsStateTest::saveSendsTheBodyAndSignals()
{
    Fixture f;
    // The id is a string, and the expected body sends it back as a string.
    AnnouncementFormState form(&f.s.session, Json{{"id", "a-7"}, {"title", "Ancien"}, {"content", "Texte"}});
    f.ui.adopt(form);
    QSignalSpy saved(&form, &AnnouncementFormState::saved);
    QSignalSpy saving(&form, &AnnouncementFormState::savingChanged);
    // The title is trimmed and the target trimmed and lowercased, " Enseignants" becoming
    // "enseignants"; the content keeps "Texte" from the announcement, and the action is "update"
    // because the form started from one.
    form.setTitle(QStringLiteral(" Nouveau titre "));
    form.setTarget(QStringLiteral(" Enseignants"));
    test::waitFor(form.saveFlow());
    QCOMPARE(f.lastBody(),
             QStringLiteral(
                 R"({"action":"update","id":"a-7","title":"Nouveau titre","content":"Texte","target":"enseignants"})"));
    QCOMPARE(saved.count(), 1);
    // Two changes: saving set, then cleared.
    QCOMPARE(saving.count(), 2);
    QVERIFY(!form.saving());
    // A successful save shows no snack bar.
    QVERIFY(f.ui.snackBars().current().isEmpty());
}

void AnnouncementsStateTest::blankSaveSendsNothing()
{
    Fixture f;
    AnnouncementFormState form(&f.s.session, std::nullopt);
    f.ui.adopt(form);
    QSignalSpy saved(&form, &AnnouncementFormState::saved);
    // A title of spaces counts as blank, so validation refuses the save before any request is
    // made.
    form.setTitle(QStringLiteral("   "));
    form.setContent(QStringLiteral("Texte"));
    test::waitFor(form.saveFlow());
    QCOMPARE(f.ui.snackBars().current(), QStringLiteral("Le titre et le contenu sont obligatoires."));
    QCOMPARE(f.server().countTo(kManage), 0);
    QCOMPARE(saved.count(), 0);
    QVERIFY(!form.saving());
}

void AnnouncementsStateTest::refusedSave_data()
{
    QTest::addColumn<bool>("offline");
    QTest::newRow("refused by the server") << false;
    QTest::newRow("no connection: never queued") << true;
}

void AnnouncementsStateTest::refusedSave()
{
    QFETCH(bool, offline);
    Fixture f;
    AnnouncementFormState form(&f.s.session, std::nullopt);
    f.ui.adopt(form);
    QSignalSpy saved(&form, &AnnouncementFormState::saved);
    form.setTitle(QStringLiteral("Titre"));
    form.setContent(QStringLiteral("Texte"));
    // The server stops answering, so the save fails as having no connection.
    if (offline)
        f.server().goOffline();
    else
        f.server().answerNext(kManage, failure(422, "Le titre est trop long."));
    test::waitFor(form.saveFlow());
    QCOMPARE(saved.count(), 0);
    QVERIFY(!form.saving());
    // After either failure the fields keep what was typed.
    QCOMPARE((QStringList{form.title(), form.content()}), (QStringList{"Titre", "Texte"}));
    if (offline) {
        QCOMPARE(f.ui.snackBars().current(),
                 QStringLiteral("Serveur Quillmar inaccessible. Les donnees locales restent disponibles."));
        // The failed save is not put in the offline outbox.
        QVERIFY(test::waitFor(f.s.session.api().offlineStore().readOutbox()).isEmpty());
    } else {
        QCOMPARE(f.ui.snackBars().current(), QStringLiteral("Le titre est trop long."));
    }
}

void AnnouncementsStateTest::answerAfterTheDialogClosedTouchesNothing_data()
{
    QTest::addColumn<bool>("succeeds");
    QTest::newRow("success") << true;
    QTest::newRow("failure") << false;
}

void AnnouncementsStateTest::answerAfterTheDialogClosedTouchesNothing()
{
    QFETCH(bool, succeeds);
    Fixture f;
    FakeReply reply = succeeds ? FakeReply::ok(Json{{"id", 9}}) : failure(500, "Erreur.");
    // 300 ms leaves time to end the form while the request is in flight.
    reply.delayMs = 300;
    f.server().answerNext(kManage, reply);
    AnnouncementFormState form(&f.s.session, std::nullopt);
    f.ui.adopt(form);
    QSignalSpy saved(&form, &AnnouncementFormState::saved);
    form.setTitle(QStringLiteral("Titre"));
    form.setContent(QStringLiteral("Texte"));
    bool done = false;
    // Captureless for the same reason as in overtakenLoadChangesNothing: form and done outlive the
    // task because QTRY_VERIFY(done) waits for it.
    auto save = [](AnnouncementFormState &state, bool &finished) -> QCoro::Task<> {
        co_await state.saveFlow();
        finished = true;
    };
    quillmar::startDetached(save(form, done));
    // Once the request has reached the server, the form must report that it is saving.
    QTRY_COMPARE(f.server().countTo(kManage), 1);
    QVERIFY(form.saving());
    // Ending the form during the save; whether the late answer is a success or a failure, no saved
    // signal and no snack bar may follow.
    form.end();
    QTRY_VERIFY(done);
    QCOMPARE(saved.count(), 0);
    QVERIFY(f.ui.snackBars().current().isEmpty());
}

QTEST_MAIN(AnnouncementsStateTest)
#include "test_announcements_state.moc"
