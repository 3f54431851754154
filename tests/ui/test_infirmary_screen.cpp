// The infirmary screen as a real view over a loopback server: who sees the actions, the cards, a
// failed load above the list, and the visit and protocol dialogs with what they send, what they
// refuse to send and what a failure leaves on screen.
#include "screens/infirmary_screen/infirmary_form_state.h"
#include "screens/infirmary_screen/infirmary_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "support/view_queries.h"
#include "support/wait_for.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

#include <memory>

namespace {

// The visit list is both loaded with GET and created with POST on this one path. The loads()
// helper counts only the GETs, so a save's POST never counts as a reload.
const QString kVisits = QStringLiteral("/api/infirmary-visits");
// The pupil list that the visit and protocol dialogs fetch before they open. Tests hold or fail
// this path to check what a press does while the list is awaited or when it fails.
const QString kStudents = QStringLiteral("/api/infirmary-visits/students");
const QString kProtocols = QStringLiteral("/api/health-protocols");

// The first visit has a parseable time and care given, so its subtitle has two lines. The second
// has an unparseable time and no care, so its subtitle falls back to a dash, as cardsAndTheirLines
// checks.
const Json kTwoVisits = Json::parse(R"([
  {"id": 1, "student": {"name": "Awa Kone"}, "reason": "Fièvre", "visited_at": "2026-03-14T09:05:00",
   "care_provided": "Repos"},
  {"id": 2, "student": {"name": "Yao Kone"}, "reason": "Toux", "visited_at": "pas une date"}])");

// Pupil 41 has a class and is the one both dialogs preselect. Pupil 42 has no class object and
// shows as "Sans classe" once chosen in the protocol picker.
const Json kPupils = Json::parse(R"([
  {"id": 41, "matricule": "M-41", "last_name": "Kone", "first_name": "Awa", "class": {"id": 3, "name": "CM2"}},
  {"id": 42, "matricule": "M-42", "last_name": "Traore", "first_name": "Ali"}])");

// Builds the error body the screen reads its messages from. The message string reappears in the
// list's error label, or after a prefix in the snack bar.
FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// A signed-in session with the given roles, a view 1100 by 900, and a loopback server answering
// the four calls the screen makes. The defaults give a nurse with two visits and two pupils, and
// tests override any of them.
struct ScreenFixture {
    explicit ScreenFixture(QStringList roles = {QStringLiteral("ROLE_INFIRMIER")}, Json visits = kTwoVisits,
                           Json pupils = kPupils)
        : s(SessionFixture::State::SignedIn, std::move(roles))
        , harness(QSize(1100, 900))
        , list(std::make_shared<Json>(std::move(visits)))
    {
        // The handler reads the shared list on every GET, so a test can assign *list and the next
        // reload returns the new visits. The lambda captures the shared_ptr by value, so the
        // handler keeps the list alive.
        server().route("GET", kVisits, [list = list](const RecordedRequest &) { return FakeReply::ok(*list); });
        // A standing answer for every pupil request. Tests put a one-off answerNext ahead of it
        // when only the next request should fail.
        server().answer(kStudents, FakeReply::ok(std::move(pupils)));
        // Both POSTs succeed with 201 by default. Refusals are queued per test with answerNext, so
        // later presses fall back to these successes.
        server().route("POST", kVisits, [](const RecordedRequest &) {
            return FakeReply::json(201, Json{{"data", {{"id", 9}}}});
        });
        server().route("POST", kProtocols, [](const RecordedRequest &) {
            return FakeReply::json(201, Json{{"data", {{"id", 5}}}});
        });
    }

    FakeServer &server() { return s.fixture.server; }

