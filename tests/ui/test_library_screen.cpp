// The library page as a real view over a loopback server: the lists and their cards, who gets
// the add button, each action's dialog with its choices and body, a refused save that keeps the
// dialog, and failed loads.
#include "screens/library_screen/library_action_dialog_state.h"
#include "screens/library_screen/library_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "support/view_queries.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

namespace {

// One GET returns books, copies and loans together. Its request count tells how often the page
// loaded.
const QString kOverviewPath = QStringLiteral("/api/library");
// Every action posts to this one path, and the action field of the body tells them apart.
const QString kManage = QStringLiteral("/api/library/manage");
// The pupil list the loan dialog fetches before it opens.
const QString kStudents = QStringLiteral("/api/students");
// The default role, which gets the add button.
const QStringList kLibrarian{QStringLiteral("ROLE_BIBLIOTHECAIRE")};

// Book 2 has no author or category. Copy 5 is loaned and copy 6 is available. Loan 8 is open, and
// loan 9 was returned with a condition and an appreciation.
const Json kOverview = Json::parse(R"({
  "books": [{"id": 1, "title": "Le Baobab", "author": "A. Mensah", "category": "Roman"},
            {"id": 2, "title": "Maths 6e"}],
  "copies": [{"id": 5, "book": "Le Baobab", "code": "BIB-1", "status": "loaned"},
             {"id": 6, "book": "Maths 6e", "code": "BIB-2", "status": "available"}],
  "loans": [{"id": 8, "book": "Le Baobab", "student": "Awa Kone", "due_at": "2026-03-10", "returned_at": null},
            {"id": 9, "book": "Maths 6e", "student": "Yao Diallo", "due_at": "2026-02-01",
             "returned_at": "2026-02-03", "return_condition": "worn", "appreciation": "Coins cornés"}]
})");

// Two pupils with neither first names nor classes. Pupil 21 comes first and is preselected in the
// loan dialog.
Json pupils()
{
    return Json::array({Json{{"id", 21}, {"matricule", "M-21"}, {"last_name", "Kone"}},
                        Json{{"id", 22}, {"matricule", "M-22"}, {"last_name", "Diallo"}}});
}

// A signed-in session, a view 1100 by 1200, and standing answers for the overview, the pupils and
// every action.
struct ScreenFixture {
    explicit ScreenFixture(QStringList roles = kLibrarian, Json overview = kOverview)
        : s(SessionFixture::State::SignedIn, std::move(roles)), harness(QSize(1100, 1200))
    {
        server().answer(kOverviewPath, FakeReply::ok(overview));
        server().answer(kStudents, FakeReply::ok(pupils()));
        // Each action succeeds with an empty object unless a test queues another answer first.
        server().answer(kManage, FakeReply::ok(Json::object()));
    }

    FakeServer &server() { return s.fixture.server; }

    // Creates the page with the session, finds its state by name and waits for the first load.
    // Returns false on any failed step.
    bool open()
    {
        screen = harness.createScreen(QStringLiteral("LibraryScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<LibraryScreenState>(QStringLiteral("libraryState"));
        return screen && state && waitIdle();
    }
    // Idle means the state has stopped loading and a frame has been drawn since.
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) && harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    // False for a missing item as well as for a hidden one.
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    // Empty for a missing item.
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    // Every card of that name as "icon | title | lines…", sorted: delegates are not found in
    // the page's order.
    QStringList cards(const char *name) const
    {
        QStringList found;
        for (QObject *card : harness.findAll(QLatin1String(name))) {
            // The icon text comes from the card's child named libraryCardIcon, and the title from
            // the card itself.
            QStringList parts{
                card->findChild<QObject *>(QStringLiteral("libraryCardIcon"))->property("text").toString(),
                card->property("title").toString()};
            // Each line of the card's lines list follows the title in order.
            for (const QVariant &line : card->property("lines").toList())
                parts.append(line.toString());
            found.append(parts.join(QStringLiteral(" | ")));
        }
        // Sorting makes the comparison independent of the order delegates are found in.
        std::sort(found.begin(), found.end());
        return found;
    }
    // Opens one action's dialog through the add button and the sheet.
    bool openAction(const char *row)
    {
        // Stops at the first failed step: the add button, then the sheet's row, then the dialog
        // showing.
        if (!harness.click(item("libraryAddButton")))
            return false;
        if (!QTest::qWaitFor([this, row] { return shown(row); }, test::kWaitMs) || !harness.waitForFrame())
            return false;
        return harness.click(item(row)) &&
               QTest::qWaitFor([this] { return shown("libraryActionDialog"); }, test::kWaitMs) &&
               harness.waitForFrame();
    }
    // The body of the latest action post, so at least one post must already be recorded.
    Json lastBody() { return server().requestsTo(kManage).last().json(); }
    // A combo box holds its visible text in displayText rather than text.
    QString comboText(const char *name) const { return item(name)->property("displayText").toString(); }

    SessionFixture s;
    QmlHarness harness;
    QQuickItem *screen = nullptr;
    LibraryScreenState *state = nullptr;
};

} // namespace

class LibraryScreenTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void listsShowWorksAndLoans();
    void readersGetNoAddButton();
    void emptyOverviewSaysSo_data();
    void emptyOverviewSaysSo();
    void failedReloadKeepsTheLists();
    void newBookWithEmptyFields();
    void newLoanPreselectsAndReloads();
    void loanWithoutAvailableCopySendsNull();
    void returnOffersOpenLoansAndConditions();
    void refusedSaveKeepsTheDialog();
    void pupilsThatFailOpenNoDialog();
    void secondPressWhileSavingSendsNothing();
    void dialogClosedWhileSavingLosesNothing_data();
    void dialogClosedWhileSavingLosesNothing();
};

void LibraryScreenTest::cleanup()
{
    QmlHarness::verifyNoWarnings();
}

void LibraryScreenTest::listsShowWorksAndLoans()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QCOMPARE(f.text("libraryTitle"), QStringLiteral("Bibliothèque"));
    // Each book card carries the menu_book icon. A book without an author reads "Auteur non
    // renseigné".
    QTRY_COMPARE(f.cards("libraryBookCard"), (QStringList{"menu_book | Le Baobab | A. Mensah · Roman",
                                                          "menu_book | Maths 6e | Auteur non renseigné"}));
    // The open loan has one line after its title. The returned loan has a different icon and adds
    // a line with its condition and appreciation.
    QCOMPARE(
        f.cards("libraryLoanCard"),
        (QStringList{"assignment_return | Le Baobab | Awa Kone · Retour prévu : 2026-03-10",
                     "task_alt | Maths 6e | Yao Diallo · Retour prévu : 2026-02-01 | Retour : worn · Coins cornés"}));
    QVERIFY(!f.shown("libraryEmpty"));
    QVERIFY(!f.shown("libraryError"));
    QVERIFY(f.shown("libraryAddButton"));
    // The add button still needs an accessible name for screen readers.
    QCOMPARE(test::accessibleName(f.item("libraryAddButton")), QStringLiteral("Ajouter"));
}

void LibraryScreenTest::readersGetNoAddButton()
{
    // A teacher sees the lists but gets no add button.
    ScreenFixture f({QStringLiteral("ROLE_ENSEIGNANT")});
    QVERIFY(f.open());
    QTRY_COMPARE(f.cards("libraryBookCard").size(), 2);
    QVERIFY(!f.shown("libraryAddButton"));
}

void LibraryScreenTest::emptyOverviewSaysSo_data()
{
    // Overview bodies given as raw JSON bytes, parsed by the test.
    QTest::addColumn<QByteArray>("overview");
    // An object with none of the three lists.
    QTest::newRow("nothing") << QByteArray("{}");
    // Copies alone do not count: with no books and no loans the page still says it is empty.
    QTest::newRow("copies alone") << QByteArray(
        R"({"books": [], "copies": [{"id": 1, "status": "available"}], "loans": []})");
}

void LibraryScreenTest::emptyOverviewSaysSo()
{
    QFETCH(QByteArray, overview);
    ScreenFixture f(kLibrarian, Json::parse(overview.toStdString()));
    QVERIFY(f.open());
    QTRY_VERIFY(f.shown("libraryEmpty"));
    QCOMPARE(f.text("libraryEmpty"), QStringLiteral("Aucun ouvrage ou prêt disponible."));
    QVERIFY(!f.shown("librarySpinner"));
}

