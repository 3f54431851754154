// The canteen billing screen as a real view over a loopback server: what staff and parents see,
// the invoice cards and their menu by the canteen's settings, failed loads, paying by mobile
// money, declaring a payment, validating one and generating the month.
#include "screens/canteen_billing_screen/canteen_billing_screen_state.h"
#include "services/offline_store.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "support/wait_for.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/navigation/navigation.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QDate>
#include <QtCore/QPointer>
#include <QtTest/QtTest>

#include <algorithm>

// Registers Json with Qt's meta-type system so QTest::addColumn<Json> and QFETCH can carry the
// settings objects used by the data-driven rows of invoiceMenuFollowsTheSettings.
Q_DECLARE_METATYPE(Json)

namespace {

// The one endpoint the screen both reads with GET and changes with POST; loads() and bodies() tell
// the two apart by the recorded method.
const QString kBilling = QStringLiteral("/api/canteen/billing");

// Builds the GET payload: an unpaid invoice with an integer outstanding, a paid one whose
// outstanding is the string "0", a submitted request with reference and note, and a rejected one
// with a string id and neither. The settings passed in decide which entries the unpaid invoice's
// menu offers.
Json billing(const Json &settings)
{
    Json data = Json::parse(R"({
        "invoices": [
            {"id": 31, "status": "unpaid", "student_name": "Awa Kone", "month": "2026-03", "due_at": "2026-03-10",
             "outstanding": 12500, "student_id": 12, "fee_id": 2501},
            {"id": 32, "status": "paid", "student_name": "Koffi Mensah", "month": "2026-02", "due_at": "2026-02-10",
             "outstanding": "0", "student_id": 13, "fee_id": 2501}],
        "requests": [
            {"id": 41, "status": "submitted", "student_name": "Awa Kone", "reference": "MM-778", "note": "Payé au guichet"},
            {"id": "r-42", "status": "rejected", "student_name": "Koffi Mensah"}]})");
    // The parsed literal has no settings key, so this adds it on every call.
    data["settings"] = settings;
    return data;
}

// Both payment paths switched on; this is the fixture's default, giving the unpaid invoice's menu
// two entries.
const Json kBothOn = Json{{"mtn_enabled", true}, {"manual_validation_enabled", true}};

