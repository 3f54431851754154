// The orientation screen's and form's states against a loopback server: loads that fail or
// overlap, who may open the form, what the form's preparation asks for, and what a save sends.
#include "models/qml_values.h"
#include "screens/orientation_screen/orientation_form_state.h"
#include "screens/orientation_screen/orientation_screen_state.h"
#include "support/session_fixture.h"
#include "support/state_window.h"
#include "support/wait_for.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QtTest>

namespace {

// Route that the fake server answers for record loads and that the form posts to, so one constant
// both serves the lists and counts the saves.
const QString kRecords = QStringLiteral("/api/orientation-records");

// Builds one record per name, each for student id 21 and year "2025-2026"; the card titles
// asserted below join the two, as in "Awa Kone · 2025-2026".
Json records(std::initializer_list<const char *> names)
{
    Json list = Json::array();
    for (const char *name : names)
        list.push_back(Json{{"student", {{"id", 21}, {"name", name}}}, {"academic_year", "2025-2026"}});
    return list;
}

// Error reply with the given HTTP status; its error.message is the text the tests then expect in
// the state's error or in a snack bar.
FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// Collects the card titles in display order so a whole list is checked with one QCOMPARE.
QStringList titles(const OrientationScreenState &state)
{
    QStringList found;
    for (const OrientationCardRow &card : state.cards())
        found.append(card.title);
    return found;
}

// Signed-in screen state, for an administrator unless other roles are given. The members are built
// in declaration order (session, window, state) and destroyed in reverse, so the session the state
// points to outlives the state.
struct StateFixture {
    explicit StateFixture(QStringList roles = {QStringLiteral("ROLE_ADMIN")})
        : s(SessionFixture::State::SignedIn, std::move(roles))
    {
        // The window adopts the state before the session is set; the tests read the state's
        // messages from this window's snack bars.
        ui.adopt(state);
        state.setSession(&s.session);
    }

    FakeServer &server() { return s.fixture.server; }
    // Blocks until the reload task ends, so the checks that follow see the finished load.
    void load() { test::waitFor(state.reload()); }

    SessionFixture s;
    StateWindow ui;
    OrientationScreenState state;
};

// Pupils are matched by id: a record for student 21 selects the second entry, and an id missing
// here (250 below) selects nothing.
const QVariantList kStudents{QVariantMap{{"id", 4}, {"label", "Diop Moussa (CM2) · M-4"}},
                             QVariantMap{{"id", 21}, {"label", "Kone Awa (CM2) · M-21"}}};
// A new record starts on the first year of this list, as formStartsFromTheRecord checks.
const QVariantList kYears{QStringLiteral("2025-2026"), QStringLiteral("2024-2025")};

// A form as the sheet builds it: lists and record set, then completed.
struct FormFixture {
    // POST to the records route is answered 201 by default, so a save succeeds unless a test
    // queues another reply. A null record is passed as a QVariant holding nullptr, which the form
    // treats as a new record; componentComplete comes last, after the session, lists and record
    // are set.
    explicit FormFixture(const Json &record = Json(), QVariantList years = kYears)
        : s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_ADMIN")})
    {
        ui.adopt(form);
        s.fixture.server.routeJson("POST", kRecords, 201, Json{{"data", {{"id", 9}}}});
        form.setSession(&s.session);
        form.setStudents(kStudents);
        form.setAcademicYears(std::move(years));
        form.setRecord(record.is_null() ? QVariant::fromValue(nullptr) : qmlvalues::fromJson(record));
        form.componentComplete();
    }

    // Every request recorded on the records route; a save the form refuses leaves this count
    // unchanged.
    QList<RecordedRequest> posts() const { return s.fixture.server.requestsTo(kRecords); }
    // Passes the project as given, fixed choices "Série D" and empty recommendation and decision,
    // then waits for the whole save flow to finish.
    void save(const QString &project = {})
    {
        test::waitFor(form.saveFlow(project, QStringLiteral("Série D"), QString(), QString()));
    }

    SessionFixture s;
    StateWindow ui;
    OrientationFormState form;
};

} // namespace

