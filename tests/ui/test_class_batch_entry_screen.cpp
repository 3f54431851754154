// The grade and roll-call batch entry page as a real view over a loopback server: the teachings
// it offers, every page of a class's pupils, what a save sends or refuses, and what the page hands
// back to the record list when it closes.
#include "screens/class_batch_entry_screen/batch_entry_row_model.h"
#include "screens/class_batch_entry_screen/batch_entry_rules.h"
#include "screens/class_batch_entry_screen/class_batch_entry_screen_state.h"
#include "services/json.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/navigation/navigation.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QUrlQuery>
#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtTest/QtTest>

namespace {

// Builds one teaching as the reference data lists it, with every id derived from the arguments.
// For example, teaching(11, "6e A", 2, "Maths") gets id 112, group class 111 and class 11, and the
// roll-call body later carries group_class_id 111.
Json teaching(qint64 classId, const char *className, qint64 subjectId, const char *subject)
{
    return Json{{"id", classId * 10 + subjectId},
                {"group_class", {{"id", classId + 100}, {"name", className}, {"class", {{"id", classId}}}}},
                {"subject", {{"id", subjectId}, {"name", subject}}}};
}

// Wraps the teachings with one academic period and, unless told otherwise, one evaluation type.
// Passing false leaves the evaluation types empty, which gradeSaveRefusals expects to end in the
// configuration message.
Json reference(Json teachings, bool evaluationTypes = true)
{
    return Json{{"teachings", std::move(teachings)},
                {"evaluation_types", evaluationTypes ? Json::array({{{"id", 3}, {"label", "Devoir"}}}) : Json::array()},
                {"academic_periods", Json::array({{{"id", 1}, {"label", "Trimestre 1"}}})}};
}

// The pupil list pages through `count` pupils of whichever class is asked, as the server would.
void servePupils(FakeServer &server, int count)
{
    // The handler reads the 1-based page and itemsPerPage from the query and returns only that
    // slice. With 250 pupils and 100 per page, page 3 covers indexes 200 to 249 and total_pages is
    // (250 + 99) / 100 = 3.
    server.route("GET", QStringLiteral("/api/students"), [count](const RecordedRequest &request) {
        const QUrlQuery query(QUrl(request.target).query());
        const int page = query.queryItemValue(QStringLiteral("page")).toInt();
        const int size = query.queryItemValue(QStringLiteral("itemsPerPage")).toInt();
        Json items = Json::array();
        // The upper bound is clamped to count, so the last page comes back short instead of
        // running past the class.
        for (int i = (page - 1) * size; i < std::min(count, page * size); ++i) {
            // Ids start at 500, so pupil index i is student 500 + i; the tests compare the first
            // and last rows against these ids.
            Json pupil{{"id", 500 + i},
                       {"matricule", json::toStd(QStringLiteral("M-%1").arg(i))},
                       {"last_name", json::toStd(QStringLiteral("Eleve%1").arg(i))}};
            // Only even indexes get a first name, so pupil 0 shows as "Awa Eleve0" and pupil 1 as
            // just "Eleve1".
            if (i % 2 == 0)
                pupil["first_name"] = "Awa";
            items.push_back(std::move(pupil));
        }
        // At least one page is reported even for an empty class. The client then sees a single
        // empty page and asks nothing more, which matches the one request expected for "empty
        // class".
        const int pages = std::max(1, (count + size - 1) / size);
        return FakeReply::json(
            200, Json{{"data", items},
                      {"meta", {{"pagination", {{"page", page}, {"total_pages", pages}, {"total_items", count}}}}}});
    });
}

// A signed-in administrator, a window, and the page opened by itself or over the record list.
struct BatchFixture {
    // Every route the page may call is answered before anything opens. Bulk saves answer 201 and
    // the plain notes and attendance lists answer empty, unless a test installs another reply on
    // the same path afterwards.
    explicit BatchFixture(Json teachings, int pupils = 3, bool evaluationTypes = true)
    {
        server().answer("/api/reference-data", FakeReply::ok(reference(std::move(teachings), evaluationTypes)));
        servePupils(server(), pupils);
        server().answer("/api/notes/bulk", FakeReply::json(201, Json{{"data", {{"created", 1}}}}));
        server().answer("/api/attendance/bulk", FakeReply::json(201, Json{{"data", {{"created", 1}}}}));
        server().answer("/api/notes", FakeReply::ok(Json::array()));
        server().answer("/api/attendance", FakeReply::ok(Json::array()));
    }

