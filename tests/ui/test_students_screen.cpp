// The pupils screen as a real view over a loopback server: who sees what, the layouts, paging,
// search and class filter, registration online and offline, the new-pupil sheet and the journal.
#include "screens/common/screen_components.h"
#include "screens/students_screen/students_rules.h"
#include "screens/students_screen/students_screen_state.h"
#include "services/account_api.h"
#include "services/api_client.h"
#include "services/detached_task.h"
#include "services/local_database.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "support/wait_for.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QScopeGuard>
#include <QtCore/QSemaphore>
#include <QtCore/QUrlQuery>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Two classes, ids 3 and 4. The filter label shows the student_count values given here, for
// example "6e A (58)", whatever number of pupils is actually served.
const Json kClasses = Json::parse(R"([{"id": 3, "name": "CM2", "student_count": 2},
                                      {"id": 4, "name": "6e A", "student_count": 58}])");

// `count` pupils: the last one without a class, the first two in CM2, the others in 6e A.
Json pupils(int count)
{
    Json list = Json::array();
    for (int i = 1; i <= count; ++i) {
        Json pupil{{"id", i},
                   {"matricule", "M-" + std::to_string(i)},
                   {"last_name", "Eleve" + std::to_string(i)},
                   {"first_name", "Awa"}};
        // The last pupil is tested first, so with count 1 or 2 that pupil is classless rather than
        // in CM2. With count 3, pupils 1 and 2 are in CM2, pupil 3 has no class, and no pupil is
        // in 6e A.
        if (i == count)
            pupil["class"] = nullptr;
        else if (i <= 2)
            pupil["class"] = {{"id", 3}, {"name", "CM2"}};
        else
            pupil["class"] = {{"id", 4}, {"name", "6e A"}};
        list.push_back(pupil);
    }
    return list;
}

// Serves `all` as the server would: filtered by "class_id", paged by "page" and "itemsPerPage".
void servePupils(FakeServer &server, Json all)
{
    // Every GET of the pupil list is answered from `all` at request time: the class filter is
    // applied first, then the page slice, so the pagination totals describe the filtered set.
    server.route("GET", QStringLiteral("/api/students"), [all](const RecordedRequest &request) {
        const QUrlQuery query(QUrl(request.target).query());
        const int page = query.queryItemValue(QStringLiteral("page")).toInt();
        const int perPage = query.queryItemValue(QStringLiteral("itemsPerPage")).toInt();
        const QString classId = query.queryItemValue(QStringLiteral("class_id"));
        Json shown = Json::array();
        for (const Json &pupil : all) {
            const Json ownClass = pupil.value("class", Json());
            // class_id is compared as an integer with the pupil's class id. Classless pupils
            // appear only when no class_id is sent.
            if (classId.isEmpty() || (ownClass.is_object() && ownClass.value("id", 0) == classId.toLongLong()))
                shown.push_back(pupil);
        }
        const int total = static_cast<int>(shown.size());
        Json data = Json::array();
        // The slice for page p is [(p-1)·perPage, min(total, p·perPage)). With 60 pupils and 25
        // per page, page 2 is indices 25–49 and page 3 is indices 50–59, which is 10 rows.
        for (int i = (page - 1) * perPage; i < std::min(total, page * perPage); ++i)
            data.push_back(shown[static_cast<std::size_t>(i)]);
        // Ceiling division with a floor of one page: 60 items give 3 pages, and 0 items still give
        // 1.
        const int pages = std::max(1, (total + perPage - 1) / perPage);
        return FakeReply::json(
            200, Json{{"data", data},
                      {"meta", {{"pagination", {{"page", page}, {"total_pages", pages}, {"total_items", total}}}}}});
    });
}

const QString kStudents = QStringLiteral("/api/students");

// A signed-in session of the given roles over a server with two classes and `count` pupils, and
// the screen in a window of the given width.
struct ScreenFixture {
    // Each route is registered before open(), so the screen's first loads of classes,
    // registrations and pupils find their answers. A registration POST answers 201 with id 70.
    explicit ScreenFixture(QStringList roles = {QStringLiteral("ROLE_ADMIN")}, int width = 1100, int count = 3,
                           Json classes = kClasses)
        : s(SessionFixture::State::SignedIn, std::move(roles)), harness(QSize(width, 900))
    {
        server().answer("/api/classes", FakeReply::ok(classes));
        server().routeJson("POST", QStringLiteral("/api/registrations"), 201, Json{{"data", {{"id", 70}}}});
        server().routeJson("GET", QStringLiteral("/api/registrations"), 200, Json{{"data", Json::array()}});
        servePupils(server(), pupils(count));
    }