FakeReply failure(int status, const char *message)
{
    // Error body shaped as {"error":{"code","message"}}; the tests expect the screen to show the
    // message field word for word.
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// An answer the server sits on long enough for a second press to come while it runs.
FakeReply held()
{
    FakeReply reply = FakeReply::ok(Json{{"ok", true}});
    // 800 ms keeps the POST open, so the screen stays busy while a second press or a direct state
    // call arrives.
    reply.delayMs = 800;
    return reply;
}

// Signed-in session with the given roles, a 1100x900 harness and a billingData the GET route
// serves. Building it only registers routes: screen and state stay null until open() runs.
struct ScreenFixture {
    explicit ScreenFixture(QStringList roles = {QStringLiteral("ROLE_CANTINIER")}, Json data = billing(kBothOn))
        : s(SessionFixture::State::SignedIn, std::move(roles)), harness(QSize(1100, 900)), billingData(std::move(data))
    {
        // The lambda captures this and reads billingData at each request, so a test can change
        // billingData between refreshes and the next GET serves the new value.
        server().route("GET", kBilling, [this](const RecordedRequest &) { return FakeReply::ok(billingData); });
        // Default answer for every POST; tests queue a one-off reply for the next request with
        // answerNext before pressing.
        server().route("POST", kBilling, [](const RecordedRequest &) { return FakeReply::ok(Json{{"ok", true}}); });
    }

    FakeServer &server() { return s.fixture.server; }

    // Creates the screen with the session as its initial property, finds the state object by
    // objectName and waits for the first load. Returns false if either lookup fails or the load
    // does not settle within test::kWaitMs.
    bool open()
    {
        screen = harness.createScreen(QStringLiteral("CanteenBillingScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<CanteenBillingScreenState>(QStringLiteral("billingState"));
        // The order matters: waitIdle dereferences state, so it runs only after both lookups have
        // succeeded.
        return screen && state && waitIdle();
    }
    bool waitIdle()
    {
        // Idle means the loading flag has cleared and one more frame has been drawn, so items
        // bound to the result have caught up. Unlike the management fixture, this does not wait on
        // any submitting flag.
        return QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) && harness.waitForFrame();
    }

    QQuickItem *item(const QString &name) const { return harness.find(name); }
    // False both when no item has the name and when it exists but is hidden; the two cases are not
    // told apart.
    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // A missing item reads as an empty string instead of failing the lookup.
    QString text(const QString &name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    // Keeps only the items of that name that are visible and still have a parent item, then sorts
    // them top to bottom by scene y, so index 0 is the topmost card or row on screen.
    QList<QQuickItem *> visible(const QString &name) const
    {
        QList<QQuickItem *> found;
        for (QObject *object : harness.findAll(name)) {
            auto *visual = qobject_cast<QQuickItem *>(object);
            if (visual && visual->isVisible() && visual->parentItem())
                found.append(visual);
        }
        // Sorting by scene position makes the list follow on-screen order whatever order findAll
        // returns.
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return found;
    }
    // The visible children of that name inside each visible item of `name`, as texts.
    QStringList texts(const char *name, const char *child) const
    {
        QStringList found;
        for (QQuickItem *visual : visible(QLatin1String(name))) {
            // findChild searches the card's whole subtree by objectName. A missing or hidden child
            // becomes "-", so each card gives exactly one entry and lists stay aligned with cards.
            // For example, invoiceSettled gives {"-", "Réglée"}: hidden on the unpaid card, shown
            // on the paid one.
            QObject *holder = visual->findChild<QObject *>(QLatin1String(child));
            auto *holderItem = qobject_cast<QQuickItem *>(holder);
            found.append(holderItem && holderItem->isVisible() ? holder->property("text").toString()
                                                               : QStringLiteral("-"));
        }
        return found;
    }
    // The raw UTF-8 bodies of the POSTs, in the order they were recorded. Comparing them as text
    // checks exact key order and formatting, not just JSON equality.
    QStringList bodies() const
    {
        QStringList found;
        for (const RecordedRequest &request : s.fixture.server.requestsTo(kBilling)) {
            if (request.method == "POST")
                found.append(QString::fromUtf8(request.body));
        }
        return found;
    }
    // Counts GETs so far, opening load included. Tests read it before an action and expect one
    // more after a single reload.
    int loads() const
    {
        int count = 0;
        for (const RecordedRequest &request : s.fixture.server.requestsTo(kBilling))
            count += request.method == "GET" ? 1 : 0;
        return count;
    }
    // A closed dialog stays on screen, taking presses, until its exit transition has run.
    bool dialogGone()
    {
        // Waits until no object with the dialog's name is left at all, then one frame, so a later
        // click reaches the card's menu and not a dialog that is still closing.
        return QTest::qWaitFor(
                   [this] { return !harness.find<QObject>(QStringLiteral("canteenValidationRequestDialog")); },
                   test::kWaitMs) &&
               harness.waitForFrame();
    }
    // Opens the menu of the first invoice card and runs the entry.
    bool runMenu(const char *entry)
    {
        // Runs before each use because a previous declaration dialog may still be on its way out.
        if (!dialogGone())
            return false;
        const QList<QQuickItem *> buttons = visible(QStringLiteral("invoiceMenuButton"));
        // Only the topmost menu button is used. With the default data this is the unpaid invoice,
        // since the settled card shows no menu button.
        if (buttons.isEmpty() || !harness.click(buttons.first()))
            return false;
        const QString name = QLatin1String(entry);
        // The entry exists only once the menu has opened, so it is looked up again after the wait.
        // A frame is awaited first so it is laid out before the click.
        return QTest::qWaitFor([&] { return !visible(name).isEmpty(); }, test::kWaitMs) && harness.waitForFrame() &&
               harness.click(visible(name).first());
    }
    // The first invoice's menu button is there and may be pressed.
    bool menuEnabled() const
    {
        const QList<QQuickItem *> buttons = visible(QStringLiteral("invoiceMenuButton"));
        // Becomes false while a declaration for that invoice is in flight; see
        // declarationWaitsForItsAnswer.
        return !buttons.isEmpty() && buttons.first()->isEnabled();
    }
    // The entries the first invoice's menu shows.
    QStringList menuEntries()
    {
        const QList<QQuickItem *> buttons = visible(QStringLiteral("invoiceMenuButton"));
        if (buttons.isEmpty() || !harness.click(buttons.first()))
            return {QStringLiteral("no menu")};
        // Waits for either entry because each one depends on its own setting. The two failure
        // values differ: {"no menu"} means the button could not be pressed, and {} means the menu
        // opened with neither entry in time. The second case leaves the menu open.
        if (!QTest::qWaitFor(
                [&] {
            return !visible(QStringLiteral("invoicePay")).isEmpty() ||
                   !visible(QStringLiteral("invoiceRequestValidation")).isEmpty();
                },
                test::kWaitMs))
            return {};
        harness.waitForFrame();
        QStringList entries;
        // The result always lists pay entries first and then validation entries, whatever their
        // on-screen order, so expected lists in the data rows follow that order.
        for (const char *entry : {"invoicePay", "invoiceRequestValidation"}) {
            for (QQuickItem *found : visible(QLatin1String(entry)))
                entries.append(found->property("text").toString());
        }
        // Escape closes the menu so the next step starts with no popup open.
        harness.pressKey(Qt::Key_Escape);
        return entries;
    }

    // Declared before harness: members are destroyed in reverse order, so the harness and screen
    // go first and the session they point at goes last.
    SessionFixture s;
    QmlHarness harness;
    Json billingData;
    // Null until open() runs, or until openedFromTheModuleGrid sets it by hand after reaching the
    // screen through navigation.
    QQuickItem *screen = nullptr;
    CanteenBillingScreenState *state = nullptr;
};

} // namespace

class CanteenBillingScreenTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test function and every data row, checking that the harness recorded no QML
    // warnings.
    void cleanup();

    void whatStaffAndParentsSee_data();
    void whatStaffAndParentsSee();
    void emptyAndFailedLoads();
    void invoiceMenuFollowsTheSettings_data();
    void invoiceMenuFollowsTheSettings();
    void payingOpensTheMobileMoneyPage();
    void declaringAPayment();
    void validatingAndGenerating();
    void floatingButtonCoversNoRow();
    void refusedActionsAreShownWithoutReload();
    void pressedTwiceSendsOnce_data();
    void pressedTwiceSendsOnce();
    void declarationWaitsForItsAnswer();
    void openedFromTheModuleGrid();
};

void CanteenBillingScreenTest::cleanup()
{
    QmlHarness::verifyNoWarnings();
}

void CanteenBillingScreenTest::whatStaffAndParentsSee_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("staff");
    // Admin and canteen staff both count as staff here; only the parent row expects the staff-only
    // controls to be hidden.
    QTest::newRow("admin") << "ROLE_ADMIN" << true;
    QTest::newRow("canteen staff") << "ROLE_CANTINIER" << true;
    QTest::newRow("parent") << "ROLE_PARENT" << false;
}