    // Creates the screen with the session as a property and finds its state object by name. It
    // then waits for the first load, and returns false if any step fails, so QVERIFY(f.open())
    // stops the test there.
    bool open()
    {
        screen = harness.createScreen(QStringLiteral("InfirmaryScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<InfirmaryScreenState>(QStringLiteral("infirmaryState"));
        return screen && state && waitIdle();
    }
    // Idle means the state no longer loads and one more frame has been drawn. Items found
    // afterwards then reflect the finished load, not the previous one.
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) && harness.waitForFrame();
    }
    bool openDialog(const char *button, const char *dialog)
    {
        // A dialog that closed fades out first: until it is gone it is found by name and catches
        // presses.
        return QTest::qWaitFor([&] { return item(dialog) == nullptr; }, test::kWaitMs) && harness.click(item(button)) &&
               QTest::qWaitFor([&] { return item(dialog) != nullptr; }, test::kWaitMs) && harness.waitForFrame();
    }

    // Looks an item up by object name anywhere in the view, popups included. Returns null when
    // none exists.
    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    // False for a missing item as well as for a hidden one.
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    // Empty for a missing item, so comparing with an empty string cannot tell a missing field from
    // a blank one.
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    // The text of each visible item bearing that name, one entry per card.
    QStringList texts(const char *name) const { return test::visibleTexts(harness, QLatin1String(name)); }
    // The JSON body of every request recorded to the path, in the order they arrived.
    QList<Json> bodies(const QString &path) const { return test::bodiesTo(s.fixture.server, path); }
    // The number of visit-list GETs so far. Tests read it before an action and compare it
    // afterwards to tell whether the action reloaded.
    int loads() const { return test::countTo(s.fixture.server, kVisits, "GET"); }

    SessionFixture s;
    QmlHarness harness;
    // Shared between the fixture and the GET handler, so changing the list reaches the server.
    std::shared_ptr<Json> list;
    QQuickItem *screen = nullptr;
    InfirmaryScreenState *state = nullptr;
};

} // namespace

class InfirmaryScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after each test function and fails it if the view printed any QML warning.
    void cleanup();

    void actionsFollowTheRoles_data();
    void actionsFollowTheRoles();
    void cardsAndTheirLines();
    void failedLoadKeepsTheCards();
    void visitSendsTrimmedTextsAndReloads();
    void visitWithoutReasonOrPupilSendsNothing();
    void failedVisitSaveKeepsTheDialog();
    void noPupilLeavesBothDialogsInert();
    void failedPupilListOpensNoDialog();
    void protocolSendsTheTextsAsTypedAndDoesNotReload();
    void secondPressWhileSavingSendsNothing_data();
    void secondPressWhileSavingSendsNothing();
    void doublePressOpensOneDialog_data();
    void doublePressOpensOneDialog();
    void visitDialogShowsThePupilWhole();
};

void InfirmaryScreenTest::cleanup()
{
    QmlHarness::verifyNoWarnings();
}

// One row per role. The manages column says whether the protocol and visit actions must show.
void InfirmaryScreenTest::actionsFollowTheRoles_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("manages");
    // A parent reads the list but manages nothing, so both actions stay hidden.
    QTest::newRow("parent") << QStringList{"ROLE_PARENT"} << false;
    QTest::newRow("nurse") << QStringList{"ROLE_INFIRMIER"} << true;
    QTest::newRow("admin") << QStringList{"ROLE_ADMIN"} << true;
}

void InfirmaryScreenTest::actionsFollowTheRoles()
{
    QFETCH(QStringList, roles);
    QFETCH(bool, manages);
    ScreenFixture f(roles);
    QVERIFY(f.open());
    QCOMPARE(f.text("infirmaryTitle"), QStringLiteral("Infirmerie"));
    // The cards show for every role, parents included: only the actions depend on the role.
    QTRY_COMPARE(f.texts("infirmaryVisitTitle").size(), 2);
    QCOMPARE(f.shown("infirmaryProtocolAction"), manages);
    QCOMPARE(f.shown("infirmaryVisitButton"), manages);
    // Both show an icon or draw their own label: a screen reader still needs their names.
    QCOMPARE(test::accessibleName(f.item("infirmaryProtocolAction")), QStringLiteral("Protocole médical"));
    QCOMPARE(test::accessibleName(f.item("infirmaryVisitButton")), QStringLiteral("Passage"));
}