    FakeServer &server() { return s.fixture.server; }

    bool open()
    {
        // The session is passed in as a property when the screen is created. The state object is
        // found by its object name.
        screen = harness.createScreen(QStringLiteral("StudentsScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<StudentsScreenState>(QStringLiteral("studentsState"));
        // Short-circuits, so no wait starts when the screen or its state is missing. It returns
        // true only after the first load ends and a frame is rendered.
        return screen && state && QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) &&
               harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    bool shown(const char *name) const
    {
        // A missing item counts as not shown rather than failing.
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // Counts every object with that name, hidden or not. visibleCount counts only visible ones.
    int count(const char *name) const { return static_cast<int>(harness.findAll(QLatin1String(name)).size()); }
    // The texts of every item of that name, sorted: delegates are not found in row order.
    QStringList texts(const char *name) const
    {
        QStringList found;
        for (QObject *item : harness.findAll(QLatin1String(name)))
            found.append(item->property("text").toString());
        found.sort();
        return found;
    }
    int visibleCount(const char *name) const
    {
        int visible = 0;
        for (QObject *found : harness.findAll(QLatin1String(name))) {
            // Only QQuickItems that are visible are counted, so hidden delegates or rows do not
            // add to the total.
            if (auto *visual = qobject_cast<QQuickItem *>(found); visual && visual->isVisible())
                ++visible;
        }
        return visible;
    }
    // Returns an empty string when the item is missing, so a comparison fails with a readable
    // value instead of crashing.
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    // The query of the last pupils request.
    QUrlQuery lastStudentsQuery() const
    {
        const QList<RecordedRequest> requests = s.fixture.server.requestsTo(kStudents);
        // Covers requests of any method on the pupil path; it is empty if no request was made.
        return requests.isEmpty() ? QUrlQuery() : QUrlQuery(QUrl(requests.last().target).query());
    }
    // The pager sits below the pupils and the search above them: scroll to one end before a click.
    bool scroll(const char *method)
    {
        QQuickItem *list = item("studentsList");
        // Calls the list's positioning method by name, such as positionViewAtEnd. It fails if the
        // list or the method is missing, then waits for the new frame.
        return list && QMetaObject::invokeMethod(list, method) && harness.waitForFrame();
    }
    bool clickPager(const char *button) { return scroll("positionViewAtEnd") && harness.click(item(button)); }
    // The registration button of the table row that shows `fullName`.
    QQuickItem *registerButtonOf(const QString &fullName) const
    {
        // Rows are matched by their fullName property. The button is searched only inside the
        // matching row.
        for (QObject *row : harness.findAll(QStringLiteral("studentTableRow"))) {
            if (row->property("fullName").toString() == fullName)
                return row->findChild<QQuickItem *>(QStringLiteral("studentRegisterButton"));
        }
        return nullptr;
    }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) && harness.waitForFrame();
    }

    SessionFixture s;
    QmlHarness harness;
    QQuickItem *screen = nullptr;
    StudentsScreenState *state = nullptr;
};

} // namespace

class StudentsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void restrictedViewLoadsNothing();
    void layoutByWidthAndRole_data();
    void layoutByWidthAndRole();
    void pagerWalksThePages();
    void everyLoadReadsTheSearchFieldAsItStands();
    void classChosenDuringLoadShowsThatClass_data();
    void classChosenDuringLoadShowsThatClass();
    void failedLoadShowsMessageAbovePupils();
    void failedLoadForAnotherFilterShowsNoneOfTheOldRows_data();
    void failedLoadForAnotherFilterShowsNoneOfTheOldRows();
    void registration_data();
    void registration();
    void queuedRegistrationStaysToldQueuedWhenAReadEndsAfterIt();
    void registrationWithoutAnyClassCannotBeSaved();
    void addWithoutClassAsksAgainAndOpensNothing();
    void formChecksFieldsBeforeSending();
    void formCreatesPupilThenReloadsAndRefreshes();
    void refusedCreationKeepsTheSheetOpen();
    void journalButtonOpensTheSheetByName();
};

void StudentsScreenTest::cleanup()
{
    QmlHarness::verifyNoWarnings();
}