void LibraryScreenTest::failedReloadKeepsTheLists()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.cards("libraryBookCard").size(), 2);
    // Only the next overview load fails with 500.
    f.server().answerNext(
        kOverviewPath,
        FakeReply::json(500, Json{{"error", {{"code", "api_error"}, {"message", "Bibliothèque indisponible."}}}}));
    // Calls the list's refresh, as a pull to refresh would.
    QVERIFY(QMetaObject::invokeMethod(f.item("libraryList"), "refresh"));
    // Waits for the second load to be sent, then for the state to go idle.
    QTRY_COMPARE(f.server().countTo(kOverviewPath), 2);
    QVERIFY(f.waitIdle());
    QTRY_VERIFY(f.shown("libraryError"));
    QCOMPARE(f.text("libraryError"), QStringLiteral("Bibliothèque indisponible."));
    // Both lists from the first load are still shown under the error.
    QCOMPARE(f.cards("libraryBookCard").size(), 2);
    QCOMPARE(f.cards("libraryLoanCard").size(), 2);

    // The third load gets the standing answer, and that success is what clears the error.
    QVERIFY(QMetaObject::invokeMethod(f.item("libraryList"), "refresh"));
    QTRY_COMPARE(f.server().countTo(kOverviewPath), 3);
    QVERIFY(f.waitIdle());
    QTRY_VERIFY(!f.shown("libraryError"));
}