    // The server belongs to the session fixture, so countTo and posts read the requests recorded
    // there.
    FakeServer &server() { return s.fixture.server; }

    // Both screens take these two properties. moduleKey selects the notes or attendance mode,
    // which shows up in the differing titles.
    QVariantMap properties(const QString &key)
    {
        return {{QStringLiteral("session"), QVariant::fromValue(&s.session)}, {QStringLiteral("moduleKey"), key}};
    }

    // Opens the page as the first one and waits until nothing loads.
    bool open(const QString &key)
    {
        if (!harness.createScreen(QStringLiteral("ClassBatchEntryScreen"), properties(key)))
            return false;
        return settled();
    }

    // The state object is looked up again on each call, because a page pushed later over the
    // record list has its own. The call returns false if the object is missing, still loading
    // after 15 s, or no frame is drawn within 10 s.
    bool settled()
    {
        state = harness.find<ClassBatchEntryScreenState>(QStringLiteral("batchEntryState"));
        // The first page of the run compiles the screen and reads a class of 250 pupils in three
        // requests: under the sanitizers, beside other views on the same display, that takes time.
        return state && QTest::qWaitFor([this] { return !state->loading(); }, 15000) && harness.waitForFrame(10000);
    }

    // Looks items up by object name through the harness.
    QQuickItem *item(const QString &name) const { return harness.find(name); }

    // A second click on the same spot within the double-click interval would be a double click,
    // which a button does not take as a click.
    bool clickAgain(QQuickItem *target)
    {
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        return harness.click(target);
    }

    // Returns the requests the fake server recorded for the path; the tests read front() as the
    // first save and back() as the latest.
    QList<RecordedRequest> posts(const char *path) const { return s.fixture.server.requestsTo(QLatin1String(path)); }

    // A signed-in session holding ROLE_ADMIN.
    SessionFixture s{SessionFixture::State::SignedIn, {QStringLiteral("ROLE_ADMIN")}};
    QmlHarness harness{QSize(1100, 900)};
    // Stays null until settled() first finds the page's state object.
    ClassBatchEntryScreenState *state = nullptr;
};

// Returns "<missing>" instead of dereferencing null, so a failed comparison names the absent combo
// rather than crashing.
QString comboText(QQuickItem *combo)
{
    return combo ? combo->property("currentText").toString() : QStringLiteral("<missing>");
}

} // namespace

class ClassBatchEntryScreenTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this after each test function; the harness then checks that no QML warnings
    // were collected during the run.
    void cleanup();

    void opensOnTheOnlyTeachingWithEveryPage_data();
    void opensOnTheOnlyTeachingWithEveryPage();
    void choosingTeachings();
    void teachingChosenDuringALoadShowsThatClass_data();
    void teachingChosenDuringALoadShowsThatClass();
    void gradeSaveRefusals_data();
    void gradeSaveRefusals();
    void rollCallSendsEveryPupilOnThePickedDay();
    void failedSaveKeepsTheBatch();
    void closingHandsTheListItsResult_data();
    void closingHandsTheListItsResult();
};

void ClassBatchEntryScreenTest::cleanup()
{
    QmlHarness::verifyNoWarnings();
}

void ClassBatchEntryScreenTest::opensOnTheOnlyTeachingWithEveryPage_data()
{
    QTest::addColumn<int>("teachings");
    QTest::addColumn<int>("pupils");
    QTest::addColumn<QStringList>("pages"); // the pupil requests, in order

    // Pages are 100 pupils of class 11. 250 pupils take three requests, an empty class takes one,
    // and two teachings take none because nothing is chosen until the user picks.
    const QString base = QStringLiteral("/api/students?page=%1&itemsPerPage=100&class_id=11");
    QTest::newRow("one teaching, 250 pupils") << 1 << 250 << QStringList{base.arg(1), base.arg(2), base.arg(3)};
    QTest::newRow("one teaching, empty class") << 1 << 0 << QStringList{base.arg(1)};
    QTest::newRow("two teachings wait for a choice") << 2 << 250 << QStringList{};
}