void StudentsScreenTest::restrictedViewLoadsNothing()
{
    // This role gets the restricted view. The 100 ms wait lets any late request arrive, so the
    // zero counts below are meaningful.
    ScreenFixture f({QStringLiteral("ROLE_INFIRMIER")});
    QVERIFY(f.open());
    QTest::qWait(100);
    QVERIFY(f.shown("restrictedStudentsView"));
    QCOMPARE(f.text("restrictedStudentsTitle"), QStringLiteral("Données personnelles protégées"));
    QCOMPARE(f.text("restrictedStudentsText"),
             QStringLiteral("Les données affichées sont limitées au périmètre autorisé pour ce compte."));
    QVERIFY(!f.item("studentsList"));
    QCOMPARE(f.server().countTo(kStudents), 0);
    QCOMPARE(f.server().countTo(QStringLiteral("/api/classes")), 0);
}

void StudentsScreenTest::layoutByWidthAndRole_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("table");
    QTest::addColumn<bool>("writer");
    // 900 px is the smallest width with the table; 899 switches to cards. The accountant role gets
    // no add, journal or register buttons, and the table shows a dash in each action cell.
    QTest::newRow("admin at 900: table") << 900 << "ROLE_ADMIN" << true << true;
    QTest::newRow("admin at 899: cards") << 899 << "ROLE_ADMIN" << false << true;
    QTest::newRow("accountant at 900: table with dashes") << 900 << "ROLE_COMPTABLE" << true << false;
    QTest::newRow("accountant at 600: bare cards") << 600 << "ROLE_COMPTABLE" << false << false;
}

void StudentsScreenTest::layoutByWidthAndRole()
{
    QFETCH(int, width);
    QFETCH(QString, role);
    QFETCH(bool, table);
    QFETCH(bool, writer);
    ScreenFixture f({role}, width);
    QVERIFY(f.open());
    // Polled, because delegates can be created after the first frame.
    QTRY_COMPARE(f.count(table ? "studentTableRow" : "studentCard"), 3);
    QCOMPARE(f.count(table ? "studentCard" : "studentTableRow"), 0);
    QCOMPARE(f.text("studentsCount"), QStringLiteral("3 élève(s)"));
    QCOMPARE(f.shown("studentsAddButton"), writer);
    QCOMPARE(f.shown("studentsJournalButton"), writer);
    QCOMPARE(f.visibleCount("studentRegisterButton"), writer ? 3 : 0);
    QVERIFY(!f.shown("studentsPager")); // three pupils fit on one page
    if (table) {
        QCOMPARE(f.count("studentActionDash"), writer ? 0 : 3);
        QCOMPARE(f.texts("studentRowName"), (QStringList{"Eleve1 Awa", "Eleve2 Awa", "Eleve3 Awa"}));
        // Sorted texts: pupils 1 and 2 are in CM2 and pupil 3 has no class, shown as "Sans
        // classe".
        QCOMPARE(f.texts("studentRowClass"), (QStringList{"CM2", "CM2", "Sans classe"}));
    } else {
        QCOMPARE(f.texts("studentCardName"), (QStringList{"Eleve1 Awa", "Eleve2 Awa", "Eleve3 Awa"}));
        // The initials come from the last and first names, so Eleve and Awa give "EA".
        QCOMPARE(f.texts("studentCardInitials"), (QStringList{"EA", "EA", "EA"}));
        QCOMPARE(f.texts("studentCardDetails"), (QStringList{"M-1 · CM2", "M-2 · CM2", "M-3 · Sans classe"}));
    }
}