void LibraryScreenTest::newBookWithEmptyFields()
{
    ScreenFixture f;
    QVERIFY(f.open());
    // The book action has no choice or pupil field, only three labelled text fields.
    QVERIFY(f.openAction("libraryAction_book"));
    QCOMPARE(f.text("libraryDialogTitle"), QStringLiteral("Nouvel ouvrage"));
    QVERIFY(!f.shown("libraryChoiceField"));
    QVERIFY(!f.shown("libraryStudentField"));
    QCOMPARE(f.item("libraryFirstField")->property("label").toString(), QStringLiteral("Titre"));
    QCOMPARE(f.item("librarySecondField")->property("label").toString(), QStringLiteral("Auteur"));
    QCOMPARE(f.item("libraryThirdField")->property("label").toString(), QStringLiteral("Catégorie"));
    QVERIFY(f.harness.click(f.item("libraryDialogSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // The untouched fields are sent as empty strings. The comparison is on the dumped text, so key
    // order counts too.
    QCOMPARE(json::dump(f.lastBody()), QByteArray(R"({"action":"book","title":"","author":"","category":""})"));
    // The saved action reloads the page, silently.
    QTRY_COMPARE(f.server().countTo(kOverviewPath), 2);
    QVERIFY(f.harness.snackBars().current().isEmpty());
}

void LibraryScreenTest::newLoanPreselectsAndReloads()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openAction("libraryAction_loan"));
    QCOMPARE(f.text("libraryDialogTitle"), QStringLiteral("Nouveau prêt"));
    // Pupils are requested with itemsPerPage=200. On failure the message shows the full request
    // target.
    QVERIFY2(f.server().requestsTo(kStudents).last().target.contains(QStringLiteral("itemsPerPage=200")),
             qPrintable(f.server().requestsTo(kStudents).last().target));
    // Only available copies are offered, so the single entry is copy 6, shown as book and code.
    QCOMPARE(f.comboText("libraryChoiceField"), QStringLiteral("Maths 6e — BIB-2"));
    QCOMPARE(f.item("libraryChoiceField")->property("count").toInt(), 1);
    // The first pupil is preselected, and having no class, reads "Sans classe".
    QCOMPARE(f.text("libraryStudentField"), QStringLiteral("Kone (Sans classe) · M-21"));
    QCOMPARE(f.item("libraryFirstField")->property("label").toString(), QStringLiteral("Retour prévu (AAAA-MM-JJ)"));
    // The due date is sent as typed; nothing checks its format before the save.
    QVERIFY(f.harness.typeText(f.item("libraryFirstField"), QStringLiteral("demain")));
    QVERIFY(f.harness.click(f.item("libraryDialogSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // The body holds the preselected copy 6 and pupil 21.
    QCOMPARE(json::dump(f.lastBody()),
             QByteArray(R"({"action":"loan","copy_id":6,"student_id":21,"due_at":"demain"})"));
    QTRY_COMPARE(f.server().countTo(kOverviewPath), 2);
}

void LibraryScreenTest::loanWithoutAvailableCopySendsNull()
{
    // The only copy is already loaned.
    ScreenFixture f(kLibrarian, Json::parse(R"({"books": [{"id": 1, "title": "Le Baobab"}],
        "copies": [{"id": 5, "book": "Le Baobab", "code": "BIB-1", "status": "loaned"}]})"));
    QVERIFY(f.open());
    QVERIFY(f.openAction("libraryAction_loan"));
    // No copy can be offered, so the combo is empty and shows nothing.
    QCOMPARE(f.item("libraryChoiceField")->property("count").toInt(), 0);
    QCOMPARE(f.comboText("libraryChoiceField"), QString());
    QVERIFY(f.harness.click(f.item("libraryDialogSave")));
    QTRY_COMPARE(f.server().countTo(kManage), 1);
    // The missing copy is sent as JSON null, while the preselected pupil is still sent.
    QCOMPARE(f.lastBody()["copy_id"], Json());
    QCOMPARE(f.lastBody()["student_id"], Json(21));
}

void LibraryScreenTest::returnOffersOpenLoansAndConditions()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openAction("libraryAction_return"));
    QCOMPARE(f.text("libraryDialogTitle"), QStringLiteral("Retour de prêt"));
    // Only loan 8 is offered: loan 9 has a return date.
    QCOMPARE(f.item("libraryChoiceField")->property("count").toInt(), 1);
    QCOMPARE(f.comboText("libraryChoiceField"), QStringLiteral("Le Baobab — Awa Kone"));
    // The condition starts on "Bon état".
    QCOMPARE(f.comboText("libraryConditionField"), QStringLiteral("Bon état"));
    QVERIFY(!f.shown("libraryFirstField"));
    // Index 2 picks the third condition, which is sent as "damaged".
    QVERIFY(QMetaObject::invokeMethod(f.item("libraryConditionField"), "activated", Q_ARG(int, 2)));
    // The penalty is sent as the string "500", not as a number.
    f.item("librarySecondField")->setProperty("text", QStringLiteral("500"));
    f.item("libraryThirdField")->setProperty("text", QStringLiteral("Page déchirée"));
    QVERIFY(f.harness.click(f.item("libraryDialogSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(
        json::dump(f.lastBody()),
        QByteArray(
            R"({"action":"return","loan_id":8,"condition":"damaged","penalty_amount":"500","appreciation":"Page déchirée"})"));
}

void LibraryScreenTest::refusedSaveKeepsTheDialog()
{
    ScreenFixture f;
    // Queued before open, so only the first action post is refused.
    f.server().answerNext(kManage,
                          FakeReply::json(422, Json{{"error",
                                                     {{"code", "validation_error"},
                                                      {"message", "Le code d’inventaire est obligatoire."}}}}));
    QVERIFY(f.open());
    QVERIFY(f.openAction("libraryAction_copy"));
    QCOMPARE(f.text("libraryDialogTitle"), QStringLiteral("Nouvel exemplaire"));
    // The copy dialog starts on the first book. Index 1 then picks Maths 6e, whose id is 2.
    QCOMPARE(f.comboText("libraryChoiceField"), QStringLiteral("Le Baobab"));
    QVERIFY(QMetaObject::invokeMethod(f.item("libraryChoiceField"), "activated", Q_ARG(int, 1)));
    f.item("libraryFirstField")->setProperty("text", QStringLiteral("BIB-9"));
    QVERIFY(f.harness.click(f.item("libraryDialogSave")));
    // The refusal shows inside the dialog, not in a snack bar. The dialog and the typed code stay,
    // and the page is not reloaded.
    QTRY_VERIFY(f.shown("libraryDialogError"));
    QCOMPARE(f.text("libraryDialogError"), QStringLiteral("Le code d’inventaire est obligatoire."));
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    QCOMPARE(f.text("libraryFirstField"), QStringLiteral("BIB-9"));
    QCOMPARE(f.server().countTo(kManage), 1);
    QCOMPARE(f.server().countTo(kOverviewPath), 1);

    // Nothing goes again until the user saves once more; then the choice made still holds.
    QTRY_VERIFY(f.item("libraryDialogSave")->isEnabled());
    QVERIFY(f.harness.click(f.item("libraryDialogSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.server().countTo(kManage), 2);
    // The second body still carries book 2 and the typed code.
    QCOMPARE(json::dump(f.lastBody()), QByteArray(R"({"action":"copy","book_id":2,"inventory_code":"BIB-9"})"));
    QTRY_COMPARE(f.server().countTo(kOverviewPath), 2);
}

void LibraryScreenTest::pupilsThatFailOpenNoDialog()
{
    ScreenFixture f;
    // Replaces the standing pupil answer with a 403 for the whole test.
    f.server().answer(kStudents,
                      FakeReply::json(403, Json{{"error", {{"code", "forbidden"}, {"message", "Accès refusé."}}}}));
    QVERIFY(f.open());
    QVERIFY(f.harness.click(f.item("libraryAddButton")));
    QTRY_VERIFY(f.shown("libraryAction_loan"));
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.harness.click(f.item("libraryAction_loan")));
    // The server's message alone goes to the snack bar, with no prefix.
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Accès refusé."));
    QCOMPARE(f.harness.dialogs().openCount(), 0);
    // No action was posted.
    QCOMPARE(f.server().countTo(kManage), 0);
}

void LibraryScreenTest::secondPressWhileSavingSendsNothing()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openAction("libraryAction_loan"));
    // A success is queued but held, so the save stays in progress until release.
    f.server().answerNext(kManage, FakeReply::ok(Json::object()));
    f.server().hold(kManage);

    QQuickItem *save = f.item("libraryDialogSave");
    QVERIFY(f.harness.click(save));
    QTRY_COMPARE(f.server().countTo(kManage), 1);
    // While saving, the button is disabled and a busy indicator shows.
    QTRY_VERIFY(!save->isEnabled());
    QVERIFY(f.shown("libraryDialogSaveBusy"));
    QCOMPARE(test::accessibleName(save), QStringLiteral("Enregistrer")); // its label gave way to the spinner
    QVERIFY(f.harness.click(save));
    // The dialog's state refuses too, whoever asks it.
    auto *state = f.harness.find<LibraryActionDialogState>(QStringLiteral("libraryActionDialogState"));
    QVERIFY(state && state->saving());
    // Calls save directly while a save is already out.
    state->save(QStringLiteral("demain"), QString(), QString());
    QTest::qWait(200);
    // Still only one post after the pause.
    QCOMPARE(f.server().countTo(kManage), 1);
    f.server().release(kManage);

    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // After release the dialog closes, and the page reloads once.
    QTRY_COMPARE(f.server().countTo(kOverviewPath), 2);
    QCOMPARE(f.server().countTo(kManage), 1);
    QVERIFY(f.waitIdle());
}

void LibraryScreenTest::dialogClosedWhileSavingLosesNothing_data()
{
    // Picks whether the held answer is a success or a 422 refusal.
    QTest::addColumn<bool>("accepted");
    QTest::newRow("saved") << true;
    QTest::newRow("refused") << false;
}

// Escape while the save is out closes the dialog at once; what the answer brings still follows:
// the reload of a saved change, or the refusal the dialog would have shown.
void LibraryScreenTest::dialogClosedWhileSavingLosesNothing()
{
    QFETCH(bool, accepted);
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openAction("libraryAction_loan"));
    f.server().answerNext(kManage, accepted ? FakeReply::ok(Json::object())
                                            : FakeReply::json(422, Json{{"error",
                                                                         {{"code", "validation_error"},
                                                                          {"message", "Exemplaire déjà prêté."}}}}));
    f.server().hold(kManage);
    QVERIFY(f.harness.click(f.item("libraryDialogSave")));
    QTRY_COMPARE(f.server().countTo(kManage), 1);
    // Escape closes the dialog while the answer is still held.
    f.harness.pressKey(Qt::Key_Escape);
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // The answer now arrives with no dialog left on screen.
    f.server().release(kManage);

    if (accepted) {
        // A saved change still reloads the page after the dialog has gone.
        QTRY_COMPARE(f.server().countTo(kOverviewPath), 2);
    } else {
        // With no dialog to show it, the refusal goes to the snack bar.
        QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Exemplaire déjà prêté."));
        QTest::qWait(150);
        // A refusal does not reload the page.
        QCOMPARE(f.server().countTo(kOverviewPath), 1);
    }
    // The dialog item goes away once its closing has finished.
    QTRY_VERIFY(!f.item("libraryActionDialog"));
    QVERIFY(f.waitIdle());
}

QTEST_MAIN(LibraryScreenTest)
#include "test_library_screen.moc"