void CanteenBillingScreenTest::whatStaffAndParentsSee()
{
    QFETCH(QString, role);
    QFETCH(bool, staff);
    ScreenFixture f({role});
    QVERIFY(f.open());
    QCOMPARE(f.text(QStringLiteral("billingTitle")), QStringLiteral("Factures Cantine"));
    // QTRY because the cards are built after the model updates, which may be a frame or more after
    // the load finishes.
    QTRY_COMPARE(f.visible(QStringLiteral("canteenInvoiceCard")).size(), 2);
    QCOMPARE(f.texts("canteenInvoiceCard", "invoiceTitle"),
             (QStringList{"Awa Kone · 2026-03", "Koffi Mensah · 2026-02"}));
    // The integer 12500 and the string "0" both come out as a plain number followed by FCFA, so
    // the screen reads outstanding from either JSON type.
    QCOMPARE(f.texts("canteenInvoiceCard", "invoiceSubtitle"),
             (QStringList{"Échéance 2026-03-10 · Reste 12500 FCFA", "Échéance 2026-02-10 · Reste 0 FCFA"}));
    // Only the open invoice has a menu; the settled one says so.
    QCOMPARE(f.texts("canteenInvoiceCard", "invoiceSettled"), (QStringList{"-", "Réglée"}));
    QCOMPARE(f.visible(QStringLiteral("invoiceMenuButton")).size(), 1);
    // The icon follows the invoice status: an open invoice shows a receipt, a paid one a check
    // mark.
    QCOMPARE(f.texts("canteenInvoiceCard", "invoiceIcon"), (QStringList{"receipt", "check_circle"}));

    // The generate button and the requests heading follow the role, not the data.
    QCOMPARE(f.shown(QStringLiteral("billingGenerate")), staff);
    QCOMPARE(f.shown(QStringLiteral("billingRequestsHeading")), staff);
    // The request with no reference falls back to "sans référence" after its student name.
    QCOMPARE(f.texts("canteenRequestRow", "requestTitle"),
             (QStringList{"Awa Kone · MM-778", "Koffi Mensah · sans référence"}));
    // The missing note gives "" and not "-": the subtitle stays visible with empty text instead of
    // being hidden.
    QCOMPARE(f.texts("canteenRequestRow", "requestSubtitle"), (QStringList{"Payé au guichet", ""}));
    // Only the submitted request gets a validate button, and only for staff. The rejected one
    // never does.
    QCOMPARE(f.texts("canteenRequestRow", "requestValidate"), (QStringList{staff ? "Valider" : "-", "-"}));
    // Where a validate button shows, the status label is hidden. Parents see the raw status text
    // of every request.
    QCOMPARE(f.texts("canteenRequestRow", "requestStatus"), (QStringList{staff ? "-" : "submitted", "rejected"}));
    QVERIFY(!f.shown(QStringLiteral("billingEmpty")));
}