void StudentsScreenTest::pagerWalksThePages()
{
    // 60 pupils at 25 per page give 3 pages, with 10 pupils on the last page.
    ScreenFixture f({QStringLiteral("ROLE_ADMIN")}, 1100, 60);
    QVERIFY(f.open());
    QCOMPARE(f.lastStudentsQuery().queryItemValue(QStringLiteral("itemsPerPage")), QStringLiteral("25"));
    QTRY_VERIFY(f.shown("studentsPager"));
    QCOMPARE(f.text("studentsPagerText"), QStringLiteral("1 / 3"));
    QVERIFY(!f.item("studentsPreviousPage")->isEnabled());
    QVERIFY(f.item("studentsNextPage")->isEnabled());

    // clickPager scrolls to the end first, because the pager sits below the list.
    QVERIFY(f.clickPager("studentsNextPage"));
    QTRY_COMPARE(f.text("studentsPagerText"), QStringLiteral("2 / 3"));
    QCOMPARE(f.lastStudentsQuery().queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
    QVERIFY(f.item("studentsPreviousPage")->isEnabled());
    QVERIFY(f.item("studentsNextPage")->isEnabled());

    QVERIFY(f.clickPager("studentsNextPage"));
    QTRY_COMPARE(f.text("studentsPagerText"), QStringLiteral("3 / 3"));
    QVERIFY(!f.item("studentsNextPage")->isEnabled());
    QTRY_COMPARE(f.count("studentTableRow"), 10);
    QCOMPARE(f.text("studentsCount"), QStringLiteral("60 élève(s)"));

    QVERIFY(f.clickPager("studentsPreviousPage"));
    QTRY_COMPARE(f.text("studentsPagerText"), QStringLiteral("2 / 3"));
}

void StudentsScreenTest::everyLoadReadsTheSearchFieldAsItStands()
{
    // Searching is tested on two pages of pupils, so a page change and the return to page 1 can
    // both be observed.
    ScreenFixture f({QStringLiteral("ROLE_ADMIN")}, 1100, 60);
    QVERIFY(f.open());
    QVERIFY(!f.lastStudentsQuery().hasQueryItem(QStringLiteral("q")));

    // Typed but not submitted: the next page change uses it.
    QVERIFY(f.harness.typeText(f.item("studentsSearch"), QStringLiteral("Eleve")));
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.clickPager("studentsNextPage"));
    QVERIFY(f.waitIdle());
    QCOMPARE(f.lastStudentsQuery().queryItemValue(QStringLiteral("q")), QStringLiteral("Eleve"));
    QCOMPARE(f.lastStudentsQuery().queryItemValue(QStringLiteral("page")), QStringLiteral("2"));

    // Submitting goes back to page 1; blanks only ask for everything.
    f.item("studentsSearch")->setProperty("text", QStringLiteral("   "));
    // The request count before the submit lets the check confirm that exactly one new load was
    // made.
    const int before = f.server().countTo(kStudents);
    QVERIFY(f.scroll("positionViewAtBeginning"));
    QVERIFY(f.harness.click(f.item("studentsSearchButton")));
    QTRY_COMPARE(f.server().countTo(kStudents), before + 1);
    QVERIFY(f.waitIdle());
    QVERIFY(!f.lastStudentsQuery().hasQueryItem(QStringLiteral("q")));
    QCOMPARE(f.lastStudentsQuery().queryItemValue(QStringLiteral("page")), QStringLiteral("1"));

    QVERIFY(f.harness.typeText(f.item("studentsSearch"), QStringLiteral("M-4")));
    // Return in the field submits like the search button.
    f.harness.pressKey(Qt::Key_Return);
    QTRY_COMPARE(f.server().countTo(kStudents), before + 2);
    QCOMPARE(f.lastStudentsQuery().queryItemValue(QStringLiteral("q")), QStringLiteral("M-4"));
    QVERIFY(f.waitIdle()); // the client must not go while the answer is still being cached
}

void StudentsScreenTest::classChosenDuringLoadShowsThatClass_data()
{
    QTest::addColumn<bool>("olderAnswerLast");
    QTest::newRow("the first class's answer lands first") << false;
    QTest::newRow("the first class's answer lands last") << true;
}

void StudentsScreenTest::classChosenDuringLoadShowsThatClass()
{
    QFETCH(bool, olderAnswerLast);
    // Pupils 1-2 in CM2, 3-5 in 6e A, 6 without a class.
    ScreenFixture f({QStringLiteral("ROLE_ADMIN")}, 1100, 6);
    QVERIFY(f.open());
    QTRY_COMPARE(f.count("studentTableRow"), 6);
    const int before = f.server().countTo(kStudents);

    // CM2's pupils are still on their way when the user picks 6e A.
    if (olderAnswerLast)
        f.server().delay(kStudents, 1500);
    else
        f.server().hold(kStudents);
    // Index 1 is CM2; the next choice, index 2, is 6e A, sent as class_id 4.
    f.state->chooseClass(1);
    QTRY_COMPARE(f.server().countTo(kStudents), before + 1);
    // Still loading confirms the CM2 answer has not arrived yet.
    QVERIFY(f.state->loading());
    if (olderAnswerLast)
        f.server().delay(kStudents, 0);
    f.state->chooseClass(2);
    QTRY_COMPARE(f.server().countTo(kStudents), before + 2);
    QCOMPARE(f.lastStudentsQuery().queryItemValue(QStringLiteral("class_id")), QStringLiteral("4"));
    if (!olderAnswerLast)
        f.server().release(kStudents);

    // Both answers are in once the stale one has landed too; only the newest is shown.
    QTRY_VERIFY_WITH_TIMEOUT(!f.state->loading(), 5000);
    if (olderAnswerLast)
        QTest::qWait(1700);
    QVERIFY(f.harness.waitForFrame());
    QCOMPARE(f.item("studentsClassFilter")->property("currentText").toString(), QStringLiteral("6e A (58)"));
    QStringList matricules;
    for (QObject *row : f.harness.findAll(QStringLiteral("studentTableRow")))
        matricules.append(row->property("matricule").toString());
    matricules.sort();
    // In 6e A are pupils 3 to 5; none of CM2's pupils 1–2 or the classless pupil 6 may show.
    QCOMPARE(matricules, (QStringList{QStringLiteral("M-3"), QStringLiteral("M-4"), QStringLiteral("M-5")}));
    QCOMPARE(f.text("studentsCount"), students::countText(3));
    QVERIFY(!f.shown("studentsError"));
}

