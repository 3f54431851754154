// The orientation screen as a real view over a loopback server: what each role sees, the cards'
// lines, a failed load, and the record sheet from "Dossier" and from a card's edit button.
#include "screens/orientation_screen/orientation_form_state.h"
#include "screens/orientation_screen/orientation_screen_state.h"
#include "services/detached_task.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <algorithm>
#include <QtCore/QUrlQuery>
#include <QtTest/QtTest>

namespace {

// The list GET and the save POST share this path, so counting requests to it counts both loads and
// saves.
const QString kRecords = QStringLiteral("/api/orientation-records");
const QString kStudents = QStringLiteral("/api/students");

// Each record covers a card rule. The first has every field. The second has a whitespace-only
// recommendation and no choices or decision. The third has no student, and its card is expected to
// be titled "Élève".
const Json kThreeRecords = Json::parse(R"([
    {"id": 1, "student": {"id": 2, "name": "Awa Kone"}, "academic_year": "2025-2026",
     "student_project": "Médecine", "choices": "Série D", "recommendation": "Renforcer la chimie",
     "decision": "Admise en 2nde C"},
    {"id": 2, "student": {"id": 3, "name": "Moussa Diop"}, "academic_year": "2024-2025",
     "student_project": "Génie civil", "recommendation": "   "},
    {"id": 3, "academic_year": "2025-2026", "choices": "Série A"}])");

// The year list is not in label order: id 2 comes first, and a new record is expected to start on
// it, "2025-2026".
const Json kYears = Json::parse(R"({"academic_years": [{"id": 2, "label": "2025-2026"},
                                                        {"id": 1, "label": "2024-2025"}]})");

// `count` pupils served page by page as the server would.
void servePupils(FakeServer &server, int count)
{
    // Answers every pupils GET from its page and itemsPerPage query values. For count 250 and
    // itemsPerPage 100, page 2 yields ids 101 to 200 and page 3 yields 201 to 250, with
    // total_pages (250 + 99) / 100 = 3.
    server.route("GET", kStudents, [count](const RecordedRequest &request) {
        const QUrlQuery query(QUrl(request.target).query());
        const int page = query.queryItemValue(QStringLiteral("page")).toInt();
        const int perPage = query.queryItemValue(QStringLiteral("itemsPerPage")).toInt();
        Json data = Json::array();
        // The upper bound clamps the last page to count, and a page past the end leaves the array
        // empty because the loop never runs.
        for (int id = (page - 1) * perPage + 1; id <= std::min(count, page * perPage); ++id)
            data.push_back(Json{{"id", id},
                                {"matricule", "M-" + std::to_string(id)},
                                {"last_name", "Eleve" + std::to_string(id)},
                                {"first_name", "Awa"},
                                {"class", {{"id", 3}, {"name", "CM2"}}}});
        // At least one page is reported even for count 0, where the ceiling division alone would
        // give 0.
        const int pages = std::max(1, (count + perPage - 1) / perPage);
        return FakeReply::json(
            200, Json{{"data", data},
                      {"meta", {{"pagination", {{"page", page}, {"total_pages", pages}, {"total_items", count}}}}}});
    });
}

// The visible items of that name under `root`, top to bottom (delegates are not QObject children).
QList<QQuickItem *> itemsUnder(QQuickItem *root, const QString &name)
{
    // Matches are collected at every depth, recursing into each child whether or not that child
    // matched or is visible.
    QList<QQuickItem *> found;
    for (QQuickItem *child : root->childItems()) {
        if (child->objectName() == name && child->isVisible())
            found.append(child);
        found.append(itemsUnder(child, name));
    }
    // Sorting by position mapped into root orders items top to bottom even across different
    // parents. Each recursive level sorts its own result, and the outer call sorts the merged list
    // again.
    std::sort(found.begin(), found.end(), [root](QQuickItem *a, QQuickItem *b) {
        return a->mapToItem(root, QPointF()).y() < b->mapToItem(root, QPointF()).y();
    });
    return found;
}

// Signs a session in with the given roles and routes the four endpoints the screen uses. It keeps
// the view and its state object for tests to drive. The defaults give an administrator, the three
// records, three pupils and the two labelled years.
struct ScreenFixture {
    explicit ScreenFixture(QStringList roles = {QStringLiteral("ROLE_ADMIN")}, Json records = kThreeRecords,
                           int pupils = 3, Json reference = kYears)
        : s(SessionFixture::State::SignedIn, std::move(roles)), harness(QSize(1100, 900))
    {
        serveRecords(std::move(records));
        server().routeJson("GET", QStringLiteral("/api/reference-data"), 200, Json{{"data", reference}});
        // Every POST succeeds with 201 unless a test routes POST again, as
        // refusedSaveKeepsTheSheetOpen does before opening.
        server().routeJson("POST", kRecords, 201, Json{{"data", {{"id", 9}}}});
        servePupils(server(), pupils);
    }

