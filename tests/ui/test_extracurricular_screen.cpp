// The extracurricular activities screen as a real view over a loopback server: who sees which
// action, the cards, a failed load, the creation dialog with its pickers, what it sends, and what
// a refused or incomplete creation leaves on screen.
#include "screens/extracurricular_activity_management_screen/extracurricular_activity_form_state.h"
#include "screens/extracurricular_activity_management_screen/extracurricular_activity_management_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "support/view_queries.h"
#include "support/wait_for.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

#include <ctime>
#include <memory>

namespace {

// Both the GET that lists activities and the POST that creates one go to this path.
const QString kPath = QStringLiteral("/api/extracurricular-activities");
// Fixed clock for the screen: the dialog proposes the next day at the same time, so 14/03/2026
// 09:05 gives the label "15/03/2026 à 09:05".
const QDateTime kNow(QDate(2026, 3, 14), QTime(9, 5, 0));

// The first activity fills every field; the second has no title, no capacity and an empty
// location, which the card tests use to check the fallback title and the shorter subtitle.
const Json kActivities = Json::parse(R"([
  {"id": 1, "title": "Chorale", "kind": "club", "starts_at": "2026-04-02T14:00:00", "location": "Salle 3",
   "capacity": 25, "parent_authorization": true},
  {"id": 2, "kind": "cultural_day", "starts_at": "2026-04-10T08:00:00Z", "location": ""}])");

// Builds the error body {"error": {"code": "api_error", "message": message}} with the given
// status; the screen and the dialog show the message as it stands.
FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// Signed-in session with the given roles, a harness and the server routes the screen needs, plus
// lookups by object name.
struct ScreenFixture {
    // With no argument the session is an admin's, the role that sees the create button.
    explicit ScreenFixture(QStringList roles = {QStringLiteral("ROLE_ADMIN")}, Json activities = kActivities)
        : s(SessionFixture::State::SignedIn, std::move(roles))
        , harness(QSize(1100, 1000))
        , list(std::make_shared<Json>(std::move(activities)))
    {
        // The reply is built from *list at request time, so a test can replace *f.list and reload
        // to get new cards; the lambda holds its own share of the list.
        server().route("GET", kPath, [list = list](const RecordedRequest &) { return FakeReply::ok(*list); });
        // By default every creation succeeds with 201 and id 9; answerNext replaces just the next
        // reply.
        server().route("POST", kPath, [](const RecordedRequest &) {
            return FakeReply::json(201, Json{{"data", {{"id", 9}}}});
        });
        // An empty authorization list, so a parent who opens that screen gets its empty state
        // rather than a failed request.
        server().answer(QStringLiteral("/api/activity-authorizations"), FakeReply::ok(Json::array()));
    }

    FakeServer &server() { return s.fixture.server; }