void StudentsScreenTest::failedLoadShowsMessageAbovePupils()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.count("studentTableRow"), 3);
    // answerNext applies to the next pupil request only, so the second reload gets the normal
    // paged answer.
    f.server().answerNext(kStudents,
                          FakeReply::json(500, Json{{"error",
                                                     {{"code", "api_error"}, {"message", "Serveur indisponible."}}}}));
    // startDetached runs the reload coroutine without awaiting it; waitIdle then waits until
    // loading ends.
    quillmar::startDetached(f.state->reload(1));
    QVERIFY(f.waitIdle());
    QVERIFY(f.shown("studentsError"));
    QCOMPARE(f.text("studentsError"), QStringLiteral("Serveur indisponible."));
    // The failed reload is for the same filter, so the previous three rows stay under the error
    // message.
    QCOMPARE(f.count("studentTableRow"), 3);

    // A successful reload of the same filter clears the error.
    quillmar::startDetached(f.state->reload(1));
    QVERIFY(f.waitIdle());
    QVERIFY(!f.shown("studentsError"));
}

void StudentsScreenTest::failedLoadForAnotherFilterShowsNoneOfTheOldRows_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("another class") << "class";
    QTest::newRow("another search") << "search";
}

void StudentsScreenTest::failedLoadForAnotherFilterShowsNoneOfTheOldRows()
{
    QFETCH(QString, change);
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.count("studentTableRow"), 3);
    f.server().answerNext(kStudents,
                          FakeReply::json(500, Json{{"error",
                                                     {{"code", "api_error"}, {"message", "Serveur indisponible."}}}}));
    // The failure hits a load for a different filter, either a class choice or a new search. In
    // the search case, the reload is started explicitly after setting the text.
    if (change == QLatin1String("class")) {
        f.state->chooseClass(1); // CM2
    } else {
        f.state->setSearchText(QStringLiteral("Eleve9"));
        quillmar::startDetached(f.state->reload(1));
    }
    QVERIFY(f.waitIdle());
    QCOMPARE(f.text("studentsError"), QStringLiteral("Serveur indisponible."));
    // After the failure, no row may stay visible: the count drops to 0 and the empty state shows
    // instead of the previous filter's pupils.
    QTRY_COMPARE(f.visibleCount("studentTableRow"), 0);
    QVERIFY(f.shown("studentsEmpty"));
    QCOMPARE(f.text("studentsCount"), QStringLiteral("0 élève(s)"));

    // The next load of that filter shows its own pupils (this server ignores the search).
    quillmar::startDetached(f.state->reload(1));
    QVERIFY(f.waitIdle());
    QVERIFY(!f.shown("studentsError"));
    // CM2 holds pupils 1 and 2. The search reload gets all three pupils because the served list
    // ignores q.
    QTRY_COMPARE(f.visibleCount("studentTableRow"), change == QLatin1String("class") ? 2 : 3);
}

void StudentsScreenTest::registration_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("offline");
    QTest::addColumn<QString>("snack");
    QTest::newRow("online registration") << "inscription" << false << "Inscription enregistrée.";
    QTest::newRow("offline re-registration")
        << "reinscription" << true << "Réinscription enregistrée hors ligne : synchronisation en attente.";
}