    FakeServer &server() { return s.fixture.server; }
    void serveRecords(Json records) { server().routeJson("GET", kRecords, 200, Json{{"data", std::move(records)}}); }

    bool open()
    {
        screen = harness.createScreen(QStringLiteral("OrientationScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<OrientationScreenState>(QStringLiteral("orientationState"));
        // Fails if the screen or its state object is not found, or if loading does not end within
        // test::kWaitMs.
        return screen && state && waitIdle();
    }
    bool waitIdle()
    {
        // Both a finished load and a drawn frame are required, so visibility checks made
        // afterwards see the updated view.
        return QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) && harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    bool shown(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // A missing item reads as an empty string, so tests can compare against the expected text
    // without a null check.
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    QList<QQuickItem *> cards() const
    {
        QList<QQuickItem *> found;
        for (QObject *card : harness.findAll(QStringLiteral("orientationCard")))
            found.append(qobject_cast<QQuickItem *>(card));
        // Sorting by each card's own y orders them top to bottom while they share one parent.
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) { return a->y() < b->y(); });
        return found;
    }
    // The title and the lines of every card, top to bottom, as "title | line | line".
    QStringList cardTexts() const
    {
        QStringList texts;
        for (QQuickItem *card : cards()) {
            QStringList parts;
            // Titles are appended before lines, so each string starts with the card's title, and a
            // card with no visible line is just its title.
            for (QQuickItem *title : itemsUnder(card, QStringLiteral("orientationCardTitle")))
                parts.append(title->property("text").toString());
            for (QQuickItem *line : itemsUnder(card, QStringLiteral("orientationCardLine")))
                parts.append(line->property("text").toString());
            texts.append(parts.join(QStringLiteral(" | ")));
        }
        return texts;
    }
    int visibleEditButtons() const
    {
        int visible = 0;
        // Only visible buttons count, so a role that hides the edit buttons gives 0 even if the
        // delegates still exist.
        for (QObject *button : harness.findAll(QStringLiteral("orientationEditButton")))
            visible += qobject_cast<QQuickItem *>(button)->isVisible() ? 1 : 0;
        return visible;
    }
    QQuickItem *editButtonOf(int card) const
    {
        // card indexes the top-to-bottom order from cards(), so 1 is the second card; at() needs
        // an index in range.
        const QList<QQuickItem *> buttons = itemsUnder(cards().at(card), QStringLiteral("orientationEditButton"));
        return buttons.isEmpty() ? nullptr : buttons.first();
    }
    // The shown suggestion row of that text.
    QQuickItem *suggestion(const QString &text) const
    {
        for (QObject *object : harness.findAll(QStringLiteral("lookupRow"))) {
            auto *row = qobject_cast<QQuickItem *>(object);
            auto *label = row ? row->findChild<QQuickItem *>(QStringLiteral("lookupRowText")) : nullptr;
            // A row matches only when it is visible and its lookupRowText label equals text
            // exactly; the first match is returned.
            if (label && row->isVisible() && label->property("text").toString() == text)
                return row;
        }
        return nullptr;
    }
    QQuickItem *input(const char *field) const
    {
        QQuickItem *found = item(field);
        // The field item exposes its inner text item through its input property, and the text
        // checks read that inner item.
        return found ? found->property("input").value<QQuickItem *>() : nullptr;
    }
    QString inputText(const char *field) const
    {
        QQuickItem *found = input(field);
        return found ? found->property("text").toString() : QString();
    }
    bool openSheet(QQuickItem *button)
    {
        // Waits until the form exists and one frame is drawn, so the values filled in when the
        // sheet opens can be read right away.
        return harness.click(button) &&
               QTest::qWaitFor([this] { return item("orientationForm") != nullptr; }, test::kWaitMs) &&
               harness.waitForFrame();
    }
    OrientationFormState *formState() const
    {
        return harness.find<OrientationFormState>(QStringLiteral("orientationFormState"));
    }
    QList<RecordedRequest> posts() const
    {
        QList<RecordedRequest> found;
        // The same path also receives the list GETs, so only POSTs are kept.
        for (const RecordedRequest &request : s.fixture.server.requestsTo(kRecords)) {
            if (request.method == "POST")
                found.append(request);
        }
        return found;
    }

    SessionFixture s;
    QmlHarness harness;
    QQuickItem *screen = nullptr;
    OrientationScreenState *state = nullptr;
};

} // namespace

class OrientationScreenTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void pageByRole_data();
    void pageByRole();
    void cardsShowOnlyLinesWithText();
    void emptyListAndFailedLoad();
    void newRecordStartsOnFirstYearWithoutPupil();
    void editKeepsPupilAndYearAndReloads();
    void pickedPupilIsSentAndButtonShowsSaving();
    void refusedSaveKeepsTheSheetOpen();
    void yearsWithoutLabelLeaveNothingToSave();
    void lookupOffersTheFirst200Pupils();
};

void OrientationScreenTest::cleanup()
{
    // Runs after every test function, including each pageByRole row, so a warning collected by the
    // harness fails that test.
    QmlHarness::verifyNoWarnings();
}

void OrientationScreenTest::pageByRole_data()
{
    // Each row gives a role, the screen title it should see, and whether it may add and edit
    // records.
    QTest::addColumn<QString>("role");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("manages");
    QTest::newRow("administrator") << "ROLE_ADMIN"
                                   << "Orientation scolaire" << true;
    QTest::newRow("parent") << "ROLE_PARENT"
                            << "Mon orientation" << false;
    QTest::newRow("pupil") << "ROLE_ELEVE"
                           << "Mon orientation" << false;
}

void OrientationScreenTest::pageByRole()
{
    QFETCH(QString, role);
    QFETCH(QString, title);
    QFETCH(bool, manages);
    ScreenFixture f({role});
    QVERIFY(f.open());
    QCOMPARE(f.text("orientationTitle"), title);
    // Cards are delegates created after the load, hence the retrying compare.
    QTRY_COMPARE(f.cards().size(), 3);
    QCOMPARE(f.shown("orientationAddButton"), manages);
    // Managers get one edit button per card, three here. Other roles get none.
    QCOMPARE(f.visibleEditButtons(), manages ? 3 : 0);
    QCOMPARE(f.shown("orientationIntro"), !manages);
    if (!manages)
        QCOMPARE(f.text("orientationIntro"),
                 QStringLiteral("Consultez les projets, choix, recommandations et décisions communiqués par "
                                "l’établissement."));
    QVERIFY(!f.shown("orientationEmpty"));
    QVERIFY(!f.shown("orientationSpinner"));
}

void OrientationScreenTest::cardsShowOnlyLinesWithText()
{
    ScreenFixture f({QStringLiteral("ROLE_PARENT")});
    QVERIFY(f.open());
    QTRY_COMPARE(f.cards().size(), 3);
    // The second record's whitespace-only recommendation produces no line, and neither do its
    // missing fields. The third record, with no student, falls back to "Élève".
    QCOMPARE(f.cardTexts(),
             (QStringList{"Awa Kone · 2025-2026 | Projet : Médecine | Vœux : Série D | Recommandation : Renforcer la "
                          "chimie | Décision : Admise en 2nde C",
                          "Moussa Diop · 2024-2025 | Projet : Génie civil", "Élève · 2025-2026 | Vœux : Série A"}));
}

void OrientationScreenTest::emptyListAndFailedLoad()
{
    ScreenFixture f({QStringLiteral("ROLE_PARENT")}, Json::array());
    // Holding the records path keeps the first load pending, so the spinner can be checked before
    // any answer arrives.
    f.server().hold(kRecords);
    // The screen is created by hand rather than through open(), which would wait for the held load
    // to end.
    QVERIFY(f.harness.createScreen(QStringLiteral("OrientationScreen"),
                                   {{QStringLiteral("session"), QVariant::fromValue(&f.s.session)}}));
    f.state = f.harness.find<OrientationScreenState>(QStringLiteral("orientationState"));
    QVERIFY(f.harness.waitForFrame());
    // Nothing listed yet: the spinner alone.
    QVERIFY(f.shown("orientationSpinner"));
    QVERIFY(!f.shown("orientationIntro"));
    QVERIFY(!f.shown("orientationEmpty"));
    f.server().release(kRecords);
    QVERIFY(f.waitIdle());
    QVERIFY(!f.shown("orientationSpinner"));
    QVERIFY(f.shown("orientationEmpty"));
    QCOMPARE(f.text("orientationEmpty"), QStringLiteral("Aucun dossier d’orientation disponible."));

    // The scenarios are cleared, and the three records are routed again for the next reload.
    f.server().clearScenarios();
    f.serveRecords(kThreeRecords);
    // reload() gives a task that startDetached runs without waiting. waitIdle then waits on the
    // loading flag.
    quillmar::startDetached(f.state->reload());
    QVERIFY(f.waitIdle());
    QTRY_COMPARE(f.cards().size(), 3);
    // Only the next records request fails. The message from its body is what the error label must
    // show.
    f.server().answerNext(
        kRecords, FakeReply::json(500, Json{{"error", {{"code", "api_error"}, {"message", "Serveur indisponible."}}}}));
    quillmar::startDetached(f.state->reload());
    QVERIFY(f.waitIdle());
    QVERIFY(f.shown("orientationError"));
    QCOMPARE(f.text("orientationError"), QStringLiteral("Serveur indisponible."));
    QCOMPARE(f.cards().size(), 3);
    // The failed reload keeps the three cards from the previous load. The error sits above the
    // first card in scene coordinates.
    QVERIFY(f.item("orientationError")->mapToScene({0, 0}).y() < f.cards().first()->mapToScene({0, 0}).y());
}