    // Returns false when the screen or its state object cannot be found, or when the first load
    // has not ended in time.
    bool open()
    {
        screen = harness.createScreen(QStringLiteral("ExtracurricularActivityManagementScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<ExtracurricularActivityManagementScreenState>(QStringLiteral("extracurricularState"));
        return screen && state && waitIdle();
    }
    bool waitIdle()
    {
        // Waits for the state's load to end, then for one drawn frame so visible items and texts
        // reflect the new data.
        return QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) && harness.waitForFrame();
    }
    bool openDialog()
    {
        // A dialog that closed fades out first: until it is gone it is found by name and catches
        // presses.
        return QTest::qWaitFor([this] { return item("extracurricularDialog") == nullptr; }, test::kWaitMs) &&
               harness.click(item("extracurricularCreate")) &&
               QTest::qWaitFor([this] { return item("extracurricularDialog") != nullptr; }, test::kWaitMs) &&
               harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    // An empty string when the item is missing, so a comparison fails instead of dereferencing
    // null.
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    QList<QQuickItem *> visible(const char *name) const { return test::visibleItems(harness, QLatin1String(name)); }
    QStringList texts(const char *name) const { return test::visibleTexts(harness, QLatin1String(name)); }
    // The JSON bodies the server recorded for the activities path, used to check what a creation
    // sent and how often.
    QList<Json> posts() const { return test::bodiesTo(s.fixture.server, kPath); }
    // Number of list loads; tests take it before an action and compare after, e.g. loads + 1 for
    // one reload after a creation.
    int loads() const { return test::countTo(s.fixture.server, kPath, "GET"); }
    // What the topmost dialog shows: the item its frame holds.
    QQuickItem *topDialog() const
    {
        // Returns nullptr when no dialog is open or its frame holds no item yet.
        auto *frame = qobject_cast<QQuickItem *>(harness.dialogs().topContent());
        return frame && !frame->childItems().isEmpty() ? frame->childItems().constFirst() : nullptr;
    }
    // An item of the topmost picker; a picker that is closing may still hold one of that name.
    QQuickItem *inPicker(const char *name) const
    {
        QQuickItem *top = topDialog();
        for (QObject *object : harness.findAll(QLatin1String(name))) {
            auto *visual = qobject_cast<QQuickItem *>(object);
            // Walks up from each candidate through its parents; the first whose chain reaches the
            // topmost dialog is returned, and none is when no dialog is open.
            for (QQuickItem *up = visual; top && up; up = up->parentItem()) {
                if (up == top)
                    return visual;
            }
        }
        return nullptr;
    }
    // Waits until the topmost picker holds `part` and has faded in.
    bool waitForPicker(const char *part)
    {
        return QTest::qWaitFor(
                   [this, part] {
            QQuickItem *found = inPicker(part);
            QQuickItem *frame = qobject_cast<QQuickItem *>(harness.dialogs().topContent());
            // The frame's parent reaching full opacity marks the end of the fade-in; a click
            // before that could miss or land on the picker that is closing.
            return found && frame && frame->parentItem() && frame->parentItem()->opacity() >= 1.0;
                   },
                   test::kWaitMs) &&
            harness.waitForFrame();
    }

    // Declared before the harness, so the harness and its screens are destroyed before the session
    // they were given.
    SessionFixture s;
    QmlHarness harness;
    // Shared with the GET route's lambda, which is how tests change what the next load returns.
    std::shared_ptr<Json> list;
    // Set by open(); both stay null until then.
    QQuickItem *screen = nullptr;
    ExtracurricularActivityManagementScreenState *state = nullptr;
};

} // namespace

class ExtracurricularScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void actionsFollowTheRoles_data();
    void actionsFollowTheRoles();
    void cardsEmptyAndFailedLoad();
    void parentOpensTheAuthorizations();
    void createSendsTheBodyAndReloads();
    void blankTitleAndRefusedCreationKeepTheDialog();
    void pickersChangeTheStartOnlyWhenBothConfirm();
    void secondPressWhileCreatingSendsNothing();
    void dialogClosedWhileCreatingStillReloads();
    void dialogShowsEveryTypeWholeAndKeepsItsWidth();
};

void ExtracurricularScreenTest::initTestCase()
{
    // A fixed local time zone, applied by tzset, so formatted dates and the sent starts_at do not
    // depend on the machine running the test.
    qputenv("TZ", "WAT-1");
    tzset();
    // Every proposed start in the dialog comes from this clock, hence the fixed labels checked
    // below.
    ExtracurricularActivityManagementScreenState::setClock([] { return kNow; });
}

void ExtracurricularScreenTest::cleanup()
{
    // Any QML warning raised during a test function fails it.
    QmlHarness::verifyNoWarnings();
}

void ExtracurricularScreenTest::actionsFollowTheRoles_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("authorizations");
    QTest::addColumn<bool>("create");
    // Parents see only the authorizations button, admins only the create button, a user with both
    // roles sees both, and a teacher neither.
    QTest::newRow("parent") << QStringList{"ROLE_PARENT"} << true << false;
    QTest::newRow("admin") << QStringList{"ROLE_ADMIN"} << false << true;
    QTest::newRow("both") << QStringList{"ROLE_ADMIN", "ROLE_PARENT"} << true << true;
    QTest::newRow("teacher") << QStringList{"ROLE_ENSEIGNANT"} << false << false;
}

void ExtracurricularScreenTest::actionsFollowTheRoles()
{
    QFETCH(QStringList, roles);
    QFETCH(bool, authorizations);
    QFETCH(bool, create);
    ScreenFixture f(roles);
    QVERIFY(f.open());
    QCOMPARE(f.text("extracurricularTitle"), QStringLiteral("Activités extrascolaires"));
    // Cards appear only once the load has been drawn, hence the retrying comparison.
    QTRY_COMPARE(f.texts("extracurricularCardTitle").size(), 2);
    QCOMPARE(f.shown("extracurricularAuthorizations"), authorizations);
    QCOMPARE(f.shown("extracurricularCreate"), create);
    // An icon and a drawn label: a screen reader still needs their names.
    QCOMPARE(test::accessibleName(f.item("extracurricularAuthorizations")), QStringLiteral("Autorisations parentales"));
    QCOMPARE(test::accessibleName(f.item("extracurricularCreate")), QStringLiteral("Créer"));
}