void CanteenBillingScreenTest::emptyAndFailedLoads()
{
    ScreenFixture f;
    // Only the opening GET fails, with 500; later GETs go back to the route.
    f.server().answerNext(kBilling, failure(500, "Facturation indisponible."));
    QVERIFY(f.open());
    QTRY_COMPARE(f.text(QStringLiteral("billingError")), QStringLiteral("Facturation indisponible."));
    QVERIFY(f.shown(QStringLiteral("billingError")));
    // With nothing ever loaded, the empty text shows alongside the error. The next check puts the
    // error above it.
    QVERIFY(f.shown(QStringLiteral("billingEmpty")));
    QCOMPARE(f.text(QStringLiteral("billingEmpty")), QStringLiteral("Aucune facture Cantine."));
    QVERIFY(f.item(QStringLiteral("billingError"))->mapToScene(QPointF()).y() <
            f.item(QStringLiteral("billingEmpty"))->mapToScene(QPointF()).y());

    // refresh is a method on the list item, called through the meta-object system by name. It
    // fails the test if the method does not exist.
    QVERIFY(QMetaObject::invokeMethod(f.item(QStringLiteral("billingList")), "refresh"));
    // GET count so far: the opening load, then this refresh.
    QTRY_COMPARE(f.loads(), 2);
    QVERIFY(f.waitIdle());
    QTRY_COMPARE(f.visible(QStringLiteral("canteenInvoiceCard")).size(), 2);
    // A successful load clears the previous error.
    QVERIFY(!f.shown(QStringLiteral("billingError")));

    // A later failure keeps the invoices under the message; a reload keeps them under the bar.
    f.server().answerNext(kBilling, failure(503, "Serveur en maintenance."));
    QVERIFY(QMetaObject::invokeMethod(f.item(QStringLiteral("billingList")), "refresh"));
    QTRY_COMPARE(f.loads(), 3);
    QVERIFY(f.waitIdle());
    QTRY_COMPARE(f.text(QStringLiteral("billingError")), QStringLiteral("Serveur en maintenance."));
    QCOMPARE(f.visible(QStringLiteral("canteenInvoiceCard")).size(), 2);
    // hold keeps the next GET unanswered until release, so the progress bar shows while the cards
    // already loaded stay in place and the empty text stays hidden.
    f.server().hold(kBilling);
    QVERIFY(QMetaObject::invokeMethod(f.item(QStringLiteral("billingList")), "refresh"));
    QTRY_VERIFY(f.shown(QStringLiteral("billingProgress")));
    QCOMPARE(f.visible(QStringLiteral("canteenInvoiceCard")).size(), 2);
    QVERIFY(!f.shown(QStringLiteral("billingEmpty")));
    f.server().release(kBilling);
    // The held GET was the fourth. The next refresh makes five: opening, refresh, failed 503,
    // held, and this one.
    QVERIFY(f.waitIdle());

    // An empty object has no invoices or requests keys at all, so missing arrays must read as
    // empty lists.
    f.billingData = Json::object();
    QVERIFY(QMetaObject::invokeMethod(f.item(QStringLiteral("billingList")), "refresh"));
    QTRY_COMPARE(f.loads(), 5);
    QVERIFY(f.waitIdle());
    QTRY_VERIFY(f.shown(QStringLiteral("billingEmpty")));
    QVERIFY(f.visible(QStringLiteral("canteenRequestRow")).isEmpty());
    // The requests heading hides when there are no requests, even for the staff role used by the
    // default fixture.
    QVERIFY(!f.shown(QStringLiteral("billingRequestsHeading")));
}