void StudentsScreenTest::registration()
{
    QFETCH(QString, type);
    QFETCH(bool, offline);
    QFETCH(QString, snack);
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.visibleCount("studentRegisterButton"), 3);
    QVERIFY(f.harness.click(f.registerButtonOf(QStringLiteral("Eleve1 Awa"))));
    QTRY_VERIFY(f.item("studentRegistrationDialog"));
    QObject *dialog = f.item("studentRegistrationDialog");
    QCOMPARE(f.text("registrationDialogTitle"), QStringLiteral("Inscrire Eleve1 Awa"));
    // The dialog preselects the pupil's own class (id 3) and the type "inscription". The test then
    // overrides both before saving.
    QCOMPARE(dialog->property("classId").toLongLong(), 3); // the pupil's own class
    QCOMPARE(dialog->property("type").toString(), QStringLiteral("inscription"));
    dialog->setProperty("classId", 4);
    dialog->setProperty("type", type);
    // Going offline before the save sends the registration to the outbox, and the snack bar
    // announces it as pending.
    if (offline)
        f.server().goOffline();
    // The count before the save checks that exactly one page-1 reload follows a registration made
    // online.
    const int loads = f.server().countTo(kStudents);
    QVERIFY(f.harness.click(f.item("registrationSaveButton")));
    QTRY_COMPARE(f.harness.snackBars().current(), snack);
    QVERIFY(f.waitIdle());
    // Page 1 again, from the cache when the server is away.
    QTRY_COMPARE(f.count("studentTableRow"), 3);
    if (!offline) {
        QCOMPARE(f.server().countTo(kStudents), loads + 1);
        // The body also carries display names taken from the pupil row and the chosen class, 6e A
        // for id 4.
        const Json body = f.server().requestsTo(QStringLiteral("/api/registrations")).first().json();
        QCOMPARE(body.at("student_id"), Json(1));
        QCOMPARE(body.at("class_id"), Json(4));
        QCOMPARE(body.at("type"), Json(json::toStd(type)));
        QCOMPARE(body.at("client_display_student"), Json("Eleve1 Awa"));
        QCOMPARE(body.at("client_display_class"), Json("6e A"));
    } else {
        QCOMPARE(f.s.session.api().lastResponseOffline(), true);
    }
}

// The registration goes to the outbox; while its local row is still being written, a read on
// another path is answered by the server, which tells the client it is online again. The pupil's
// registration is still the one waiting in the outbox, and the message must say so.
void StudentsScreenTest::queuedRegistrationStaysToldQueuedWhenAReadEndsAfterIt()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.visibleCount("studentRegisterButton"), 3);
    ApiClient &api = f.s.session.api();
    const QString readPath = QStringLiteral("/api/dashboard");
    // The registration POST is closed without an answer, which the test expects to set
    // lastResponseOffline and queue the registration.
    f.server().closeWithoutAnswer(QStringLiteral("/api/registrations"));
    // The dashboard read is held, so its answer, which brings the client back online, can be
    // released at a chosen moment.
    f.server().hold(readPath);
    const int reads = f.server().countTo(readPath);
    // The task is left pending; the check below confirms that its request has already reached the
    // server.
    QCoro::Task<DashboardData> read = api.account().dashboard();
    QTRY_COMPARE(f.server().countTo(readPath), reads + 1);

    // Once the registration is in the outbox, the database worker is held: the registration's row
    // in the local list, and so the end of the call, waits behind it.
    const auto gate = std::make_shared<QSemaphore>();
    std::optional<QCoro::Task<>> busyWorker;
    // On any exit, including a failed check, the gate is released so the database worker is not
    // left blocked.
    const auto freeWorker = qScopeGuard([gate] { gate->release(); });
    QTimer safety; // a fault fails the checks below instead of hanging the worker
    safety.setSingleShot(true);
    QObject::connect(&safety, &QTimer::timeout, [gate] { gate->release(); });
    safety.start(10000);
    // On the first switch to offline, a transaction is queued that blocks on the gate. Database
    // work that comes after it, including the registration's local row, waits behind it. The
    // has-value test keeps this to one transaction.
    const QMetaObject::Connection watch = QObject::connect(&api, &ApiClient::lastResponseOfflineChanged, [&] {
        if (api.lastResponseOffline() && !busyWorker)
            busyWorker.emplace(
                f.s.fixture.store->database().transaction([gate](LocalDatabaseExecutor &) { gate->acquire(); }));
    });
    // The lambda captures locals by reference, so it is disconnected when the test leaves.
    const auto unwatch = qScopeGuard([watch] { QObject::disconnect(watch); });

    QVERIFY(f.harness.click(f.registerButtonOf(QStringLiteral("Eleve1 Awa"))));
    QTRY_VERIFY(f.item("registrationSaveButton"));
    QVERIFY(f.harness.click(f.item("registrationSaveButton")));
    QTRY_VERIFY(busyWorker.has_value());
    // The registration call cannot end while the worker is held, so no message is shown yet.
    QVERIFY(f.harness.snackBars().current().isEmpty());

    // Releasing the read lets the server answer, which clears the offline flag before the
    // registration finishes.
    f.server().release(readPath);
    QTRY_VERIFY(!api.lastResponseOffline());
    // The worker is freed only after the client is online again. The message must still say the
    // registration was queued offline.
    gate->release();
    QTRY_VERIFY(!f.harness.snackBars().current().isEmpty());
    QCOMPARE(f.harness.snackBars().current(),
             QStringLiteral("Inscription enregistrée hors ligne : synchronisation en attente."));
    // The worker task and the read are awaited, so no coroutine outlives the fixture. The outbox
    // must hold just the one registration.
    test::waitFor(std::move(*busyWorker));
    test::waitFor(std::move(read));
    QCOMPARE(test::waitFor(f.s.fixture.store->readOutbox()).size(), 1);
    QVERIFY(f.waitIdle());
}

