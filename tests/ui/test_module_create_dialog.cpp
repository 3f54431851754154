// The record creation dialog as a real view: the cash form at once, required fields, and how a
// save closes the dialog (or does not).
#include "screens/common/screen_components.h"
#include "services/json.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "support/wait_for.h"
#include "widgets/dialogs/dialogs.h"

#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <memory>
#include <optional>

namespace {

const Json kPupils = Json::parse(R"([
    {"id": 21, "matricule": "M-21", "last_name": "Kone", "first_name": "Awa", "class": {"id": 3, "name": "CM2"}},
    {"id": 22, "matricule": "M-22", "last_name": "Diop", "first_name": "Moussa"}])");

// A signed-in session whose server knows two pupils and one fee, and a window to show the dialog.
struct DialogFixture {
    // Each endpoint gets its answer before any dialog opens, so loading never hits an unanswered
    // path. A test can register a new answer for the same path to replace one: the failure test
    // does this before open(), and the queued test does it after open().
    DialogFixture()
    {
        // The pupils come inside a "data" envelope with a "meta" object. The payment test expects
        // the lookup to start on the first pupil, and the sanctions test expects it to send
        // student_id 21.
        server().answer("/api/students", FakeReply::json(200, Json{{"data", kPupils}, {"meta", Json::object()}}));
        // There is only one fee, id 4, so the payment form's fee choice can only start on
        // "Scolarité".
        server().answer("/api/reference-data", FakeReply::ok(Json{{"fees", {{{"id", 4}, {"name", "Scolarité"}}}}}));
        // Each create endpoint answers 201 with a new id. This is a plain accepted save, and the
        // dialog closes with false on it, as the cash test shows.
        server().answer("/api/sanctions", FakeReply::json(201, Json{{"data", {{"id", 90}}}}));
        server().answer("/api/payments", FakeReply::json(201, Json{{"data", {{"id", 91}}}}));
        server().answer("/api/cash/transactions", FakeReply::json(201, Json{{"data", {{"id", 92}}}}));
    }

    FakeServer &server() { return s.fixture.server; }

    // Opens the dialog and waits until its form (or its message) shows.
    bool open(const QString &key)
    {
        // The dialog gets a pointer to the fixture's session, which lives as long as the fixture
        // does.
        const QVariantMap properties{{QStringLiteral("session"), QVariant::fromValue(&s.session)},
                                     {QStringLiteral("moduleKey"), key}};
        // The task is kept so that closedWith() can await it later. emplace drops any task left
        // from an earlier open.
        result.emplace(screens::openDialog(harness.scene(), QStringLiteral("ModuleCreateDialog"), properties));
        // The harness must count exactly one open dialog, or the open has failed.
        if (harness.dialogs().openCount() != 1)
            return false;
        // The state object is found by its object name. The wait ends when "loading" turns false,
        // and one more frame lets the form lay itself out before a test reads its items.
        state = harness.find<QObject>(QStringLiteral("moduleCreateDialogState"));
        return state && QTest::qWaitFor([this] { return !state->property("loading").toBool(); }, test::kWaitMs) &&
               harness.waitForFrame();
    }

    // This returns null when no item has that name, which lets the tests assert that something is
    // absent (for example createStudentField).
    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }

    bool type(const char *field, const QString &text) { return harness.typeText(item(field), text); }

    // How the dialog ended once it has closed; none while it is still open.
    std::optional<DialogResult> closedWith()
    {
        // The outer optional is empty when the task is not ready within test::kWaitMs, so the
        // dialog is still open. The inner result is empty when the dialog was dismissed and holds
        // a value when it closed with one. The task is moved out, so call this only once for each
        // open().
        if (!QTest::qWaitFor([this] { return result->isReady(); }, test::kWaitMs))
            return std::nullopt;
        return test::waitFor(std::move(*result));
    }

    // This is declared before the harness, so it is destroyed after it. The session is signed in
    // as an administrator.
    SessionFixture s{SessionFixture::State::SignedIn, {QStringLiteral("ROLE_ADMIN")}};
    QmlHarness harness{QSize(1100, 900)};
    // This stays empty until open() runs; closedWith() dereferences it, so it needs a prior
    // open().
    std::optional<QCoro::Task<DialogResult>> result;
    QObject *state = nullptr;
};

} // namespace

class ModuleCreateDialogTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after every test function, so each test ends with the harness's check for
    // warnings.
    void cleanup();

    void cashFormShowsAtOnceWithoutPupil();
    void blankRequiredFieldSendsNothing();
    void queuedSaveClosesWithTrue_data();
    void queuedSaveClosesWithTrue();
    void failedSaveStaysOpenWithItsMessage();
    void cancelClosesWithoutResult();
};

void ModuleCreateDialogTest::cleanup()
{
    QmlHarness::verifyNoWarnings();
}

// The cash form asks for no pupil. The pupils are never fetched, save is enabled at once, and the
// type choice starts on "Dépense". That default is sent as "depense", along with the cash mode
// "especes".
void ModuleCreateDialogTest::cashFormShowsAtOnceWithoutPupil()
{
    DialogFixture f;
    QVERIFY(f.open(QStringLiteral("cash")));
    QCOMPARE(f.item("moduleCreateTitle")->property("text").toString(),
             QStringLiteral("Enregistrer un mouvement de caisse"));
    QVERIFY(!f.item("moduleCreateSpinner")->isVisible());
    QVERIFY(!f.item("createStudentField"));
    QCOMPARE(f.server().countTo("/api/students"), 0);
    QVERIFY(f.item("createSaveButton")->isEnabled());
    QCOMPARE(f.item("createChoice_choice")->findChild<QQuickItem *>("choiceBox")->property("currentText").toString(),
             QStringLiteral("Dépense"));

    QVERIFY(f.type("createField_second", QStringLiteral("Fournitures")));
    // The amount is typed with a decimal comma and must reach the body as the number 2500.75.
    QVERIFY(f.type("createField_first", QStringLiteral("2500,75")));
    QVERIFY(f.harness.click(f.item("createSaveButton")));
    const std::optional<DialogResult> closed = f.closedWith();
    // The first check means the dialog closed, and the second means it closed with a value rather
    // than being dismissed.
    QVERIFY(closed && *closed);
    // A save the server accepted (201) closes with false. A queued save closes with true; see
    // queuedSaveClosesWithTrue.
    QCOMPARE((*closed)->toBool(), false);
    QVERIFY((*closed)->isValid());

    const QList<RecordedRequest> posts = f.server().requestsTo("/api/cash/transactions");
    QCOMPARE(posts.size(), 1);
    const Json body = posts.first().json();
    // The key is left out of the body entirely, not sent as null.
    QVERIFY(!body.contains("student_id"));
    QCOMPARE(body.at("type"), Json("depense"));
    QCOMPARE(body.at("category"), Json("Fournitures"));
    QCOMPARE(body.at("amount"), Json(2500.75));
    QCOMPARE(body.at("mode"), Json("especes"));
}

// Only the first field is required. Spaces in the optional second field do not count as an error,
// and nothing is posted until the first field is filled.
void ModuleCreateDialogTest::blankRequiredFieldSendsNothing()
{
    DialogFixture f;
    QVERIFY(f.open(QStringLiteral("sanctions")));
    QVERIFY(f.type("createField_third", QStringLiteral("Bavardage")));
    QVERIFY(f.type("createField_second", QStringLiteral("   ")));
    QVERIFY(f.harness.click(f.item("createSaveButton")));
    QVERIFY(f.harness.waitForFrame());

    QCOMPARE(f.item("createField_first")->property("errorText").toString(), QStringLiteral("Champ obligatoire."));
    QCOMPARE(f.item("createField_third")->property("errorText").toString(), QString());
    QCOMPARE(f.item("createField_second")->property("errorText").toString(), QString()); // not required
    // This pause gives a wrongly sent request time to reach the server before the count is read.
    QTest::qWait(100);
    QCOMPARE(f.server().countTo("/api/sanctions"), 0);
    QCOMPARE(f.harness.dialogs().openCount(), 1);

    // Once filled in, the same form goes out, with blank hours as null.
    QVERIFY(f.type("createField_first", QStringLiteral("Retenue")));
    QVERIFY(f.harness.click(f.item("createSaveButton")));
    // A non-empty result means the dialog closed this time.
    QVERIFY(f.closedWith());
    const Json body = f.server().requestsTo("/api/sanctions").first().json();
    // The pupil lookup started on the first pupil served (id 21), and the save sends that pupil.
    QCOMPARE(body.at("student_id"), Json(21));
    QVERIFY(body.at("hours").is_null());
}