void InfirmaryScreenTest::cardsAndTheirLines()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QCOMPARE(f.text("infirmaryIntro"), QStringLiteral("Historique des passages à l’infirmerie des enfants concernés."));
    // Each card title joins the pupil's name and the reason with a middle dot.
    QTRY_COMPARE(f.texts("infirmaryVisitTitle"), (QStringList{"Awa Kone · Fièvre", "Yao Kone · Toux"}));
    // The first ISO time is shown day first, with the care on a second line. The unparseable time
    // and absent care leave only a dash.
    QCOMPARE(f.texts("infirmaryVisitSubtitle"), (QStringList{"14/03/2026 09:05\nSoins : Repos", "—"}));
    // With cards on screen, the empty text, the error and the spinner are all hidden.
    QVERIFY(!f.shown("infirmaryEmpty"));
    QVERIFY(!f.shown("infirmaryError"));
    QVERIFY(!f.shown("infirmarySpinner"));
}

void InfirmaryScreenTest::failedLoadKeepsTheCards()
{
    // A parent with an empty list is shown the empty text first.
    ScreenFixture f({QStringLiteral("ROLE_PARENT")}, Json::array());
    QVERIFY(f.open());
    QTRY_VERIFY(f.shown("infirmaryEmpty"));
    QCOMPARE(f.text("infirmaryEmpty"), QStringLiteral("Aucun passage enregistré."));

    *f.list = kTwoVisits;
    // Reloads through the state rather than the view, and waits for that reload to end.
    test::waitFor(f.state->reload());
    QTRY_COMPARE(f.texts("infirmaryVisitTitle").size(), 2);

    // Only this next load fails with 503. The later reload gets the standing answer again.
    f.server().answerNext(kVisits, failure(503, "Service indisponible."));
    test::waitFor(f.state->reload());
    QTRY_VERIFY(f.shown("infirmaryError"));
    QCOMPARE(f.text("infirmaryError"), QStringLiteral("Service indisponible."));
    // The failed load keeps the two cards from the last good load. The error shows above them
    // instead of the empty text.
    QCOMPARE(f.texts("infirmaryVisitTitle").size(), 2);
    QVERIFY(!f.shown("infirmaryEmpty"));

    // The error stays until a load succeeds.
    test::waitFor(f.state->reload());
    // The third reload uses the standing answer, and that success is what clears the error.
    QTRY_VERIFY(!f.shown("infirmaryError"));
}