void ClassBatchEntryScreenTest::opensOnTheOnlyTeachingWithEveryPage()
{
    QFETCH(int, teachings);
    QFETCH(int, pupils);
    QFETCH(QStringList, pages);
    // The first teaching is always 6e A Maths; the second one is added only for the two-teaching
    // row.
    Json list = Json::array({teaching(11, "6e A", 2, "Maths")});
    if (teachings == 2)
        list.push_back(teaching(12, "5e B", 1, "Français"));
    BatchFixture f(list, pupils);
    QVERIFY(f.open(QStringLiteral("attendance")));
    // Waits for the expected request count first, since settled() alone could return before the
    // pupil pages start. With an expected count of zero the comparison passes at once.
    QTRY_COMPARE(f.server().countTo("/api/students"), static_cast<int>(pages.size()));
    QVERIFY(f.settled());

    QStringList asked;
    for (const RecordedRequest &request : f.server().requestsTo("/api/students"))
        asked.append(request.target);
    QCOMPARE(asked, pages);
    QCOMPARE(f.item("batchEntryTitle")->property("text").toString(), QStringLiteral("Appel de classe"));
    // A teaching is picked automatically only when it is the only one.
    const bool chosen = teachings == 1;
    QCOMPARE(f.state->hasTeaching(), chosen);
    QCOMPARE(f.item("batchNoTeaching")->isVisible(), !chosen);
    QCOMPARE(f.item("batchSaveButton")->isEnabled(), chosen);
    // Without a chosen teaching the row model stays empty; with one, it holds every pupil across
    // all pages, 250 in the first row.
    QCOMPARE(f.state->rows()->count(), chosen ? pupils : 0);
    // What the box shows: the only teaching, or the choice's placeholder while none is chosen
    // (never the first teaching that the box would pick by itself).
    QCOMPARE(f.item("teachingChoice")->findChild<QQuickItem *>("choiceBox")->property("displayText").toString(),
             chosen ? QStringLiteral("6e A — Maths") : QStringLiteral("Classe et matière"));
    if (chosen && pupils > 0) {
        QCOMPARE(comboText(f.item("teachingChoice")->findChild<QQuickItem *>("choiceBox")),
                 QStringLiteral("6e A — Maths"));
        // The server's order, all pages appended; pupils without a first name by their last name.
        const QList<batchentry::EntryRow> rows = f.state->rows()->entries();
        // With 250 pupils the last row is student 749, which proves that pages 2 and 3 were
        // appended in order.
        QCOMPARE(rows.front().studentId, qint64(500));
        QCOMPARE(rows.back().studentId, qint64(500 + pupils - 1));
        QCOMPARE(f.item("pupilName0")->property("text").toString(), QStringLiteral("Awa Eleve0"));
        QCOMPARE(f.item("pupilName1")->property("text").toString(), QStringLiteral("Eleve1"));
        // A freshly loaded roll-call row starts as Présent.
        QCOMPARE(comboText(f.item("stateChoice1")), QStringLiteral("Présent"));
    }
}

void ClassBatchEntryScreenTest::choosingTeachings()
{
    // Removing the nested class leaves the group class with no class id, which is what makes index
    // 1 unchoosable.
    Json withoutClass = teaching(13, "4e C", 2, "Maths");
    withoutClass["group_class"].erase("class");
    BatchFixture f(Json::array({teaching(11, "6e A", 2, "Maths"), withoutClass}));
    QVERIFY(f.open(QStringLiteral("notes")));
    QCOMPARE(f.item("batchEntryTitle")->property("text").toString(), QStringLiteral("Saisie groupée des notes"));
    QCOMPARE(comboText(f.item("evaluationTypeChoice")->findChild<QQuickItem *>("choiceBox")), QStringLiteral("Devoir"));
    QCOMPARE(comboText(f.item("academicPeriodChoice")->findChild<QQuickItem *>("choiceBox")),
             QStringLiteral("Trimestre 1"));

    // A teaching that names no class cannot be chosen.
    f.state->chooseTeaching(1);
    // A fixed wait, because the check is that nothing happens; a polling compare would pass
    // immediately.
    QTest::qWait(100);
    QVERIFY(!f.state->hasTeaching());
    QCOMPARE(f.server().countTo("/api/students"), 0);

    // Index 0 is 6e A, served with the fixture's default of three pupils.
    f.state->chooseTeaching(0);
    QTRY_COMPARE(f.state->rows()->count(), 3);
    QVERIFY(f.settled());
    QVERIFY(f.harness.typeText(f.item("scoreField0"), QStringLiteral("14")));
    QCOMPARE(f.state->rows()->entries().front().score, QStringLiteral("14"));

    // Picking it again reads the class afresh and forgets what was typed.
    f.state->chooseTeaching(0);
    // The class fits on one page, so a second read brings the total number of pupil requests to
    // exactly 2.
    QTRY_COMPARE(f.server().countTo("/api/students"), 2);
    QVERIFY(f.settled());
    QCOMPARE(f.state->rows()->entries().front().score, QString());
    // Polled, because the field redraws only after the model has been reset.
    QTRY_COMPARE(f.item("scoreField0")->property("text").toString(), QString());
}