void ExtracurricularScreenTest::cardsEmptyAndFailedLoad()
{
    // An empty activity list: the screen must show its empty state, not an error or nothing.
    ScreenFixture f({QStringLiteral("ROLE_PARENT")}, Json::array());
    QVERIFY(f.open());
    QTRY_VERIFY(f.shown("extracurricularEmpty"));
    QCOMPARE(f.text("extracurricularEmpty"), QStringLiteral("Aucune activité programmée."));

    *f.list = kActivities;
    test::waitFor(f.state->reload());
    // The untitled second activity falls back to "Activité".
    QTRY_COMPARE(f.texts("extracurricularCardTitle"), (QStringList{"Chorale", "Activité"}));
    // Each subtitle is the kind label, then date · time · location, then the capacity; the second
    // has an empty location and no capacity, so only its date and time remain.
    QCOMPARE(f.texts("extracurricularCardSubtitle"), (QStringList{"Club\n02/04/2026 · 14:00 · Salle 3\nCapacité : 25",
                                                                  "Journée culturelle\n10/04/2026 · 08:00"}));
    // Only the first activity asks for parent authorization, so exactly one shield is visible.
    QCOMPARE(f.visible("extracurricularCardShield").size(), 1);
    QCOMPARE(test::accessibleName(f.visible("extracurricularCardShield").first()),
             QStringLiteral("Autorisation parentale requise"));
    QVERIFY(!f.shown("extracurricularEmpty"));

    // Only this one load fails with 503; the route above answers the loads after it.
    f.server().answerNext(kPath, failure(503, "Service indisponible."));
    test::waitFor(f.state->reload());
    QTRY_VERIFY(f.shown("extracurricularError"));
    QCOMPARE(f.text("extracurricularError"), QStringLiteral("Service indisponible."));
    // A failed reload keeps the cards already shown alongside the error.
    QCOMPARE(f.texts("extracurricularCardTitle").size(), 2);

    // This reload uses the normal route again, and its success clears the error.
    test::waitFor(f.state->reload());
    QTRY_VERIFY(!f.shown("extracurricularError"));
}

void ExtracurricularScreenTest::parentOpensTheAuthorizations()
{
    ScreenFixture f({QStringLiteral("ROLE_PARENT")});
    QVERIFY(f.open());
    QVERIFY(f.harness.click(f.item("extracurricularAuthorizations")));
    // The parent's button leads to the authorizations screen, whose list is the empty array served
    // by the fixture.
    QTRY_VERIFY(f.shown("activityAuthorizationsScreen"));
    QTRY_VERIFY(f.shown("activityAuthorizationsEmpty"));
}