void OrientationScreenTest::newRecordStartsOnFirstYearWithoutPupil()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openSheet(f.item("orientationAddButton")));
    QCOMPARE(f.text("orientationFormTitle"), QStringLiteral("Dossier d’orientation"));
    QCOMPARE(f.item("orientationStudentField")->property("label").toString(), QStringLiteral("Élève"));
    QCOMPARE(f.item("orientationStudentField")->property("hint").toString(),
             QStringLiteral("Saisissez un nom pour rechercher"));
    QCOMPARE(f.item("orientationYearField")->property("hint").toString(),
             QStringLiteral("Sélectionnez une année scolaire"));
    QCOMPARE(f.inputText("orientationStudentField"), QString());
    // With kYears, the first year is "2025-2026", so the year field is expected to be filled
    // already while the pupil field starts empty.
    QCOMPARE(f.inputText("orientationYearField"), QStringLiteral("2025-2026"));
    QCOMPARE(f.inputText("orientationProject"), QString());

    // Saving with no pupil must send nothing. The fixed wait gives a stray request time to be
    // recorded. The sheet stays open, the button stays enabled and no snack bar message appears.
    QVERIFY(f.harness.click(f.item("orientationSaveButton")));
    QTest::qWait(150);
    QCOMPARE(f.posts().size(), 0);
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    QVERIFY(f.item("orientationSaveButton")->isEnabled());
    QVERIFY(f.harness.snackBars().current().isEmpty());
}

void OrientationScreenTest::editKeepsPupilAndYearAndReloads()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.cards().size(), 3);
    // The second card is record 2 with student id 3, so the pupil field shows the label
    // servePupils builds for id 3.
    QVERIFY(f.openSheet(f.editButtonOf(1)));
    QCOMPARE(f.inputText("orientationStudentField"), QStringLiteral("Eleve3 Awa (CM2) · M-3"));
    QCOMPARE(f.inputText("orientationYearField"), QStringLiteral("2024-2025"));
    QCOMPARE(f.inputText("orientationProject"), QStringLiteral("Génie civil"));
    QCOMPARE(f.inputText("orientationRecommendation"), QStringLiteral("   "));
    QCOMPARE(f.inputText("orientationChoices"), QString());

    // The typed decision has spaces at both ends, to show what the save does with them.
    QVERIFY(f.harness.typeText(f.item("orientationDecision"), QStringLiteral(" Admis en 2nde S ")));
    const int loads = f.server().countTo(kRecords);
    QVERIFY(f.harness.click(f.item("orientationSaveButton")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.posts().size(), 1);
    const Json body = f.posts().first().json();
    // The body shows trimming. The whitespace-only recommendation becomes "". The absent choices
    // is sent as "". The decision loses its surrounding spaces.
    QCOMPARE(body, Json::parse(R"({"student_id": 3, "academic_year": "2024-2025", "student_project": "Génie civil",
                                   "choices": "", "recommendation": "", "decision": "Admis en 2nde S"})"));
    // loads was read before the click, so the two extra requests are the POST and the reload GET.
    QTRY_COMPARE(f.server().countTo(kRecords), loads + 2); // the POST and the reload
    QVERIFY(f.waitIdle());
}