class OrientationStateTest : public QObject {
    Q_OBJECT

private slots:
    void failureKeepsCardsUntilASuccess();
    void lastStartedLoadDecidesAndEndsTheSpinner();
    void onlyAdministratorsOpenTheForm();
    void failedPreparationSaysWhyAndOpensNothing_data();
    void failedPreparationSaysWhyAndOpensNothing();
    void formStartsFromTheRecord();
    void editKeepsPupilAndYearTheListsLack();
    void saveNeedsPupilAndYear();
    void refusedSaveKeepsTheForm();
};

// One success, then a 500, then an empty success: the failure shows its message but keeps both
// records and the list view, and only the later empty success clears the error and shows the empty
// state.
void OrientationStateTest::failureKeepsCardsUntilASuccess()
{
    StateFixture f;
    QVERIFY(f.state.loading()); // from creation until the first load ends
    QCOMPARE(f.state.content(), QStringLiteral("spinner"));
    f.server().answer(kRecords, FakeReply::ok(records({"Awa Kone", "Moussa Diop"})));
    f.load();
    QVERIFY(!f.state.loading());
    QCOMPARE(titles(f.state), (QStringList{"Awa Kone · 2025-2026", "Moussa Diop · 2025-2026"}));
    QCOMPARE(f.state.error(), QString());

    // A reply queued for the next request only; the load at the end sets a new standing answer of
    // its own.
    f.server().answerNext(kRecords, failure(500, "Serveur indisponible."));
    f.load();
    QCOMPARE(f.state.error(), QStringLiteral("Serveur indisponible."));
    // The two records of the earlier success are still there after the failure.
    QCOMPARE(f.state.records().size(), 2);
    QCOMPARE(f.state.content(), QStringLiteral("list"));
    QVERIFY(!f.state.showsEmpty());

    f.server().answer(kRecords, FakeReply::ok(Json::array()));
    f.load();
    QCOMPARE(f.state.error(), QString());
    QVERIFY(f.state.showsEmpty());
}

// Two replies queued in order: the first held back 400 ms, the second immediate. The load started
// second finishes first, and the checks show that its result stands and the spinner is off once it
// ends, even though the older load is still running.
void OrientationStateTest::lastStartedLoadDecidesAndEndsTheSpinner()
{
    StateFixture f;
    FakeReply slow = FakeReply::ok(records({"Ancien"}));
    slow.delayMs = 400;
    f.server().answerNext(kRecords, slow);
    f.server().answerNext(kRecords, FakeReply::ok(records({"Nouveau"})));
    QCoro::Task<> older = f.state.reload();
    // Waiting for the first request to reach the server makes the older load take the slow reply;
    // without it the second load could take the slow reply instead.
    QTRY_COMPARE(f.server().countTo(kRecords), 1);
    f.load();
    QCOMPARE(titles(f.state), QStringList{"Nouveau · 2025-2026"});
    QVERIFY(!f.state.loading()); // the first load still runs, but its answer would be dropped
    // Lets the older load finish; its "Ancien" answer must not replace "Nouveau" or turn the
    // spinner back on.
    test::waitFor(std::move(older));
    QCOMPARE(titles(f.state), QStringList{"Nouveau · 2025-2026"});
    QVERIFY(!f.state.loading());
}

// A parent's add and edit start no preparation, so neither the pupils nor the reference data are
// requested. An administrator's edit of a card index that does not exist also requests nothing.
void OrientationStateTest::onlyAdministratorsOpenTheForm()
{
    StateFixture parent({QStringLiteral("ROLE_PARENT")});
    parent.server().answer(kRecords, FakeReply::ok(records({"Awa Kone"})));
    parent.load();
    QVERIFY(!parent.state.canManage());
    QCOMPARE(parent.state.title(), QStringLiteral("Mon orientation"));
    parent.state.add();
    parent.state.edit(0);
    // Gives any request that was wrongly started time to reach the server before the counts are
    // read.
    QTest::qWait(100);
    QCOMPARE(parent.server().countTo(QStringLiteral("/api/students")), 0);
    QCOMPARE(parent.server().countTo(QStringLiteral("/api/reference-data")), 0);

    StateFixture admin;
    QVERIFY(admin.state.canManage());
    QCOMPARE(admin.state.title(), QStringLiteral("Orientation scolaire"));
    admin.state.edit(3); // no such card
    QTest::qWait(100);
    QCOMPARE(admin.server().countTo(QStringLiteral("/api/students")), 0);
}