void CanteenBillingScreenTest::invoiceMenuFollowsTheSettings_data()
{
    QTest::addColumn<Json>("settings");
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("both") << kBothOn << QStringList{"Payer par MTN MoMo", "Demander une validation"};
    QTest::newRow("mobile money only") << Json{{"mtn_enabled", true}, {"manual_validation_enabled", false}}
                                       << QStringList{"Payer par MTN MoMo"};
    // The string "true" does not turn mobile money on: only a JSON boolean counts, so the menu
    // offers only the validation entry.
    QTest::newRow("true as a text does not count")
        << Json{{"mtn_enabled", "true"}, {"manual_validation_enabled", true}} << QStringList{"Demander une validation"};
}

void CanteenBillingScreenTest::invoiceMenuFollowsTheSettings()
{
    QFETCH(Json, settings);
    QFETCH(QStringList, entries);
    ScreenFixture f({QStringLiteral("ROLE_PARENT")}, billing(settings));
    QVERIFY(f.open());
    // One menu button, because only the unpaid invoice has one.
    QTRY_COMPARE(f.visible(QStringLiteral("invoiceMenuButton")).size(), 1);
    QCOMPARE(f.menuEntries(), entries);
}

void CanteenBillingScreenTest::payingOpensTheMobileMoneyPage()
{
    ScreenFixture f({QStringLiteral("ROLE_PARENT")});
    QVERIFY(f.open());
    QTRY_COMPARE(f.visible(QStringLiteral("invoiceMenuButton")).size(), 1);
    // Depth is read first so the check can confirm exactly one page was pushed.
    const int depth = f.harness.navigation().depth();
    QVERIFY(f.runMenu("invoicePay"));
    QTRY_COMPARE(f.harness.navigation().depth(), depth + 1);
    // The pushed page is read from the navigator's currentItem property and checked by its
    // objectName.
    auto *page = f.harness.navigator()->property("currentItem").value<QObject *>();
    QVERIFY(page);
    QCOMPARE(page->objectName(), QStringLiteral("mobileMoneyPaymentScreen"));
    // The outstanding amount's own text, for the payment form to read.
    QCOMPARE(page->property("initialAmount"), QVariant(QStringLiteral("12500")));
    // Student and fee ids are taken from the unpaid invoice's fields and come through as numbers.
    QCOMPARE(page->property("initialStudentId").toLongLong(), 12);
    QCOMPARE(page->property("initialFeeId").toLongLong(), 2501);
    // The page gets the same session object the billing screen was created with.
    QCOMPARE(page->property("session").value<QObject *>(), &f.s.session);

    // Closing the page, whatever it returns, reloads the invoices.
    const int loads = f.loads();
    // Popping without any result still triggers exactly one reload, checked against the count read
    // before.
    f.harness.navigation().pop();
    QTRY_COMPARE(f.harness.navigation().depth(), depth);
    QTRY_COMPARE(f.loads(), loads + 1);
    QVERIFY(f.waitIdle());
}

void CanteenBillingScreenTest::declaringAPayment()
{
    ScreenFixture f({QStringLiteral("ROLE_PARENT")});
    QVERIFY(f.open());
    QTRY_COMPARE(f.visible(QStringLiteral("invoiceMenuButton")).size(), 1);

    // "Annuler" sends nothing.
    QVERIFY(f.runMenu("invoiceRequestValidation"));
    QTRY_VERIFY(f.shown(QStringLiteral("canteenValidationRequestDialog")));
    QCOMPARE(f.text(QStringLiteral("validationRequestTitle")), QStringLiteral("Demander une validation"));
    QVERIFY(f.harness.waitForFrame());
    // This typed text is thrown away with the dialog. The reopened dialog below starts with an
    // empty reference.
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("validationReference")), QStringLiteral("X")));
    QVERIFY(f.harness.click(f.item(QStringLiteral("validationCancel"))));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // A fixed 100 ms gives any stray POST time to reach the server before asserting that none was
    // sent.
    QTest::qWait(100);
    QVERIFY(f.bodies().isEmpty());

    // Empty fields go out as empty texts; typed ones exactly as typed, blanks kept.
    const int loads = f.loads();
    QVERIFY(f.runMenu("invoiceRequestValidation"));
    QTRY_VERIFY(f.shown(QStringLiteral("validationSend")));
    QVERIFY(f.harness.waitForFrame());
    // Reopening after the cancel shows an empty reference, so each opening builds a fresh form.
    QCOMPARE(f.text(QStringLiteral("validationReference")), QString());
    QVERIFY(f.harness.click(f.item(QStringLiteral("validationSend"))));
    QTRY_COMPARE(f.bodies().size(), 1);
    QCOMPARE(f.bodies().at(0),
             QStringLiteral(R"({"action":"request_validation","invoice_id":31,"reference":"","note":""})"));
    QTRY_COMPARE(f.loads(), loads + 1);
    QVERIFY(f.waitIdle());

    QVERIFY(f.runMenu("invoiceRequestValidation"));
    QTRY_VERIFY(f.shown(QStringLiteral("validationSend")));
    QVERIFY(f.harness.waitForFrame());
    // Leading and trailing spaces are kept in the reference, unlike the management screen's menu
    // fields, which are trimmed.
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("validationReference")), QStringLiteral(" MM-1 ")));
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("validationNote")), QStringLiteral("Payé lundi")));
    QVERIFY(f.harness.click(f.item(QStringLiteral("validationSend"))));
    QTRY_COMPARE(f.bodies().size(), 2);
    QCOMPARE(f.bodies().at(1),
             QStringLiteral(
                 R"({"action":"request_validation","invoice_id":31,"reference":" MM-1 ","note":"Payé lundi"})"));
    QVERIFY(f.waitIdle());
    // The confirmation appears only after the reload that follows a successful declaration.
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Demande de validation envoyée à la Cantine."));
}