void OrientationScreenTest::pickedPupilIsSentAndButtonShowsSaving()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openSheet(f.item("orientationAddButton")));
    QVERIFY(f.harness.typeText(f.item("orientationStudentField"), QStringLiteral("eleve2")));
    const QString label = QStringLiteral("Eleve2 Awa (CM2) · M-2");
    // Typing "eleve2" should bring up pupil 2's suggestion, labelled as "last first (class) ·
    // matricule" from servePupils' data.
    QTRY_VERIFY(f.suggestion(label));
    QVERIFY(f.harness.click(f.suggestion(label)));
    QTRY_COMPARE(f.formState()->studentIdValue().toLongLong(), 2);
    QCOMPARE(f.inputText("orientationStudentField"), label);

    // The hold keeps the POST unanswered, so the saving label and the disabled button can be seen.
    // Releasing it lets the save end and the sheet close.
    f.server().hold(kRecords);
    QVERIFY(f.harness.click(f.item("orientationSaveButton")));
    QTRY_COMPARE(f.text("orientationSaveButton"), QStringLiteral("Enregistrement…"));
    QVERIFY(!f.item("orientationSaveButton")->isEnabled());
    f.server().release(kRecords);
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.posts().size(), 1);
    // The POST carries the picked id and the default first year.
    QCOMPARE(f.posts().first().json().at("student_id"), Json(2));
    QCOMPARE(f.posts().first().json().at("academic_year"), Json("2025-2026"));
    QVERIFY(f.waitIdle());
}

void OrientationScreenTest::refusedSaveKeepsTheSheetOpen()
{
    ScreenFixture f;
    // Routed before open(), so POSTs in this test get 422 instead of the fixture's 201.
    f.server().route("POST", kRecords, [](const RecordedRequest &) {
        return FakeReply::json(422, Json{{"error",
                                          {{"code", "validation_failed"}, {"message", "Année scolaire inconnue."}}}});
    });
    QVERIFY(f.open());
    QTRY_COMPARE(f.cards().size(), 3);
    QVERIFY(f.openSheet(f.editButtonOf(0)));
    // The text is added after the existing "Série D", which the later check expects to find
    // unchanged.
    QVERIFY(f.harness.typeText(f.item("orientationChoices"), QStringLiteral(" ou C")));
    const int loads = f.server().countTo(kRecords);
    QVERIFY(f.harness.click(f.item("orientationSaveButton")));
    // The server's message reaches the snack bar. The button returns to "Enregistrer", and the
    // sheet stays open with the edit kept.
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Année scolaire inconnue."));
    QTRY_VERIFY(f.item("orientationSaveButton")->isEnabled());
    QCOMPARE(f.text("orientationSaveButton"), QStringLiteral("Enregistrer"));
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    QCOMPARE(f.inputText("orientationChoices"), QStringLiteral("Série D ou C"));
    // Only the POST follows loads, so no list reload follows a refusal.
    QCOMPARE(f.server().countTo(kRecords), loads + 1); // no reload after a refusal
}

void OrientationScreenTest::yearsWithoutLabelLeaveNothingToSave()
{
    ScreenFixture f({QStringLiteral("ROLE_ADMIN")}, kThreeRecords, 3,
                    Json::parse(R"({"academic_years": [{"id": 1}, {"id": 2, "name": "2025-2026"}]})"));
    QVERIFY(f.open());
    QVERIFY(f.openSheet(f.item("orientationAddButton")));
    QCOMPARE(f.inputText("orientationYearField"), QString());
    // For such data the year field is expected to offer nothing and show nothing.
    QCOMPARE(f.item("orientationYearField")->property("options").toList().size(), 0);
    // A pupil is set straight through the form state, so the missing year is the only thing that
    // can block the save.
    f.formState()->selectStudent(QVariantMap{{QStringLiteral("id"), 1}});
    QVERIFY(f.harness.click(f.item("orientationSaveButton")));
    QTest::qWait(150);
    QCOMPARE(f.posts().size(), 0);
    QCOMPARE(f.harness.dialogs().openCount(), 1);
}

void OrientationScreenTest::lookupOffersTheFirst200Pupils()
{
    // 250 pupils is more than the lookup is expected to offer.
    ScreenFixture f({QStringLiteral("ROLE_ADMIN")}, kThreeRecords, 250);
    QVERIFY(f.open());
    QVERIFY(f.openSheet(f.item("orientationAddButton")));
    const QVariantList options = f.item("orientationStudentField")->property("options").toList();
    QCOMPARE(options.size(), 200);
    QCOMPARE(options.last().toMap().value(QStringLiteral("label")).toString(),
             QStringLiteral("Eleve200 Awa (CM2) · M-200"));
    // The last option is pupil 200, and only one pupils request was made, so the lookup stops at
    // 200 and fetches no later page.
    QCOMPARE(f.server().countTo(kStudents), 1);
}

QTEST_MAIN(OrientationScreenTest)
#include "test_orientation_screen.moc"