void StudentsScreenTest::registrationWithoutAnyClassCannotBeSaved()
{
    // With no classes at all, the registration dialog opens for the single pupil, but its save
    // button stays disabled.
    ScreenFixture f({QStringLiteral("ROLE_SURVEILLANT")}, 1100, 1, Json::array());
    QVERIFY(f.open());
    QTRY_COMPARE(f.visibleCount("studentRegisterButton"), 1);
    QVERIFY(f.harness.click(f.item("studentRegisterButton")));
    QTRY_VERIFY(f.item("registrationSaveButton"));
    QVERIFY(!f.item("registrationSaveButton")->isEnabled());
    QVERIFY(f.harness.click(f.item("registrationCancelButton")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // The 100 ms wait lets any late request or snack bar show before confirming there were none.
    QTest::qWait(100);
    QCOMPARE(f.server().countTo(QStringLiteral("/api/registrations")), 0);
    QVERIFY(f.harness.snackBars().current().isEmpty());
}

void StudentsScreenTest::addWithoutClassAsksAgainAndOpensNothing()
{
    ScreenFixture f({QStringLiteral("ROLE_ADMIN")}, 1100, 3, Json::array());
    QVERIFY(f.open());
    // Opening the screen fetched classes once. Pressing add with no classes fetches them again
    // and, still finding none, opens no sheet.
    QCOMPARE(f.server().countTo(QStringLiteral("/api/classes")), 1);
    QVERIFY(f.harness.click(f.item("studentsAddButton")));
    QTRY_COMPARE(f.server().countTo(QStringLiteral("/api/classes")), 2);
    QVERIFY(f.waitIdle());
    QTest::qWait(100);
    QCOMPARE(f.harness.dialogs().openCount(), 0);
    QVERIFY(!f.item("studentForm"));
}

// Opens the new-pupil sheet from "Ajouter" and waits for its form.
static bool openForm(ScreenFixture &f)
{
    // Clicking add opens the sheet; the function waits for the form and then one frame.
    return f.harness.click(f.item("studentsAddButton")) &&
           QTest::qWaitFor([&f] { return f.item("studentForm") != nullptr; }, test::kWaitMs) &&
           f.harness.waitForFrame();
}

void StudentsScreenTest::formChecksFieldsBeforeSending()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(openForm(f));
    QCOMPARE(f.text("studentFormTitle"), QStringLiteral("Nouvel élève"));
    // The class choice lists both classes from kClasses.
    QCOMPARE(f.item("studentClassChoice")->findChild<QQuickItem *>("choiceBox")->property("count").toInt(), 2);
    // A matricule of only spaces must be flagged as required, while the typed last name and the
    // empty first name show no error.
    QVERIFY(f.harness.typeText(f.item("studentMatricule"), QStringLiteral("   ")));
    QVERIFY(f.harness.typeText(f.item("studentLastName"), QStringLiteral("Kone")));
    QVERIFY(f.harness.click(f.item("studentCreateButton")));
    QVERIFY(f.harness.waitForFrame());
    QCOMPARE(f.item("studentMatricule")->property("errorText").toString(), QStringLiteral("Champ obligatoire"));
    QCOMPARE(f.item("studentLastName")->property("errorText").toString(), QString());
    QCOMPARE(f.item("studentFirstName")->property("errorText").toString(), QString());
    QVERIFY(f.shown("studentClassError"));
    QCOMPARE(f.text("studentClassError"), QStringLiteral("Sélectionnez une classe"));
    QTest::qWait(100);
    // The last pupil request is still a GET, so the invalid form sent no POST and the sheet stays
    // open.
    QCOMPARE(f.server().requestsTo(kStudents).last().method, QByteArray("GET"));
    QCOMPARE(f.harness.dialogs().openCount(), 1);
}

void StudentsScreenTest::formCreatesPupilThenReloadsAndRefreshes()
{
    ScreenFixture f;
    f.server().route("POST", kStudents, [](const RecordedRequest &) {
        return FakeReply::json(201, Json{{"data", {{"id", 99}, {"matricule", "M-99"}, {"last_name", "Kone"}}}});
    });
    QVERIFY(f.open());
    QVERIFY(openForm(f));
    // The spaces around the matricule must be trimmed, leaving "M-99" in the body.
    QVERIFY(f.harness.typeText(f.item("studentMatricule"), QStringLiteral(" M-99 ")));
    QVERIFY(f.harness.typeText(f.item("studentLastName"), QStringLiteral("Kone")));
    QObject *formState = f.harness.find<QObject>(QStringLiteral("studentFormState"));
    // Class index 1 gives class_id 4 and gender index 1 gives "F", as the body checks show.
    formState->setProperty("classIndex", 1);
    formState->setProperty("genderIndex", 1);
    const int loads = f.server().countTo(kStudents);
    const int dashboards = f.server().countTo(QStringLiteral("/api/dashboard"));
    QVERIFY(f.harness.click(f.item("studentCreateButton")));
    // A successful creation closes the sheet, then the pupils are reloaded and the dashboard is
    // refreshed once.
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);

    QList<RecordedRequest> posts;
    for (const RecordedRequest &request : f.server().requestsTo(kStudents)) {
        if (request.method == "POST")
            posts.append(request);
    }
    QCOMPARE(posts.size(), 1);
    const Json body = posts.first().json();
    QCOMPARE(body.at("matricule"), Json("M-99"));
    QCOMPARE(body.at("last_name"), Json("Kone"));
    QCOMPARE(body.at("class_id"), Json(4));
    QCOMPARE(body.at("gender"), Json("F"));
    // No birth date was entered, so the key is either absent or null.
    QVERIFY(!body.contains("birth_date") || body.at("birth_date").is_null());
    QTRY_COMPARE(f.server().countTo(QStringLiteral("/api/dashboard")), dashboards + 1);
    QCOMPARE(f.server().countTo(kStudents), loads + 2); // the POST and page 1
    QTest::qWait(300);                                  // lets the dashboard answer land before the client goes
}