// Each row names the one endpoint that fails; the other endpoint keeps its successful empty
// answer.
void OrientationStateTest::failedPreparationSaysWhyAndOpensNothing_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("pupils") << "/api/students";
    QTest::newRow("reference data") << "/api/reference-data";
}

// Preparation for a new record (nullopt) asks for both lists. When either fails, the server's
// message goes to a snack bar, no record is posted, and a second press starts the preparation
// again.
void OrientationStateTest::failedPreparationSaysWhyAndOpensNothing()
{
    QFETCH(QString, failing);
    StateFixture f;
    f.server().answer(QStringLiteral("/api/students"), FakeReply::ok(Json::array()));
    f.server().answer(QStringLiteral("/api/reference-data"), FakeReply::ok(Json::object()));
    // Set after the two answers above, this failure replaces the answer for the path named in the
    // row.
    f.server().answer(failing, failure(503, "Service momentanément indisponible."));
    test::waitFor(f.state.editFlow(std::nullopt));
    QCOMPARE(f.ui.snackBars().current(), QStringLiteral("Service momentanément indisponible."));
    // Both lists were asked for together: one page of 200 pupils, with neither search nor class.
    const QList<RecordedRequest> pupils = f.server().requestsTo(QStringLiteral("/api/students"));
    QCOMPARE(pupils.size(), 1);
    QCOMPARE(QUrlQuery(QUrl(pupils.first().target).query()).toString(), QStringLiteral("page=1&itemsPerPage=200"));
    // Reference data is requested exactly once even when the pupils fail, because both lists are
    // requested together.
    QCOMPARE(f.server().countTo(QStringLiteral("/api/reference-data")), 1);
    QCOMPARE(f.server().countTo(kRecords), 0);

    // The page stays usable: the next press asks again.
    f.server().answer(failing, FakeReply::ok(Json::array()));
    // The second press sends a new pupils request (count 2), so nothing was kept from the failed
    // attempt.
    test::waitFor(f.state.editFlow(std::nullopt));
    QCOMPARE(f.server().countTo(QStringLiteral("/api/students")), 2);
}

// The record's student id 21 selects the matching entry of kStudents, its year selects
// "2024-2025", and a null recommendation becomes an empty string. A form with no record has no
// pupil and no student id, and takes the first year of the list.
void OrientationStateTest::formStartsFromTheRecord()
{
    FormFixture f(Json::parse(R"({"student": {"id": 21, "name": "Awa Kone"}, "academic_year": "2024-2025",
        "student_project": "Médecine", "choices": "Série D", "recommendation": null, "decision": "Admise"})"));
    QCOMPARE(f.form.selectedStudent().toMap().value("label").toString(), QStringLiteral("Kone Awa (CM2) · M-21"));
    QCOMPARE(f.form.selectedYear().toString(), QStringLiteral("2024-2025"));
    QCOMPARE(f.form.initialProject(), QStringLiteral("Médecine"));
    QCOMPARE(f.form.initialChoices(), QStringLiteral("Série D"));
    QCOMPARE(f.form.initialRecommendation(), QString());
    QCOMPARE(f.form.initialDecision(), QStringLiteral("Admise"));

    FormFixture fresh;
    QVERIFY(fresh.form.selectedStudent().isNull());
    QCOMPARE(fresh.form.selectedYear().toString(), QStringLiteral("2025-2026"));
    QCOMPARE(fresh.form.year(), QStringLiteral("2025-2026"));
    QVERIFY(fresh.form.studentIdValue().isNull());
}

// Neither pupil 250 nor year 2019-2020 is in the lists, so nothing is selected, yet the save still
// sends the record's own id and year. The project "  Génie civil " is sent trimmed, no "id" key is
// sent, and the request carries an Idempotency-Key header.
void OrientationStateTest::editKeepsPupilAndYearTheListsLack()
{
    FormFixture f(Json::parse(R"({"student": {"id": 250}, "academic_year": "2019-2020", "choices": "x"})"));
    QVERIFY(f.form.selectedStudent().isNull());
    QVERIFY(f.form.selectedYear().isNull());
    f.save(QStringLiteral("  Génie civil "));
    QCOMPARE(f.posts().size(), 1);
    const Json body = f.posts().first().json();
    QCOMPARE(body.at("student_id"), Json(250));
    QCOMPARE(body.at("academic_year"), Json("2019-2020"));
    QCOMPARE(body.at("student_project"), Json("Génie civil"));
    QCOMPARE(body.at("choices"), Json("Série D"));
    QVERIFY(!body.contains("id"));
    QVERIFY(f.posts().first().hasHeader("Idempotency-Key"));
}