void ExtracurricularScreenTest::createSendsTheBodyAndReloads()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog());
    // The proposed start: kNow one day later at the same time.
    QCOMPARE(f.text("extracurricularStartLabel"), QStringLiteral("15/03/2026 à 09:05"));
    QVERIFY(f.item("extracurricularKind_club")->property("selected").toBool());
    QVERIFY(f.harness.click(f.item("extracurricularKind_outing")));
    QTRY_VERIFY(f.item("extracurricularKind_outing")->property("selected").toBool());
    QVERIFY(!f.item("extracurricularKind_club")->property("selected").toBool());
    // The title is trimmed before sending, the blank location goes out as "" and " 25 " as the
    // number 25, as the body checked below shows.
    QVERIFY(f.harness.typeText(f.item("extracurricularTitleField"), QStringLiteral(" Musée ")));
    QVERIFY(f.harness.typeText(f.item("extracurricularLocationField"), QStringLiteral("  ")));
    QVERIFY(f.harness.typeText(f.item("extracurricularCapacityField"), QStringLiteral(" 25 ")));
    QVERIFY(f.harness.typeText(f.item("extracurricularDescriptionField"), QStringLiteral("Goûter")));
    QVERIFY(f.harness.click(f.item("extracurricularAuthorizationSwitch")));
    // Taken just before saving, so exactly one extra load can be traced to the creation.
    const int loads = f.loads();
    QVERIFY(f.harness.click(f.item("extracurricularSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // starts_at is sent as local time with milliseconds and no zone suffix.
    QCOMPARE(f.posts(), QList<Json>{Json::parse(R"({"kind": "outing", "title": "Musée",
        "starts_at": "2026-03-15T09:05:00.000", "location": "", "capacity": 25, "description": "Goûter",
        "parent_authorization": true})")});
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Activité créée."));
    QCOMPARE(f.loads(), loads + 1);
    // Waits for the reload started by the creation before the dialog is opened again.
    QVERIFY(f.waitIdle());

    // Every opening starts afresh.
    QVERIFY(f.openDialog());
    QCOMPARE(f.text("extracurricularTitleField"), QString());
    QVERIFY(f.item("extracurricularKind_club")->property("selected").toBool());
    QVERIFY(!f.item("extracurricularAuthorizationSwitch")->property("checked").toBool());
}

void ExtracurricularScreenTest::blankTitleAndRefusedCreationKeepTheDialog()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog());
    // A title of spaces only is refused before anything is sent.
    QVERIFY(f.harness.typeText(f.item("extracurricularTitleField"), QStringLiteral("   ")));
    QVERIFY(f.harness.click(f.item("extracurricularSave")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Le titre est obligatoire."));
    // Leaves time for a stray request to arrive before checking that none was sent.
    QTest::qWait(100);
    QCOMPARE(f.posts().size(), 0);
    QCOMPARE(f.harness.dialogs().openCount(), 1);

    const int loads = f.loads();
    // The next creation is refused with 422 and that message.
    f.server().answerNext(kPath, failure(422, "Capacité invalide."));
    QVERIFY(f.harness.typeText(f.item("extracurricularTitleField"), QStringLiteral("Chorale")));
    // A capacity that is not a number goes out as null rather than blocking the save.
    QVERIFY(f.harness.typeText(f.item("extracurricularCapacityField"), QStringLiteral("vingt")));
    QVERIFY(f.harness.click(f.item("extracurricularSave")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Capacité invalide."));
    QTRY_VERIFY(f.item("extracurricularSave")->isEnabled());
    QVERIFY(f.item("extracurricularCancel")->isEnabled());
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    // A refused creation keeps what was typed: the earlier spaces stay in front of the new text.
    QCOMPARE(f.text("extracurricularTitleField"), QStringLiteral("   Chorale"));
    QCOMPARE(f.posts().size(), 1);
    QVERIFY(f.posts().first()["capacity"].is_null());
    // A refused creation triggers no reload.
    QCOMPARE(f.loads(), loads);

    // "Annuler" closes without a save and without a reload.
    QVERIFY(f.harness.click(f.item("extracurricularCancel")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QTest::qWait(100);
    QCOMPARE(f.loads(), loads);
    QCOMPARE(f.posts().size(), 1);
}

void ExtracurricularScreenTest::pickersChangeTheStartOnlyWhenBothConfirm()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog());

    // A day, then a cancelled time: the start stays.
    QVERIFY(f.harness.click(f.item("extracurricularStart")));
    // Waits until the calendar picker shows its day cells and has faded in.
    QVERIFY(f.waitForPicker("day20"));
    QObject *calendar = f.topDialog()->property("calendar").value<QObject *>();
    QVERIFY(calendar);
    // The calendar spans 2020-01-01 to 2100-01-01.
    QCOMPARE(calendar->property("firstDate").toDateTime().date(), QDate(2020, 1, 1));
    QCOMPARE(calendar->property("lastDate").toDateTime().date(), QDate(2100, 1, 1));
    QVERIFY(f.harness.click(f.inPicker("day20")));
    QVERIFY(f.harness.click(f.inPicker("okButton")));
    QVERIFY(f.waitForPicker("hourTumbler"));
    // The day was confirmed, but cancelling the time picker drops that choice.
    QVERIFY(f.harness.click(f.inPicker("cancelButton")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 1);
    QCOMPARE(f.text("extracurricularStartLabel"), QStringLiteral("15/03/2026 à 09:05"));
    // The picker fades out first; until it is gone it catches presses and keys.
    QTRY_VERIFY(f.harness.findAll(QStringLiteral("hourTumbler")).isEmpty());

    // A day in the past and the proposed time: the start moves to that day.
    QVERIFY(f.harness.click(f.item("extracurricularStart")));
    // Day 2 is before kNow (14 March), and the picker still accepts it.
    QVERIFY(f.waitForPicker("day2"));
    QVERIFY(f.harness.click(f.inPicker("day2")));
    QVERIFY(f.harness.click(f.inPicker("okButton")));
    QVERIFY(f.waitForPicker("hourTumbler"));
    QVERIFY(f.harness.click(f.inPicker("okButton")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 1);
    QTRY_COMPARE(f.text("extracurricularStartLabel"), QStringLiteral("02/03/2026 à 09:05"));
    QTRY_VERIFY(f.harness.findAll(QStringLiteral("hourTumbler")).isEmpty());

    QVERIFY(f.harness.typeText(f.item("extracurricularTitleField"), QStringLiteral("Échecs")));
    QVERIFY(f.harness.click(f.item("extracurricularSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.posts().size(), 1);
    // The sent start carries the picked day with the kept time of 09:05.
    QCOMPARE(f.posts().first()["starts_at"], Json("2026-03-02T09:05:00.000"));
    QVERIFY(f.waitIdle());
}

void ExtracurricularScreenTest::secondPressWhileCreatingSendsNothing()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openDialog());
    QVERIFY(f.harness.typeText(f.item("extracurricularTitleField"), QStringLiteral("Chorale")));
    // This reply is held back until release, so the test can look at the dialog while the creation
    // is still out.
    f.server().answerNext(kPath, FakeReply::json(201, Json{{"data", {{"id", 9}}}}));
    f.server().hold(kPath);

    QQuickItem *save = f.item("extracurricularSave");
    QVERIFY(f.harness.click(save));
    QTRY_COMPARE(f.posts().size(), 1);
    // While saving, both buttons are disabled and a busy indicator is shown.
    QTRY_VERIFY(!save->isEnabled());
    QVERIFY(!f.item("extracurricularCancel")->isEnabled());
    QVERIFY(f.shown("extracurricularSaveBusy"));
    // The save button's accessible name stays the same while it is busy.
    QCOMPARE(test::accessibleName(save), QStringLiteral("Créer"));
    // Neither a press on the disabled button nor a direct call to save() while saving() is true
    // may send a second request.
    QVERIFY(f.harness.click(save));
    auto *form = f.item("extracurricularDialog")->property("form").value<ExtracurricularActivityFormState *>();
    QVERIFY(form && form->saving());
    form->save();
    // Leaves time for a second POST to arrive before the count is checked.
    QTest::qWait(200);
    QCOMPARE(f.posts().size(), 1);

    f.server().release(kPath);
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Activité créée."));
    QCOMPARE(f.posts().size(), 1);
    QVERIFY(f.waitIdle());
}

// Escape while the creation is out closes the dialog; the created activity is still loaded and
// announced.
void ExtracurricularScreenTest::dialogClosedWhileCreatingStillReloads()
{
    ScreenFixture f;
    QVERIFY(f.open());
    const int loads = f.loads();
    QVERIFY(f.openDialog());
    QVERIFY(f.harness.typeText(f.item("extracurricularTitleField"), QStringLiteral("Chorale")));
    f.server().answerNext(kPath, FakeReply::json(201, Json{{"data", {{"id", 9}}}}));
    f.server().hold(kPath);
    QVERIFY(f.harness.click(f.item("extracurricularSave")));
    QTRY_COMPARE(f.posts().size(), 1);
    // Escape closes the dialog while the POST is still held.
    f.harness.pressKey(Qt::Key_Escape);
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    f.server().release(kPath);

    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Activité créée."));
    QCOMPARE(f.loads(), loads + 1);
    // The dialog item disappears once its fade-out ends.
    QTRY_VERIFY(!f.item("extracurricularDialog"));
    QVERIFY(f.waitIdle());
}

// At 1280 x 720 every activity type shows whole inside the dialog, and typing does not widen it.
void ExtracurricularScreenTest::dialogShowsEveryTypeWholeAndKeepsItsWidth()
{
    ScreenFixture f;
    // Resized before opening, so the dialog is laid out at 1280 x 720 from the start.
    f.harness.resize(QSize(1280, 720));
    QVERIFY(f.open());
    QVERIFY(f.openDialog());
    QQuickItem *dialog = f.item("extracurricularDialog");
    // The opening animation scales the dialog's grandparent; geometry is measured only once it
    // reaches full size.
    QTRY_COMPARE(dialog->parentItem()->parentItem()->scale(), 1.0);
    const QRectF shown = dialog->mapRectToScene(QRectF(QPointF(), dialog->size()));
    for (const char *kind :
         {"extracurricularKind_club", "extracurricularKind_outing", "extracurricularKind_cultural_day"}) {
        QQuickItem *chip = f.item(kind);
        QVERIFY(chip);
        // Each kind chip has its natural width, not a squeezed one.
        QCOMPARE(chip->width(), chip->implicitWidth());
        QVERIFY2(shown.contains(chip->mapRectToScene(QRectF(QPointF(), chip->size()))), kind);
    }
    const double width = dialog->width();
    // A long run of wide letters, which would widen the dialog if its width followed the field's
    // content.
    QVERIFY(f.harness.typeText(f.item("extracurricularTitleField"), QString(150, QLatin1Char('m'))));
    QVERIFY(f.harness.waitForFrame());
    QCOMPARE(dialog->width(), width);
}

QTEST_MAIN(ExtracurricularScreenTest)
#include "test_extracurricular_screen.moc"