void CanteenBillingScreenTest::validatingAndGenerating()
{
    ScreenFixture f;
    QVERIFY(f.open());
    // Exactly one validate button: only the submitted request has one, and the default role is
    // staff.
    QTRY_COMPARE(f.visible(QStringLiteral("requestValidate")).size(), 1);
    int loads = f.loads();
    QVERIFY(f.harness.click(f.visible(QStringLiteral("requestValidate")).first()));
    QTRY_COMPARE(f.bodies().size(), 1);
    // The body names the request by its numeric id, not by position in the list.
    QCOMPARE(f.bodies().at(0), QStringLiteral(R"({"action":"validate_request","request_id":41})"));
    QTRY_COMPARE(f.loads(), loads + 1);
    QVERIFY(f.waitIdle());
    QVERIFY(f.harness.snackBars().current().isEmpty()); // the row itself shows the validation

    // The generation says how many invoices the server made, once the list shows them.
    loads = f.loads();
    // The queued reply answers the generate POST, and its generated count feeds the snackbar text
    // below.
    f.server().answerNext(kBilling, FakeReply::ok(Json{{"generated", 2}}));
    QVERIFY(f.harness.click(f.item(QStringLiteral("billingGenerate"))));
    QTRY_COMPARE(f.bodies().size(), 2);
    const QDate today = QDate::currentDate();
    // The month sent is the current month's first day as yyyy-MM-01, built from the local date
    // when the test runs.
    QCOMPARE(f.bodies().at(1),
             QStringLiteral(R"({"action":"generate","month":"%1-01"})").arg(today.toString(QStringLiteral("yyyy-MM"))));
    QTRY_COMPARE(f.loads(), loads + 1);
    QVERIFY(f.waitIdle());
    // The count in the message comes from the reply's generated field, shown once the reload has
    // finished.
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("2 factures générées pour le mois."));
}

// Scrolled to its end, the list shows its last request row, "Valider" included, clear of the
// floating button.
void CanteenBillingScreenTest::floatingButtonCoversNoRow()
{
    // Eight extra unpaid invoices, ids 50 to 57, make the list taller than the 720-pixel window so
    // it has to scroll to reach the requests.
    Json data = billing(kBothOn);
    for (int id = 50; id < 58; ++id)
        data["invoices"].push_back(Json{
            {"id", id}, {"status", "unpaid"}, {"student_name", "Élève"}, {"month", "2026-03"}, {"outstanding", 100}});
    // A second submitted request, so two validate buttons must be visible once the list is at its
    // end.
    data["requests"].push_back(Json{{"id", 43}, {"status", "submitted"}, {"student_name", "Yao Kone"}});
    ScreenFixture f({QStringLiteral("ROLE_CANTINIER")}, data);
    // The window is resized before open(), so the screen is first laid out at this size.
    f.harness.resize(QSize(1280, 720));
    QVERIFY(f.open());
    QQuickItem *list = f.item(QStringLiteral("billingList"));
    QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
    QVERIFY(f.harness.waitForFrame());
    QTRY_COMPARE(f.visible(QStringLiteral("requestValidate")).size(), 2);
    QQuickItem *last = f.visible(QStringLiteral("canteenRequestRow")).last();
    QQuickItem *button = f.item(QStringLiteral("billingGenerate"));
    // Both rectangles are mapped to scene coordinates so they compare in one space. On failure,
    // the message prints the row and button positions.
    const QRectF row = last->mapRectToScene(QRectF(QPointF(), last->size()));
    const QRectF fab = button->mapRectToScene(QRectF(QPointF(), button->size()));
    QVERIFY2(!row.intersects(fab), qPrintable(QStringLiteral("row %1,%2 %3x%4 under the button at %5,%6")
                                                  .arg(row.x())
                                                  .arg(row.y())
                                                  .arg(row.width())
                                                  .arg(row.height())
                                                  .arg(fab.x())
                                                  .arg(fab.y())));
}