void InfirmaryScreenTest::visitSendsTrimmedTextsAndReloads()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog("infirmaryVisitButton", "infirmaryVisitDialog"));
    // The dialog opens with the first pupil already chosen, shown as last name, first name, class
    // and matricule.
    QCOMPARE(f.text("infirmaryVisitStudent"), QStringLiteral("Kone Awa (CM2) · M-41"));
    // A reason padded with spaces, plus care and incident texts that are only blanks.
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitReason"), QStringLiteral("  Fièvre ")));
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitCare"), QStringLiteral("   ")));
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitIncident"), QStringLiteral(" ")));
    // Read before the save, so the reload the save triggers shows as exactly one more GET.
    const int loads = f.loads();
    QVERIFY(f.harness.click(f.item("infirmaryVisitSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // The reason is trimmed, the blank care and incident are left out of the body, and
    // parent_notified is sent as false while unchecked.
    QCOMPARE(f.bodies(kVisits),
             QList<Json>{Json::parse(R"({"student_id": 41, "reason": "Fièvre", "parent_notified": false})")});
    // A saved visit reloads the list once, and it shows no snack bar.
    QTRY_COMPARE(f.loads(), loads + 1);
    QVERIFY(f.waitIdle());
    QVERIFY(f.harness.snackBars().current().isEmpty());

    // A second visit, with care, incident and the parent informed.
    QVERIFY(f.openDialog("infirmaryVisitButton", "infirmaryVisitDialog"));
    QCOMPARE(f.text("infirmaryVisitReason"), QString()); // every opening starts afresh
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitReason"), QStringLiteral("Chute")));
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitCare"), QStringLiteral(" Pansement ")));
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitIncident"), QStringLiteral("Genou")));
    // Ticks the parent-notified box, so the body carries true.
    QVERIFY(f.harness.click(f.item("infirmaryVisitParentNotified")));
    QVERIFY(f.harness.click(f.item("infirmaryVisitSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.bodies(kVisits).size(), 2);
    // Care is trimmed to "Pansement", and every filled field is now part of the body.
    QCOMPARE(f.bodies(kVisits).last(),
             Json::parse(R"({"student_id": 41, "reason": "Chute", "care_provided": "Pansement", "incident": "Genou",
                             "parent_notified": true})"));
    QTRY_COMPARE(f.loads(), loads + 2);
    QVERIFY(f.waitIdle());
}

void InfirmaryScreenTest::visitWithoutReasonOrPupilSendsNothing()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog("infirmaryVisitButton", "infirmaryVisitDialog"));
    // Spaces alone count as no reason.
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitReason"), QStringLiteral("   ")));
    QVERIFY(f.harness.click(f.item("infirmaryVisitSave")));
    // The press says, by the field, what it lacks.
    QTRY_COMPARE(f.item("infirmaryVisitReason")->property("errorText").toString(),
                 QStringLiteral("Saisissez le motif du passage."));
    // The pupil is still chosen, so only the reason error shows.
    QVERIFY(!f.shown("infirmaryVisitStudentError"));
    // Nothing reaches the server, and the dialog stays open.
    QCOMPARE(f.bodies(kVisits).size(), 0);
    QCOMPARE(f.harness.dialogs().openCount(), 1);

    // Blanking the lookup clears the pupil: a reason alone is not enough.
    QQuickItem *lookup = f.item("infirmaryVisitStudent");
    // Sets the lookup's text directly, as erasing it by hand would, and that clears the chosen
    // pupil.
    lookup->setProperty("text", QString());
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitReason"), QStringLiteral("Fièvre")));
    // Typing a reason clears its error at once, before any press.
    QCOMPARE(f.item("infirmaryVisitReason")->property("errorText").toString(), QString());
    QVERIFY(f.harness.click(f.item("infirmaryVisitSave")));
    QTRY_VERIFY(f.shown("infirmaryVisitStudentError"));
    QCOMPARE(f.text("infirmaryVisitStudentError"), QStringLiteral("Choisissez un élève."));
    // QTRY cannot prove that a request never comes, so the body count is checked after a fixed
    // pause.
    QTest::qWait(150);
    QCOMPARE(f.bodies(kVisits).size(), 0);
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    QVERIFY(f.harness.snackBars().current().isEmpty());

    // "Annuler" closes without a save and without a reload.
    const int loads = f.loads();
    QVERIFY(f.harness.click(f.item("infirmaryVisitCancel")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // Gives a reload time to happen before the count is compared.
    QTest::qWait(100);
    QCOMPARE(f.loads(), loads);
}

void InfirmaryScreenTest::failedVisitSaveKeepsTheDialog()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog("infirmaryVisitButton", "infirmaryVisitDialog"));
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitReason"), QStringLiteral("Fièvre")));
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitCare"), QStringLiteral("Repos")));
    const int loads = f.loads();
    // Refuses only the next POST with 422. Its message is appended to the snack bar's "Passage non
    // enregistré" prefix.
    f.server().answerNext(kVisits, failure(422, "Le motif de passage est obligatoire."));
    QVERIFY(f.harness.click(f.item("infirmaryVisitSave")));
    QTRY_COMPARE(f.harness.snackBars().current(),
                 QStringLiteral("Passage non enregistré : Le motif de passage est obligatoire."));
    // The dialog stays open with every field as typed and the pupil still chosen, and the list is
    // not reloaded.
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    QCOMPARE(f.text("infirmaryVisitReason"), QStringLiteral("Fièvre"));
    QCOMPARE(f.text("infirmaryVisitCare"), QStringLiteral("Repos"));
    QCOMPARE(f.text("infirmaryVisitStudent"), QStringLiteral("Kone Awa (CM2) · M-41"));
    QCOMPARE(f.bodies(kVisits).size(), 1);
    QCOMPARE(f.loads(), loads);

    // Nothing goes again until the next press, which sends the same visit.
    QTest::qWait(150);
    QCOMPARE(f.bodies(kVisits).size(), 1);
    // The retry falls back to the standing 201 answer.
    QVERIFY(f.harness.click(f.item("infirmaryVisitSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.bodies(kVisits).size(), 2);
    // The two bodies are equal: the form kept its values through the failure and sent them
    // unchanged.
    QCOMPARE(f.bodies(kVisits).at(0), f.bodies(kVisits).at(1));
    QTRY_COMPARE(f.loads(), loads + 1);
    QVERIFY(f.waitIdle());
}

void InfirmaryScreenTest::noPupilLeavesBothDialogsInert()
{
    // An admin, who may open both dialogs, with an empty pupil list.
    ScreenFixture f({QStringLiteral("ROLE_ADMIN")}, kTwoVisits, Json::array());
    QVERIFY(f.open());
    QVERIFY(f.openDialog("infirmaryVisitButton", "infirmaryVisitDialog"));
    // With no pupils the lookup shows nothing chosen.
    QCOMPARE(f.text("infirmaryVisitStudent"), QString());
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitReason"), QStringLiteral("Fièvre")));
    QVERIFY(f.harness.click(f.item("infirmaryVisitSave")));
    // A reason without a pupil is refused: after the pause the dialog is still open.
    QTest::qWait(150);
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    QVERIFY(f.harness.click(f.item("infirmaryVisitCancel")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // The fading popup still catches presses until it is gone.
    QTRY_VERIFY(!f.item("infirmaryVisitDialog"));

    QVERIFY(f.openDialog("infirmaryProtocolAction", "infirmaryProtocolDialog"));
    // The protocol picker has no entries, and its index is -1, meaning no selection.
    QCOMPARE(f.item("infirmaryProtocolStudent")->property("count").toInt(), 0);
    QCOMPARE(f.item("infirmaryProtocolStudent")->property("currentIndex").toInt(), -1);
    // Saving on the empty picker sends nothing either.
    QVERIFY(f.harness.click(f.item("infirmaryProtocolSave")));
    QTest::qWait(150);
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    // Neither path received a single body from either dialog.
    QCOMPARE(f.bodies(kVisits).size() + f.bodies(kProtocols).size(), 0);
}

void InfirmaryScreenTest::failedPupilListOpensNoDialog()
{
    ScreenFixture f;
    QVERIFY(f.open());
    // Only the first pupil request fails. The later one gets the standing list.
    f.server().answerNext(kStudents, failure(500, "Erreur interne."));
    // Clicks directly rather than through openDialog, since no dialog is expected to appear.
    QVERIFY(f.harness.click(f.item("infirmaryVisitButton")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Liste des élèves indisponible : Erreur interne."));
    QTest::qWait(100);
    // Still no dialog after the pause: the failed list stops the opening.
    QCOMPARE(f.harness.dialogs().openCount(), 0);

    // The next press asks again and opens the dialog.
    QVERIFY(f.openDialog("infirmaryVisitButton", "infirmaryVisitDialog"));
    // Two requests: the failed one, and the one this second press made.
    QCOMPARE(f.server().countTo(kStudents), 2);
}

void InfirmaryScreenTest::protocolSendsTheTextsAsTypedAndDoesNotReload()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog("infirmaryProtocolAction", "infirmaryProtocolDialog"));
    QQuickItem *choice = f.item("infirmaryProtocolStudent");
    // As in every pupil picker: names repeat, the class and matricule tell the pupils apart.
    QCOMPARE(choice->property("currentText").toString(), QStringLiteral("Kone Awa (CM2) · M-41"));
    // Both pupils are offered in the picker.
    QCOMPARE(choice->property("count").toInt(), 2);
    // The protocol text is typed with spaces around it. Unlike the visit texts, it is sent without
    // trimming.
    QVERIFY(f.harness.typeText(f.item("infirmaryProtocolText"), QStringLiteral(" Ventoline ")));

    // A refused save keeps the dialog and what was typed.
    f.server().answerNext(kProtocols, failure(422, "Élève inconnu."));
    QVERIFY(f.harness.click(f.item("infirmaryProtocolSave")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Protocole non enregistré : Élève inconnu."));
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    // The typed text is kept exactly, spaces included.
    QCOMPARE(f.text("infirmaryProtocolText"), QStringLiteral(" Ventoline "));

    // The second pupil, chosen from the list.
    QMetaObject::invokeMethod(choice, "activated", Q_ARG(int, 1));
    // The pupil without a class shows as "Sans classe".
    QTRY_COMPARE(choice->property("currentText").toString(), QStringLiteral("Traore Ali (Sans classe) · M-42"));
    const int loads = f.loads();
    QVERIFY(f.harness.click(f.item("infirmaryProtocolSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // The body carries pupil 42, the text untrimmed and an empty review date.
    QCOMPARE(f.bodies(kProtocols).last(),
             Json::parse(R"({"student_id": 42, "protocol": " Ventoline ", "review_due_at": ""})"));
    // Unlike a visit, a saved protocol shows a snack bar.
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Protocole enregistré."));
    QTest::qWait(100);
    // A saved protocol does not reload the list, so the count is unchanged.
    QCOMPARE(f.loads(), loads);
}

void InfirmaryScreenTest::secondPressWhileSavingSendsNothing_data()
{
    // Each row names the opening button, the common prefix of the dialog's object names, and the
    // path its save posts to.
    QTest::addColumn<QByteArray>("opener");
    QTest::addColumn<QByteArray>("prefix"); // of the dialog's object names
    QTest::addColumn<QString>("path");
    QTest::newRow("visit") << QByteArray("infirmaryVisitButton") << QByteArray("infirmaryVisit") << kVisits;
    QTest::newRow("protocol") << QByteArray("infirmaryProtocolAction") << QByteArray("infirmaryProtocol") << kProtocols;
}

void InfirmaryScreenTest::secondPressWhileSavingSendsNothing()
{
    QFETCH(QByteArray, opener);
    QFETCH(QByteArray, prefix);
    QFETCH(QString, path);
    // With the prefix infirmaryVisit these become infirmaryVisitDialog, infirmaryVisitSave and
    // infirmaryVisitSaveBusy.
    const QByteArray dialogName = prefix + "Dialog";
    const QByteArray saveName = prefix + "Save";
    const QByteArray busyName = prefix + "SaveBusy";
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog(opener.constData(), dialogName.constData()));
    // Only the visit needs typed text before it sends. The protocol's picker preselects a pupil
    // and saves as it is.
    if (path == kVisits)
        QVERIFY(f.harness.typeText(f.item("infirmaryVisitReason"), QStringLiteral("Fièvre")));
    // Queues a success, then holds the path, so the request is recorded but gets no answer until
    // release.
    f.server().answerNext(path, FakeReply::json(201, Json{{"data", {{"id", 9}}}}));
    f.server().hold(path);

    QQuickItem *save = f.item(saveName.constData());
    QVERIFY(f.harness.click(save));
    // The body is recorded even while its answer is held.
    QTRY_COMPARE(f.bodies(path).size(), 1);
    // While the request is out, the save button is disabled and a busy indicator shows.
    QTRY_VERIFY(!save->isEnabled());
    QVERIFY(f.shown(busyName.constData()));
    QCOMPARE(test::accessibleName(save), QStringLiteral("Enregistrer")); // its label gave way to the spinner
    // A press on the disabled button.
    QVERIFY(f.harness.click(save));
    // The form refuses too, whoever asks it.
    auto *form = f.item(dialogName.constData())->property("form").value<InfirmaryFormState *>();
    QVERIFY(form && form->saving());
    // Calls save directly on the form state, bypassing the button.
    form->save();
    QTest::qWait(200);
    // After both attempts there is still only one body.
    QCOMPARE(f.bodies(path).size(), 1);
    // Release lets the queued 201 through, which closes the dialog.
    f.server().release(path);

    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QTest::qWait(150);
    // Nothing more was sent once the answer arrived.
    QCOMPARE(f.bodies(path).size(), 1);
    QVERIFY(f.waitIdle());
}

void InfirmaryScreenTest::doublePressOpensOneDialog_data()
{
    // Each row names the button that opens a dialog and that dialog's object name.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialog");
    QTest::newRow("visit") << "infirmaryVisitButton"
                           << "infirmaryVisitDialog";
    QTest::newRow("protocol") << "infirmaryProtocolAction"
                              << "infirmaryProtocolDialog";
}

// The dialog waits for the pupils' list: a second press meanwhile opens no second dialog.
void InfirmaryScreenTest::doublePressOpensOneDialog()
{
    QFETCH(QString, button);
    QFETCH(QString, dialog);
    ScreenFixture f;
    QVERIFY(f.open());
    // Holding the pupil list keeps the first press waiting, so the dialog cannot open yet.
    f.server().hold(kStudents);
    QVERIFY(f.harness.click(f.item(qPrintable(button))));
    // The second press only comes once the first request is out.
    QTRY_COMPARE(f.server().countTo(kStudents), 1);
    QVERIFY(f.harness.click(f.item(qPrintable(button))));
    f.server().release(kStudents);
    QTRY_VERIFY(f.harness.find(dialog));
    // Long enough for a second dialog to open, if the second press had started one.
    QTest::qWait(300);
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    // The second press made no second request either.
    QCOMPARE(f.server().countTo(kStudents), 1);
}

// At 1280 x 720 the chosen pupil shows from its first letter to its matricule, and typing the
// reason does not widen the dialog.
void InfirmaryScreenTest::visitDialogShowsThePupilWhole()
{
    // A single pupil with an accented name, a longer matricule and a class, so the shown text is
    // long.
    ScreenFixture f({QStringLiteral("ROLE_INFIRMIER")}, kTwoVisits, Json::parse(R"([
      {"id": 113, "matricule": "PAL26-0113", "last_name": "Koné", "first_name": "Fatou", "class": {"id": 6, "name": "6e B"}}])"));
    // Resized before open, so the screen first lays out at 1280 by 720.
    f.harness.resize(QSize(1280, 720));
    QVERIFY(f.open());
    QVERIFY(f.openDialog("infirmaryVisitButton", "infirmaryVisitDialog"));
    QQuickItem *dialog = f.item("infirmaryVisitDialog");
    // The lookup exposes its inner text field as input, the item whose content width is measured.
    QQuickItem *input = f.item("infirmaryVisitStudent")->property("input").value<QQuickItem *>();
    QVERIFY(input);
    QCOMPARE(input->property("text").toString(), QStringLiteral("Koné Fatou (6e B) · PAL26-0113"));
    // The room for text is the field's width less its left and right padding.
    const double room =
        input->width() - input->property("leftPadding").toDouble() - input->property("rightPadding").toDouble();
    // If the text overflows, the failure message prints the room.
    QVERIFY2(input->property("contentWidth").toDouble() <= room, qPrintable(QString::number(room)));
    // The dialog's width before any reason is typed.
    const double width = dialog->width();
    // A 150-letter reason, far wider than the field.
    QVERIFY(f.harness.typeText(f.item("infirmaryVisitReason"), QString(150, QLatin1Char('f'))));
    QVERIFY(f.harness.waitForFrame());
    // The dialog keeps its width once the long reason has been laid out.
    QCOMPARE(dialog->width(), width);
}

QTEST_MAIN(InfirmaryScreenTest)
#include "test_infirmary_screen.moc"