void StudentsScreenTest::refusedCreationKeepsTheSheetOpen()
{
    ScreenFixture f;
    // Every creation is refused with 409. The server's message must appear inside the sheet.
    f.server().route("POST", kStudents, [](const RecordedRequest &) {
        return FakeReply::json(
            409, Json{{"error", {{"code", "duplicate_matricule"}, {"message", "Ce matricule est déjà attribué."}}}});
    });
    QVERIFY(f.open());
    QVERIFY(openForm(f));
    QVERIFY(f.harness.typeText(f.item("studentMatricule"), QStringLiteral("M-1")));
    QVERIFY(f.harness.typeText(f.item("studentLastName"), QStringLiteral("Kone")));
    f.harness.find<QObject>(QStringLiteral("studentFormState"))->setProperty("classIndex", 0);
    QVERIFY(f.harness.click(f.item("studentCreateButton")));
    QTRY_VERIFY(f.shown("studentFormError"));
    QCOMPARE(f.text("studentFormError"), QStringLiteral("Ce matricule est déjà attribué."));
    // After the refusal, the create button is enabled again and its spinner hidden. The sheet
    // stays open with the typed matricule kept.
    QTRY_VERIFY(f.item("studentCreateButton")->isEnabled());
    QVERIFY(!f.shown("studentCreateSpinner"));
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    QCOMPARE(f.item("studentMatricule")->property("text").toString(), QStringLiteral("M-1"));
}

void StudentsScreenTest::journalButtonOpensTheSheetByName()
{
    ScreenFixture f;
    QVERIFY(f.open());
    const int loads = f.server().countTo(kStudents);
    // Whether the journal sheet component can be built decides which branch is checked.
    const bool sheetBuilt = screens::componentFor(f.harness.engine(), QStringLiteral("RegistrationJournalSheet"));
    QVERIFY(f.harness.click(f.item("studentsJournalButton")));
    QVERIFY(f.harness.waitForFrame());
    if (!sheetBuilt) {
        // The sheet is not in the module: the button opens nothing and the list stays as it is.
        QTest::qWait(100);
        QCOMPARE(f.harness.dialogs().openCount(), 0);
        QCOMPARE(f.server().countTo(kStudents), loads);
        return;
    }
    QTRY_COMPARE(f.harness.dialogs().openCount(), 1);
    // Dismissing the journal sheet triggers one reload of the pupil list.
    f.harness.dialogs().dismiss();
    QTRY_COMPARE(f.server().countTo(kStudents), loads + 1);
    QVERIFY(f.waitIdle());
}

QTEST_MAIN(StudentsScreenTest)
#include "test_students_screen.moc"