void ModuleCreateDialogTest::queuedSaveClosesWithTrue_data()
{
    // The unreachable row goes offline only after the dialog has loaded, so the pupils and fees
    // are already present.
    QTest::addColumn<bool>("unreachable"); // else the server's own answer says it queued the record
    QTest::newRow("server unreachable after loading") << true;
    QTest::newRow("answer marked queued") << false;
}

// Both ways of queueing close the dialog with true. The save spinner shows first, and afterwards
// no dialog remains open.
void ModuleCreateDialogTest::queuedSaveClosesWithTrue()
{
    QFETCH(bool, unreachable);
    DialogFixture f;
    QVERIFY(f.open(QStringLiteral("payments")));
    // The pupil field starts on the first pupil, the fee choice on the first fee.
    QCOMPARE(f.item("lookupInput")->property("text").toString(), QStringLiteral("Kone Awa (CM2) · M-21"));
    QCOMPARE(f.item("createFeeChoice")->findChild<QQuickItem *>("choiceBox")->property("currentText").toString(),
             QStringLiteral("Scolarité"));

    if (unreachable)
        f.server().goOffline();
    else
        f.server().answer("/api/payments", FakeReply::ok(Json{{"queued", true}}));
    QVERIFY(f.type("createField_first", QStringLiteral("15000")));
    QVERIFY(f.harness.click(f.item("createSaveButton")));
    // QTRY retries while the spinner item may still be missing, so checking it for null first
    // matters.
    QTRY_VERIFY(f.item("createSaveSpinner") && f.item("createSaveSpinner")->isVisible());
    const std::optional<DialogResult> closed = f.closedWith();
    QVERIFY(closed && *closed);
    QCOMPARE((*closed)->toBool(), true);
    QCOMPARE(f.harness.dialogs().openCount(), 0);
}

// A rejected save leaves the dialog open. The server's message replaces the form, save turns
// disabled, and only cancel remains, which dismisses without a value.
void ModuleCreateDialogTest::failedSaveStaysOpenWithItsMessage()
{
    DialogFixture f;
    // The 422 answer must be in place before open(), replacing the 201 answer from the
    // constructor.
    f.server().answer("/api/payments",
                      FakeReply::json(422, Json{{"error", {{"code", "invalid"}, {"message", "Montant invalide."}}}}));
    QVERIFY(f.open(QStringLiteral("payments")));
    QVERIFY(f.type("createField_first", QStringLiteral("abc")));
    QVERIFY(f.harness.click(f.item("createSaveButton")));
    QTRY_VERIFY_WITH_TIMEOUT(f.item("moduleCreateError")->isVisible(), 5000);
    QCOMPARE(f.item("moduleCreateError")->property("text").toString(), QStringLiteral("Montant invalide."));
    // Json() is null: "abc" is not a number, so the amount goes out as null and the server's own
    // error is what shows.
    QCOMPARE(f.server().requestsTo("/api/payments").first().json().at("amount"), Json());

    // The dialog must still be open after this wait, so a late close would fail the next check.
    QTest::qWait(200);
    QVERIFY(!f.result->isReady());
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    QVERIFY(!f.item("createSaveButton")->isEnabled());
    QVERIFY(!f.item("createField_first")); // the form gives way to the message
    QVERIFY(f.item("createCancelButton")->isEnabled());

    QVERIFY(f.harness.click(f.item("createCancelButton")));
    const std::optional<DialogResult> closed = f.closedWith();
    QVERIFY(closed);
    QVERIFY(!closed->has_value()); // dismissed, not a value
}

// Cancelling after typing posts nothing, and the result is empty.
void ModuleCreateDialogTest::cancelClosesWithoutResult()
{
    DialogFixture f;
    QVERIFY(f.open(QStringLiteral("sanctions")));
    QVERIFY(f.type("createField_first", QStringLiteral("Retenue")));
    QVERIFY(f.harness.click(f.item("createCancelButton")));
    const std::optional<DialogResult> closed = f.closedWith();
    QVERIFY(closed);
    QVERIFY(!closed->has_value()); // dismissed, not a value
    QCOMPARE(f.server().countTo("/api/sanctions"), 0);
}

// The Q_OBJECT class lives in this .cpp, so the moc output is included below the test main.
QTEST_MAIN(ModuleCreateDialogTest)
#include "test_module_create_dialog.moc"