void ClassBatchEntryScreenTest::teachingChosenDuringALoadShowsThatClass_data()
{
    QTest::addColumn<bool>("olderFails");
    QTest::newRow("the older class answers last") << false;
    QTest::newRow("the older class fails last") << true;
}

void ClassBatchEntryScreenTest::teachingChosenDuringALoadShowsThatClass()
{
    QFETCH(bool, olderFails);
    BatchFixture f(Json::array({teaching(11, "6e A", 2, "Maths"), teaching(12, "5e B", 1, "Français")}));
    QVERIFY(f.open(QStringLiteral("notes")));

    // 6e A's single pupil is still on its way when the user picks 5e B (the route's three).
    FakeReply slow = olderFails
                         ? FakeReply::json(500, Json{{"error", {{"code", "boom"}, {"message", "Classe illisible."}}}})
                         : FakeReply::ok(Json::array({Json{{"id", 900}, {"last_name", "Ancien"}}}));
    // Only the next pupil request, for 6e A, is delayed or failed. The following request for 5e B
    // is answered at once by the fixture's route.
    slow.delayMs = 800;
    f.server().answerNext(QStringLiteral("/api/students"), slow);
    // Chosen without waiting for settled(), so the second choice arrives while the first load is
    // still pending.
    f.state->chooseTeaching(0);
    QTRY_COMPARE(f.server().countTo("/api/students"), 1);
    f.state->chooseTeaching(1);
    QTRY_COMPARE(f.server().countTo("/api/students"), 2);
    QVERIFY(f.settled()); // the overtaken load still out keeps no spinner up
    QCOMPARE(f.state->teachingIndex(), 1);
    QCOMPARE(f.state->rows()->count(), 3);

    // This waits past the 800 ms delay so the stale reply has landed. It must neither replace the
    // rows (student 900 would appear first) nor put the 500's message in a snack bar.
    QTest::qWait(1000);
    QCOMPARE(f.state->rows()->count(), 3);
    QCOMPARE(f.state->rows()->entries().front().studentId, qint64(500));
    QVERIFY(f.harness.snackBars().current().isEmpty());
}

void ClassBatchEntryScreenTest::gradeSaveRefusals_data()
{
    QTest::addColumn<QStringList>("scores"); // typed into the first fields
    QTest::addColumn<bool>("evaluationTypes");
    QTest::addColumn<QString>("message");

    // "12,5" uses a comma and is refused as a grade. The blank row types nothing at all, so every
    // score stays empty.
    QTest::newRow("comma as decimal separator") << QStringList{"15", "12,5"} << true << batchentry::kInvalidGradeText;
    QTest::newRow("every grade blank") << QStringList{} << true << batchentry::kInvalidGradeText;
    QTest::newRow("no evaluation type to choose") << QStringList{"15"} << false << batchentry::kConfigurationText;
}