void CanteenBillingScreenTest::refusedActionsAreShownWithoutReload()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.visible(QStringLiteral("requestValidate")).size(), 1);
    // The generate POST is refused with 403; its message goes to a snackbar.
    f.server().answerNext(kBilling, failure(403, "Action réservée à la cantine."));
    int loads = f.loads();
    QVERIFY(f.harness.click(f.item(QStringLiteral("billingGenerate"))));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Action réservée à la cantine."));
    QTest::qWait(100);
    // A refused action triggers no reload: the GET count is unchanged and the cards stay.
    QCOMPARE(f.loads(), loads);
    QCOMPARE(f.visible(QStringLiteral("canteenInvoiceCard")).size(), 2);
    // After the refusal the button is enabled again and its busy indicator is hidden.
    QVERIFY(f.item(QStringLiteral("billingGenerate"))->isEnabled());
    QVERIFY(!f.shown(QStringLiteral("billingGenerateBusy")));

    // Without a connection a declaration fails and nothing waits in the outbox.
    f.server().goOffline();
    QVERIFY(f.runMenu("invoiceRequestValidation"));
    QTRY_VERIFY(f.shown(QStringLiteral("validationSend")));
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.harness.click(f.item(QStringLiteral("validationSend"))));
    QTRY_COMPARE(f.harness.snackBars().current(),
                 QStringLiteral("Serveur Quillmar inaccessible. Les donnees locales restent disponibles."));
    // The offline store's outbox stays empty: this declaration is not queued for later. The
    // management screen's menu save, by contrast, is queued.
    QVERIFY(test::waitFor(f.s.fixture.store->readOutbox()).isEmpty());
    // The dialog closes even though sending failed.
    QCOMPARE(f.harness.dialogs().openCount(), 0);
    // The menu becomes usable again once the failed declaration has finished.
    QTRY_VERIFY(f.menuEnabled());
}

void CanteenBillingScreenTest::pressedTwiceSendsOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("busy");
    QTest::addColumn<QString>("body");
    // The month is computed when the data rows are built, in the same yyyy-MM form the screen
    // sends.
    const QString month = QDate::currentDate().toString(QStringLiteral("yyyy-MM"));
    QTest::newRow("Générer le mois") << "billingGenerate"
                                     << "billingGenerateBusy"
                                     << QStringLiteral(R"({"action":"generate","month":"%1-01"})").arg(month);
    QTest::newRow("Valider") << "requestValidate"
                             << "requestValidateBusy"
                             << R"({"action":"validate_request","request_id":41})";
}

void CanteenBillingScreenTest::pressedTwiceSendsOnce()
{
    QFETCH(QString, button);
    QFETCH(QString, busy);
    QFETCH(QString, body);
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.visible(button).size(), 1);
    const int loads = f.loads();
    // The action's POST is held for 800 ms, so the second press and the direct state call both
    // land while it is still open.
    f.server().answerNext(kBilling, held());

    // The reload rebuilds the request rows: the button is looked up afresh each time.
    const auto pressed = [&]() -> QQuickItem * {
        const QList<QQuickItem *> found = f.visible(button);
        return found.isEmpty() ? nullptr : found.first();
    };
    // Two presses back to back; each looks the button up afresh through pressed().
    QVERIFY(f.harness.click(pressed()));
    QVERIFY(f.harness.click(pressed()));
    QTRY_COMPARE(f.bodies().size(), 1);
    // While the first request runs, the button is disabled and its busy indicator shows.
    QVERIFY(!pressed()->isEnabled());
    QVERIFY(f.shown(busy));
    // A call that reaches the screen some other way is refused too.
    if (button == QLatin1String("billingGenerate"))
        f.state->generateMonth();
    else
        f.state->validate(0);
    // A third press on the disabled button must also send nothing.
    QVERIFY(f.harness.click(pressed()));

    // The one reload that follows the answer.
    QTRY_COMPARE(f.loads(), loads + 1);
    QVERIFY(f.waitIdle());
    // Waits for the rebuilt button to exist and be enabled again.
    QTRY_VERIFY(pressed() && pressed()->isEnabled());
    // Exactly one body in all, whatever the presses and calls above.
    QCOMPARE(f.bodies(), QStringList{body});
    QVERIFY(!f.shown(busy));
}