// Each save without a pupil or without a year sends nothing. Once both are chosen, one POST goes
// out with pupil 21 and year "2024-2025" and saved fires once. Clearing the pupil afterwards
// blocks the next save, and a form given no years has an empty year, so it cannot save a new
// record.
void OrientationStateTest::saveNeedsPupilAndYear()
{
    FormFixture f;
    // The spy is set up before the first save, so its count covers every save in the test.
    QSignalSpy saved(&f.form, &OrientationFormState::saved);
    f.save(); // no pupil
    QCOMPARE(f.posts().size(), 0);

    f.form.selectStudent(kStudents.at(1));
    f.form.selectYear(QVariant::fromValue(nullptr)); // the year field emptied
    f.save();
    QCOMPARE(f.posts().size(), 0);
    QCOMPARE(saved.count(), 0);
    // A refused save shows no message and leaves saving off.
    QVERIFY(f.ui.snackBars().current().isEmpty());
    QVERIFY(!f.form.saving());

    f.form.selectYear(kYears.at(1));
    f.save();
    QCOMPARE(f.posts().size(), 1);
    QCOMPARE(f.posts().first().json().at("student_id"), Json(21));
    QCOMPARE(f.posts().first().json().at("academic_year"), Json("2024-2025"));
    QCOMPARE(saved.count(), 1);

    // Clearing the pupil after a pick takes it back; without any year a new record cannot be saved.
    f.form.selectStudent(QVariant::fromValue(nullptr));
    f.save();
    QCOMPARE(f.posts().size(), 1);
    // A form whose year list is empty, which leaves it no year to fall back on.
    FormFixture noYears(Json(), QVariantList{});
    noYears.form.selectStudent(kStudents.at(0));
    QCOMPARE(noYears.form.year(), QString());
    noYears.save();
    QCOMPARE(noYears.posts().size(), 0);
}

// A 422 refusal shows the server's message, emits no saved, sets and clears saving once each, and
// keeps the chosen pupil. Offline, the save is refused with the offline message and nothing is put
// in the store's outbox.
void OrientationStateTest::refusedSaveKeepsTheForm()
{
    FormFixture f;
    // Queued for the next request to the records route; the test expects it to take precedence
    // over the 201 route set up in the fixture.
    f.s.fixture.server.answerNext(kRecords, failure(422, "Ce dossier existe déjà."));
    f.form.selectStudent(kStudents.at(0));
    QSignalSpy saved(&f.form, &OrientationFormState::saved);
    QSignalSpy saving(&f.form, &OrientationFormState::savingChanged);
    f.save();
    QCOMPARE(f.ui.snackBars().current(), QStringLiteral("Ce dossier existe déjà."));
    QCOMPARE(saved.count(), 0);
    QCOMPARE(saving.count(), 2); // set, then cleared
    QVERIFY(!f.form.saving());
    // Pupil 4 is kStudents.at(0), chosen before the refused save, so the form still holds the
    // pupil after the refusal.
    QCOMPARE(f.form.studentIdValue().toLongLong(), 4);

    // Without a connection the save is refused, never kept for later.
    f.s.fixture.server.goOffline();
    f.save();
    QCOMPARE(saved.count(), 0);
    QCOMPARE(f.ui.snackBars().current(),
             QStringLiteral("Serveur Quillmar inaccessible. Les donnees locales restent disponibles."));
    // readOutbox is asynchronous, so its result is awaited before checking that the outbox is
    // empty.
    QVERIFY(test::waitFor(f.s.fixture.store->readOutbox()).isEmpty());
}

// QTEST_MAIN creates the application object that the window and snack bars need before the tests
// run.
QTEST_MAIN(OrientationStateTest)
#include "test_orientation_state.moc"