void ClassBatchEntryScreenTest::gradeSaveRefusals()
{
    QFETCH(QStringList, scores);
    QFETCH(bool, evaluationTypes);
    QFETCH(QString, message);
    BatchFixture f(Json::array({teaching(11, "6e A", 2, "Maths")}), 3, evaluationTypes);
    QVERIFY(f.open(QStringLiteral("notes")));
    QTRY_COMPARE(f.state->rows()->count(), 3);
    QVERIFY(f.settled());
    // Only the first fields get text; the remaining pupils keep blank scores.
    for (qsizetype i = 0; i < scores.size(); ++i)
        QVERIFY(f.harness.typeText(f.item(QStringLiteral("scoreField%1").arg(i)), scores[i]));

    QVERIFY(f.harness.click(f.item("batchSaveButton")));
    QTRY_COMPARE(f.harness.snackBars().current(), message);
    // The short wait gives any request time to arrive. None may be sent: the refusal happens
    // before anything reaches the server, and the button is left usable.
    QTest::qWait(100);
    QCOMPARE(f.posts("/api/notes/bulk").size(), 0);
    QVERIFY(f.item("batchSaveButton")->isEnabled());
}

void ClassBatchEntryScreenTest::rollCallSendsEveryPupilOnThePickedDay()
{
    BatchFixture f(Json::array({teaching(11, "6e A", 2, "Maths")}));
    QVERIFY(f.open(QStringLiteral("attendance")));
    QTRY_COMPARE(f.state->rows()->count(), 3);
    QVERIFY(f.settled());

    // Marks every row absent, then sets row 1 to state index 2.
    QVERIFY(f.harness.click(f.item("allAbsentButton")));
    f.state->rows()->setStateIndex(1, 2); // what the pupil's choice does when "Retard" is picked
    QTRY_COMPARE(comboText(f.item("stateChoice0")), QStringLiteral("Absent"));
    QCOMPARE(comboText(f.item("stateChoice1")), QStringLiteral("Retard"));

    // A cancelled picker changes nothing; a picked day replaces the date, whatever the hour.
    const QString today = batchentry::dateText(QDate::currentDate());
    QCOMPARE(f.item("batchDateText")->property("text").toString(), QStringLiteral("Date : ") + today);
    QVERIFY(f.harness.click(f.item("batchDateButton")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 1);
    f.harness.dialogs().dismiss();
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.state->dateText(), today);
    // The same button was clicked moments earlier, so clickAgain waits out the double-click
    // interval.
    QVERIFY(f.clickAgain(f.item("batchDateButton")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 1);
    // Closing the picker at midnight still yields that calendar day in the label and the body.
    f.harness.dialogs().close(QDateTime(QDate(2024, 2, 29), QTime(0, 0)));
    QTRY_COMPARE(f.item("batchDateText")->property("text").toString(), QStringLiteral("Date : 2024-02-29"));

    QVERIFY(f.clickAgain(f.item("batchSaveButton"))); // once the picker's overlay has faded
    QTRY_COMPARE(f.posts("/api/attendance/bulk").size(), 1);
    const Json body = f.posts("/api/attendance/bulk").front().json();
    // The body shows group_class_id 111 (class 11 + 100) and subject 2. Its records follow row
    // order with the states in lower case: absent, retard, absent.
    QCOMPARE(json::dump(body), QByteArray(R"({"group_class_id":111,"subject_id":2,"date":"2024-02-29","records":[)"
                                          R"({"student_id":500,"state":"absent"},{"student_id":501,"state":"retard"},)"
                                          R"({"student_id":502,"state":"absent"}]})"));
}

void ClassBatchEntryScreenTest::failedSaveKeepsTheBatch()
{
    BatchFixture f(Json::array({teaching(11, "6e A", 2, "Maths")}));
    // Replaces the bulk notes reply with a 422 whose message the page is expected to show in a
    // snack bar.
    f.server().answer("/api/notes/bulk",
                      FakeReply::json(422, Json{{"error", {{"code", "invalid"}, {"message", "Évaluation close."}}}}));
    QVERIFY(f.open(QStringLiteral("notes")));
    QTRY_COMPARE(f.state->rows()->count(), 3);
    QVERIFY(f.settled());
    QVERIFY(f.harness.typeText(f.item("scoreField0"), QStringLiteral("12.5")));
    QVERIFY(f.harness.typeText(f.item("scoreField2"), QStringLiteral("15")));

    QVERIFY(f.harness.click(f.item("batchSaveButton")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Évaluation close."));
    QTRY_VERIFY(!f.state->saving());
    QVERIFY(f.item("batchSaveButton")->isEnabled());
    QVERIFY(f.item("classBatchEntryScreen"));
    QCOMPARE(f.item("scoreField0")->property("text").toString(), QStringLiteral("12.5"));
    QCOMPARE(f.item("scoreField2")->property("text").toString(), QStringLiteral("15"));
    // Pupil 501 was left blank and is omitted, and the typed "12.5" is sent as the number 12.5.
    const Json grades = f.posts("/api/notes/bulk").front().json().at("grades");
    QCOMPARE(json::dump(grades), QByteArray(R"([{"student_id":500,"score":12.5},{"student_id":502,"score":15}])"));

    // The same batch goes again once the server takes it.
    f.server().answer("/api/notes/bulk", FakeReply::json(201, Json{{"data", {{"created", 2}}}}));
    f.harness.snackBars().dismiss(); // the snack bar lies over the bottom of the page
    QVERIFY(f.clickAgain(f.item("batchSaveButton")));
    QTRY_COMPARE(f.posts("/api/notes/bulk").size(), 2);
    // The retried request carries exactly the grades of the refused one, because the rows kept
    // their scores.
    QCOMPARE(f.posts("/api/notes/bulk").back().json().at("grades"), grades);
}

void ClassBatchEntryScreenTest::closingHandsTheListItsResult_data()
{
    QTest::addColumn<QString>("action"); // "online", "offline" or "back"
    QTest::addColumn<QString>("snack");  // what the record list says afterwards

    // Each row ends back on the list; only the two saves leave a snack bar there, and "back"
    // leaves none.
    QTest::newRow("server takes it") << "online" << QStringLiteral("Enregistrement effectué.");
    QTest::newRow("kept in the outbox") << "offline"
                                        << QStringLiteral("Enregistrement conservé hors ligne et placé en attente.");
    QTest::newRow("back action") << "back" << QString();
}

void ClassBatchEntryScreenTest::closingHandsTheListItsResult()
{
    QFETCH(QString, action);
    QFETCH(QString, snack);
    BatchFixture f(Json::array({teaching(11, "6e A", 2, "Maths")}));
    // Here the page is not opened on its own; it is pushed over the notes record list, so closing
    // it can be observed as a drop back to depth 1.
    QVERIFY(f.harness.createScreen(QStringLiteral("ModuleListScreen"), f.properties(QStringLiteral("notes"))));
    auto *list = f.harness.find<QObject>(QStringLiteral("moduleListState"));
    QVERIFY(list);
    QTRY_VERIFY(!list->property("loading").toBool());
    // Creating a record from the notes list is what opens the batch entry page.
    QVERIFY(QMetaObject::invokeMethod(list, "createRecord"));
    QTRY_VERIFY(f.item("classBatchEntryScreen"));
    QVERIFY(f.settled());
    QTRY_COMPARE(f.state->rows()->count(), 3);
    QVERIFY(f.harness.waitForFrame());
    QCOMPARE(f.harness.navigation().depth(), 2);
    // The navigator must finish its transition, and the double-click interval must pass after
    // earlier clicks, before the page reliably takes a click.
    QTRY_VERIFY(!f.harness.navigator()->property("busy").toBool());
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);

    if (action == QLatin1String("back")) {
        QVERIFY(f.harness.click(f.item("batchEntryBack")));
    } else {
        QVERIFY(f.harness.typeText(f.item("scoreField1"), QStringLiteral("15")));
        // The server goes offline only after the score is typed. The save is then kept in the
        // outbox and no bulk request is recorded.
        if (action == QLatin1String("offline"))
            f.server().goOffline();
        QVERIFY(f.harness.click(f.item("batchSaveButton")));
    }
    // Every action, including a save, closes the page and returns to the list.
    QTRY_COMPARE(f.harness.navigation().depth(), 1);
    if (!snack.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(f.harness.snackBars().current(), snack, 8000);
    // After a short pause the snack bar still holds the same text; for "back" it must still be
    // empty.
    QTest::qWait(100);
    QCOMPARE(f.harness.snackBars().current(), snack);
    // Exactly one bulk request is made when online; the offline and back rows must send none.
    if (action == QLatin1String("online"))
        QCOMPARE(f.posts("/api/notes/bulk").size(), 1);
    if (action != QLatin1String("online"))
        QCOMPARE(f.posts("/api/notes/bulk").size(), 0);
}

QTEST_MAIN(ClassBatchEntryScreenTest)
#include "test_class_batch_entry_screen.moc"