void CanteenBillingScreenTest::declarationWaitsForItsAnswer()
{
    ScreenFixture f({QStringLiteral("ROLE_PARENT")});
    QVERIFY(f.open());
    QTRY_COMPARE(f.visible(QStringLiteral("invoiceMenuButton")).size(), 1);
    const int loads = f.loads();
    // Holds the declaration's POST, so the busy state can be checked after the dialog has closed.
    f.server().answerNext(kBilling, held());
    QVERIFY(f.runMenu("invoiceRequestValidation"));
    QTRY_VERIFY(f.shown(QStringLiteral("validationSend")));
    QVERIFY(f.harness.waitForFrame());
    // A QPointer turns null once the dialog's button is destroyed, so the guarded second click
    // below never touches a deleted item.
    const QPointer<QQuickItem> send = f.item(QStringLiteral("validationSend"));
    QVERIFY(f.harness.click(send));
    // The second press of a double press, if the dialog is still there to take it: on a loaded
    // machine the first press's work can outlast the dialog's closing.
    if (send && send->isVisible())
        f.harness.click(send);
    QTRY_COMPARE(f.bodies().size(), 1);
    // Waits for the dialog object to go before looking at the card.
    QVERIFY(f.dialogGone());

    // While it runs the invoice's menu waits, and the same declaration cannot be opened again.
    QCOMPARE(f.visible(QStringLiteral("invoiceMenuButton")).size(), 1);
    // While the declaration is in flight, the card's menu button stays visible but disabled, and
    // the card shows its busy indicator.
    QVERIFY(!f.menuEnabled());
    QVERIFY(f.shown(QStringLiteral("invoiceBusy")));
    // A direct request on the state during the flight must open no dialog.
    f.state->requestValidation(0);
    QTest::qWait(100);
    QCOMPARE(f.harness.dialogs().openCount(), 0);

    QTRY_COMPARE(f.loads(), loads + 1);
    QVERIFY(f.waitIdle());
    QTRY_VERIFY(f.menuEnabled());
    // After the reload the menu is usable again, and still only one declaration was sent.
    QCOMPARE(f.bodies().size(), 1);
}

void CanteenBillingScreenTest::openedFromTheModuleGrid()
{
    ScreenFixture f({QStringLiteral("ROLE_PARENT")});
    // Starts from the module grid screen, not from the billing screen, so the billing screen is
    // reached only by navigation.
    QQuickItem *grid = f.harness.createScreen(QStringLiteral("ModulesScreen"),
                                              {{QStringLiteral("session"), QVariant::fromValue(&f.s.session)}});
    QVERIFY(grid);
    QPointer<QQuickItem> tile;
    QTRY_VERIFY(!f.visible(QStringLiteral("moduleTile")).isEmpty());
    // Picks the tile by its moduleKey property. If several match, the lowest one on screen is
    // kept.
    for (QQuickItem *candidate : f.visible(QStringLiteral("moduleTile"))) {
        if (candidate->property("moduleKey").toString() == QLatin1String("canteen_billing"))
            tile = candidate;
    }
    QVERIFY(tile);
    QCOMPARE(tile->property("title").toString(), QStringLiteral("Factures Cantine"));
    // Waits for the tile's parent to be fully faded in before clicking it.
    QTRY_VERIFY(tile->parentItem() && tile->parentItem()->opacity() > 0.99);
    const int depth = f.harness.navigation().depth();
    QVERIFY(f.harness.click(tile));
    QTRY_COMPARE(f.harness.navigation().depth(), depth + 1);

    // The invoices' own screen, not the generic record list of the module.
    QVERIFY(!f.harness.find(QStringLiteral("moduleListScreen")));
    // open() was not used, so screen and state are found by hand; waitIdle needs state set.
    f.screen = f.harness.find(QStringLiteral("canteenBillingScreen"));
    f.state = f.harness.find<CanteenBillingScreenState>(QStringLiteral("billingState"));
    QVERIFY(f.screen && f.state);
    QVERIFY(f.waitIdle());
    // The cards match those of the directly opened screen, showing the same billing data reached
    // another way.
    QTRY_COMPARE(f.texts("canteenInvoiceCard", "invoiceTitle"),
                 (QStringList{"Awa Kone · 2026-03", "Koffi Mensah · 2026-02"}));
}

QTEST_MAIN(CanteenBillingScreenTest)
#include "test_canteen_billing_screen.moc"
