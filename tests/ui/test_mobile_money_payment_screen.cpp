// The mobile-money page as a real view over a loopback server: the load and its preselection, the
// form's checks and confirmation, the Idempotency-Key of a resend after a send whose outcome is
// unknown, the watch of a waiting request until it settles (with a short period so the test does
// not wait four seconds a tick), its end when the page goes, and receipts.
#include "screens/mobile_money_payment_screen/mobile_money_payment_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QElapsedTimer>
#include <QtQml/QQmlProperty>
#include <QtTest/QtTest>

namespace {

// The endpoints the fake server answers. kTransactions takes the list GET and the send POST, and
// it is also the prefix of each request's own path.
const QString kStudents = QStringLiteral("/api/students");
const QString kFees = QStringLiteral("/api/fees");
const QString kTransactions = QStringLiteral("/api/mobile-money/transactions");
// The poll period set on the page in these tests. Waits are counted in multiples of it: for
// example, 3 * 300 = 900 ms with no new check proves the watch has stopped.
constexpr int kTestPeriodMs = 300;

// The matricule is "M-" followed by the id: pupil(11, "Kone") gives "M-11", as in the expected
// label "Kone (Sans classe) · M-11". The records carry no class.
Json pupil(qint64 id, const char *lastName)
{
    return Json{{"id", id}, {"matricule", "M-" + std::to_string(id)}, {"last_name", lastName}};
}

// Pupil 11 comes first. When no id is given, or the id is not loaded, the test expects this first
// pupil to be chosen.
const Json kPupils = Json::array({pupil(11, "Kone"), pupil(12, "Diallo")});
// The middle fee has no id, and the page is expected to leave it out (two offered). The canteen
// amount arrives as the string "2500.5" and is expected to show as "2 500.50 FCFA".
const Json kFeeList = Json::parse(R"([{"id": 3, "type": "Scolarité", "amount": 15000},
                                      {"type": "Sans identifiant", "amount": 10},
                                      {"id": 4, "type": "Cantine", "amount": "2500.5"}])");

// Builds a payment request with defaults for every field. `update(extra)` then replaces each
// top-level key found in `extra`, so a `student` or `fee` given there replaces the whole default
// object.
Json request(const char *reference, const char *status, Json extra = Json::object())
{
    Json value{{"reference_id", reference},
               {"status", status},
               {"amount", 15000},
               {"currency", "XOF"},
               {"student", {{"name", "Awa Kone"}}},
               {"fee", {{"type", "Scolarité"}}}};
    value.update(extra);
    return value;
}

// For example, transactionPath("new") gives "/api/mobile-money/transactions/new".
QString transactionPath(const QString &reference)
{
    return kTransactions + QLatin1Char('/') + reference;
}

struct ScreenFixture {
    // Bundles a session, a view harness and the request list that the fake server returns on each
    // GET of kTransactions.
    explicit ScreenFixture(Json transactions = Json::array()) : harness(QSize(1100, 1500))
    {
        server().answer(kStudents, FakeReply::ok(kPupils));
        server().answer(kFees, FakeReply::ok(kFeeList));
        // The route captures `this` and reads `list` when each GET arrives. Changes made later,
        // such as OperatorDesk prepending a created request, show in the next load.
        server().route("GET", kTransactions, [this](const RecordedRequest &) { return FakeReply::ok(list); });
        // The list is stored after the route is registered. This works because the route reads it
        // only when called.
        list = std::move(transactions);
    }

    // The fake server belongs to the session fixture, so requests made through that session reach
    // it.
    FakeServer &server() { return s.fixture.server; }

    // The period is set before the first load ends, so a watch it starts already uses it.
    bool open(QVariantMap properties = {}, int periodMs = kTestPeriodMs)
    {
        // The session is added to whatever properties the caller passes, so every open uses this
        // fixture's session.
        properties.insert(QStringLiteral("session"), QVariant::fromValue(&s.session));
        // Opened over another page, as the record list and the billing screen open it.
        if (!harness.createScreen(QStringLiteral("Page")))
            return false;
        // The payment screen is pushed onto the page created just before it. Its state object is
        // then found by objectName, and open() fails if either is missing.
        screen = harness.createScreen(QStringLiteral("MobileMoneyPaymentScreen"), properties);
        state = harness.find<MobileMoneyPaymentScreenState>(QStringLiteral("mobileMoneyPaymentState"));
        if (!screen || !state)
            return false;
        // A 60-second period is passed by tests that check the watch without wanting any tick
        // during their run.
        state->setPollIntervalMs(periodMs);
        return waitIdle();
    }
    // Loaded, and the page has slid in: the stack takes no click while a page moves.
    bool waitIdle()
    {
        // The page counts as idle when its state has stopped loading, the navigator is no longer
        // busy, and a frame has been drawn. The wait gives up after test::kWaitMs.
        return QTest::qWaitFor([this] { return !state->loading() && !harness.navigator()->property("busy").toBool(); },
                               test::kWaitMs) &&
               harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    // The shown one: a dialog that just closed may linger a moment beside the next one.
    QQuickItem *visibleItem(const char *name) const
    {
        // Returns the first visible match, or nullptr when every match is hidden or none exists.
        for (QObject *candidate : harness.findAll(QLatin1String(name))) {
            auto *shownItem = qobject_cast<QQuickItem *>(candidate);
            if (shownItem && shownItem->isVisible())
                return shownItem;
        }
        return nullptr;
    }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    QString fieldError(const char *field) const
    {
        return item(field) ? item(field)->property("errorText").toString() : QStringLiteral("<none>");
    }
    // Writes the text property directly, without any key events. Use typeText when the typing
    // itself is what the test checks.
    void setText(const char *field, const QString &value) const { item(field)->setProperty("text", value); }
    QStringList cardTitles() const
    {
        QStringList titles;
        // Each card becomes "reference status label", for example "new En attente de validation
        // MTN". The titles are sorted, so comparisons do not depend on card order.
        for (QObject *card : harness.findAll(QStringLiteral("mobileMoneyTransactionCard"))) {
            titles.append(card->property("reference").toString() + QLatin1Char(' ') +
                          card->property("status").toString());
        }
        std::sort(titles.begin(), titles.end());
        return titles;
    }
    // Once the last confirmation has closed (its modal layer takes presses while it fades out) and
    // after the frame that lays out the latest change (the error card coming or going moves the form).
    bool pressSubmit()
    {
        // First waits until no confirmation dialog object remains, then for a frame, and only then
        // clicks submit.
        return QTest::qWaitFor([this] { return harness.findAll(QStringLiteral("mobileMoneyConfirmDialog")).isEmpty(); },
                               test::kWaitMs) &&
               harness.waitForFrame() && harness.click(item("mobileMoneySubmit"));
    }
    bool fillValidForm()
    {
        // The amount uses a decimal comma; the sent body later shows it as "1.5".
        setText("mobileMoneyAmountField", QStringLiteral("1,5"));
        setText("mobileMoneyPhoneField", QStringLiteral("+22901234567"));
        return pressSubmit();
    }
    // Clicks the dialog's button once the dialog has grown to its size (it opens scaled down, and a
    // click during that lands beside the button). Generous bounds: the answer cache writes to a
    // real database file on a busy machine.
    bool confirm(const char *button)
    {
        QQuickItem *target = nullptr;
        const bool opened = QTest::qWaitFor(
            [&] {
            // The target counts only while exactly one dialog is open. It must be visible and have
            // a width, and its width in scene coordinates must equal its own width, which holds
            // once the dialog is no longer scaled.
            target = harness.dialogs().openCount() == 1 ? visibleItem(button) : nullptr;
            return target && target->width() > 0 &&
                   qFuzzyCompare(target->mapRectToScene(QRectF(QPointF(), target->size())).width(), target->width());
            },
            10000);
        // After the click, waits for every dialog to close, so the next press is not caught by a
        // dialog still open.
        return opened && harness.waitForFrame() && harness.click(target) &&
               QTest::qWaitFor([&] { return harness.dialogs().openCount() == 0; }, 10000);
    }

    // Members are built in the order declared and destroyed in reverse, so the harness and its
    // screen go before the session they were given.
    SessionFixture s;
    QmlHarness harness;
    Json list;
    QQuickItem *screen = nullptr;
    // A QPointer becomes null once the state object is destroyed, which is how leaving the page is
    // detected.
    QPointer<MobileMoneyPaymentScreenState> state;
};

QList<RecordedRequest> postsOf(const FakeServer &server)
{
    QList<RecordedRequest> posts;
    // Keeps only the sends, in the order recorded; the list loads to the same path are skipped.
    for (const RecordedRequest &r : server.requestsTo(kTransactions))
        if (r.method == "POST")
            posts.append(r);
    return posts;
}

// The loads of the request list: the page's own, and the one after a send without an answer.
int listLoads(const FakeServer &server)
{
    // Counts GETs to the list path. One is the page's own load; a second comes after a send whose
    // outcome is unknown.
    const QList<RecordedRequest> requests = server.requestsTo(kTransactions);
    return static_cast<int>(
        std::count_if(requests.cbegin(), requests.cend(), [](const RecordedRequest &r) { return r.method == "GET"; }));
}

QByteArray keyOf(const RecordedRequest &r)
{
    // Gives an empty array when the header is absent, so tests check that a key was sent with
    // !isEmpty().
    return r.header("Idempotency-Key").value_or(QByteArray());
}

// The server's side of a payment request: one request per Idempotency-Key, a known key answered
// with the request it already has. `failFirst` is how the first send ends: a refusal (4xx) creates
// nothing, any other failure comes after the server has created its request.
struct OperatorDesk {
    OperatorDesk(ScreenFixture &f, std::optional<FakeReply> failFirst) : fixture(f), failure(std::move(failFirst))
    {
        // Takes over POST on the collection for this fixture. Every send now goes through take().
        f.server().route("POST", kTransactions, [this](const RecordedRequest &r) { return take(r); });
    }

    FakeReply take(const RecordedRequest &r)
    {
        // Only a 4xx answer counts as a refusal. It is returned once, before anything is created,
        // and then dropped, so later sends succeed.
        const bool refusal =
            failure && failure->mode == FakeReply::Mode::Answer && failure->status >= 400 && failure->status < 500;
        if (refusal) {
            const FakeReply reply = *failure;
            failure.reset();
            return reply;
        }
        const QByteArray key = keyOf(r);
        // A key already seen gets back the stored request unchanged: no new reference, and byKey
        // keeps its size.
        if (const auto known = byKey.constFind(key); known != byKey.cend())
            return FakeReply::ok(*known);
        // References come from the number of keys seen: the first new key gives "pay-1", the
        // second "pay-2".
        const std::string reference = "pay-" + std::to_string(byKey.size() + 1);
        const Json body = r.json();
        // The created request takes the amount, student_id and fee_id from the posted body, so the
        // card matches what was sent.
        const Json created = request(reference.c_str(), "pending",
                                     Json{{"amount", body["amount"]},
                                          {"student", {{"id", body["student_id"]}, {"name", "Awa Kone"}}},
                                          {"fee", {{"id", body["fee_id"]}, {"type", "Scolarité"}}}});
        byKey.insert(key, created);
        // The new request is put at the front, so the next list load returns newest first.
        if (listed)
            fixture.list.insert(fixture.list.begin(), created);
        // The request's own path is answered with it as created, so a check of it finds it
        // pending.
        fixture.server().answer(transactionPath(QString::fromStdString(reference)), FakeReply::ok(created));
        // A failure other than a refusal is returned after the request has been created. The page
        // thus sees an error or a silence for a send that did happen. It is used once.
        if (failure) {
            const FakeReply reply = *failure;
            failure.reset();
            return reply;
        }
        return FakeReply::ok(created);
    }

    ScreenFixture &fixture;
    std::optional<FakeReply> failure;
    // Created requests keyed by Idempotency-Key; its size counts the distinct payments the server
    // holds.
    QHash<QByteArray, Json> byKey;
    // Whether a created request shows in the list at once; a busy server may list it late.
    bool listed = true;
};

} // namespace

class MobileMoneyPaymentScreenTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void loadPreselects_data();
    void loadPreselects();
    void emptyListAndSafetyNotice();
    void failedLoadKeepsTheFormDisabled();
    void formChecksAndConfirmation();
    void sentRequestIsWatchedUntilItFails();
    void finalAnswerStillWaitsOneTick();
    void watchSurvivesErrorsAndEndsWhenThePageGoes();
    void checkNowRefreshesOnce();
    void lateFinalAnswerKeepsTheNewWatch();
    void failedSendShowsTheErrorCard();
    void groupedAmountIsSentPlain();
    void unknownOutcomeFoundSettlesTheSend_data();
    void unknownOutcomeFoundSettlesTheSend();
    void unknownOutcomeResendKeepsTheKey();
    void answerAlreadyListedSaysSo();
    void refusalOrChangeTakesAFreshKey_data();
    void refusalOrChangeTakesAFreshKey();
    void receipt_data();
    void receipt();
    void receiptIsNeverTakenFromTheCache();
};

// Runs after each test function and fails it if any QML warning was logged.
void MobileMoneyPaymentScreenTest::cleanup()
{
    QmlHarness::verifyNoWarnings();
}

void MobileMoneyPaymentScreenTest::loadPreselects_data()
{
    QTest::addColumn<QVariant>("studentId");
    QTest::addColumn<QVariant>("feeId");
    QTest::addColumn<QString>("studentLabel");
    QTest::addColumn<QString>("feeLabel");
    // A QVariant holding nullptr means the opener gave no id.
    const QVariant none = QVariant::fromValue(nullptr);
    // With nothing given, the first pupil and the first fee that has an id are chosen.
    QTest::newRow("nothing given") << none << none << "Kone (Sans classe) · M-11"
                                   << "Scolarité · 15 000 FCFA";
    QTest::newRow("both loaded") << QVariant(12) << QVariant(4) << "Diallo (Sans classe) · M-12"
                                 << "Cantine · 2 500.50 FCFA";
    // Ids absent from the loaded lists (999, 77) fall back to the first entries, as when none is
    // given.
    QTest::newRow("outside the first page") << QVariant(999) << QVariant(77) << "Kone (Sans classe) · M-11"
                                            << "Scolarité · 15 000 FCFA";
}

void MobileMoneyPaymentScreenTest::loadPreselects()
{
    QFETCH(QVariant, studentId);
    QFETCH(QVariant, feeId);
    QFETCH(QString, studentLabel);
    QFETCH(QString, feeLabel);
    ScreenFixture f;
    QVERIFY(f.open({{QStringLiteral("initialStudentId"), studentId},
                    {QStringLiteral("initialFeeId"), feeId},
                    {QStringLiteral("initialAmount"), QStringLiteral("12500")}}));
    QCOMPARE(f.text("mobileMoneyTitle"), QStringLiteral("Paiement MTN MoMo"));
    QTRY_COMPARE(f.text("mobileMoneyStudentField"), studentLabel);
    QCOMPARE(f.item("mobileMoneyFeeField")->property("displayText").toString(), feeLabel);
    QCOMPARE(f.item("mobileMoneyFeeField")->property("count").toInt(), 2); // the fee without id is not offered
    QCOMPARE(f.text("mobileMoneyAmountField"), QStringLiteral("12500"));
    QCOMPARE(f.text("mobileMoneyPhoneField"), QStringLiteral("+229"));
    // Pupils are fetched from page 1, at 100 per page; fees also ask for 100 per page.
    const RecordedRequest students = f.server().requestsTo(kStudents).last();
    QVERIFY2(students.target.contains(QStringLiteral("itemsPerPage=100")), qPrintable(students.target));
    QVERIFY2(students.target.contains(QStringLiteral("page=1")), qPrintable(students.target));
    const RecordedRequest fees = f.server().requestsTo(kFees).last();
    QVERIFY2(fees.target.contains(QStringLiteral("itemsPerPage=100")), qPrintable(fees.target));

    // A refresh puts the opener's values back, whatever the user changed meanwhile.
    f.setText("mobileMoneyAmountField", QStringLiteral("300"));
    // Picks whichever fee index is not selected now, so the shown fee changes in every row.
    f.state->selectFee(f.state->selectedFeeIndex() == 0 ? 1 : 0);
    QTRY_VERIFY(f.item("mobileMoneyFeeField")->property("displayText").toString() != feeLabel);
    QVERIFY(QMetaObject::invokeMethod(f.item("mobileMoneyList"), "refresh"));
    // A second fee load shows that the refresh reloaded the form's lists.
    QTRY_COMPARE(f.server().countTo(kFees), 2);
    QVERIFY(f.waitIdle());
    QTRY_COMPARE(f.text("mobileMoneyAmountField"), QStringLiteral("12500"));
    QCOMPARE(f.item("mobileMoneyFeeField")->property("displayText").toString(), feeLabel);
    QCOMPARE(f.text("mobileMoneyStudentField"), studentLabel);
}

void MobileMoneyPaymentScreenTest::emptyListAndSafetyNotice()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_VERIFY(f.shown("mobileMoneyEmpty"));
    QCOMPARE(f.text("mobileMoneyEmpty"), QStringLiteral("Aucune demande MTN enregistrée."));
    // With no request listed, there is nothing to watch.
    QVERIFY(!f.state->polling());
    QCOMPARE(f.text("mobileMoneySafetyText"),
             QStringLiteral(
                 "Quillmar vérifie le statut directement auprès de MTN avant de créer le paiement et le reçu."));
    QCOMPARE(f.text("mobileMoneySafetyIcon"), QStringLiteral("verified_user"));
    QVERIFY(!f.shown("mobileMoneyErrorCard"));
    QVERIFY(f.item("mobileMoneySubmit")->isEnabled());
    QCOMPARE(f.text("mobileMoneySubmitText"), QStringLiteral("Payer avec MTN MoMo"));

    // A refresh served from the offline cache turns the notice into the warning.
    f.server().goOffline();
    // The refresh is run by invoking the button's `clicked` signal while the server is offline.
    QVERIFY(QMetaObject::invokeMethod(f.item("mobileMoneyRefresh"), "clicked"));
    QTRY_COMPARE(f.text("mobileMoneySafetyText"),
                 QStringLiteral(
                     "Connexion requise : une demande de débit MTN n’est jamais mise en attente hors ligne."));
    QCOMPARE(f.text("mobileMoneySafetyIcon"), QStringLiteral("cloud_off"));
    // The test ends only after the offline reload has finished.
    QVERIFY(f.waitIdle());
}

void MobileMoneyPaymentScreenTest::failedLoadKeepsTheFormDisabled()
{
    ScreenFixture f;
    // Only the fee load fails. Its error message is what the error card must show.
    f.server().answer(kFees,
                      FakeReply::json(500,
                                      Json{{"error", {{"code", "api_error"}, {"message", "Frais indisponibles."}}}}));
    QVERIFY(f.open());
    QTRY_VERIFY(f.shown("mobileMoneyErrorCard"));
    QCOMPARE(f.text("mobileMoneyError"), QStringLiteral("Frais indisponibles."));
    QVERIFY(f.shown("mobileMoneyForm"));
    QVERIFY(!f.item("mobileMoneySubmit")->isEnabled());
    // Nothing of the failed load is applied, not even the pupils that did arrive.
    QCOMPARE(f.state->students().size(), 0);
    // After the failed load, the request list is never asked for.
    QCOMPARE(f.server().countTo(kTransactions), 0);
}

void MobileMoneyPaymentScreenTest::formChecksAndConfirmation()
{
    ScreenFixture f;
    QVERIFY(f.open());
    // Typing "1a 2,5" keeps only the digits and the comma, giving "12,5".
    QVERIFY(f.harness.typeText(f.item("mobileMoneyAmountField"), QStringLiteral("1a 2,5")));
    QCOMPARE(f.text("mobileMoneyAmountField"), QStringLiteral("12,5"));

    // "+229" alone holds three digits; the amount 0 is no amount.
    f.setText("mobileMoneyAmountField", QStringLiteral("0"));
    QVERIFY(f.pressSubmit());
    QTRY_COMPARE(f.fieldError("mobileMoneyAmountField"), QStringLiteral("Saisissez un montant valide."));
    QCOMPARE(f.fieldError("mobileMoneyPhoneField"), QStringLiteral("Saisissez un numéro international valide."));
    QCOMPARE(f.harness.dialogs().openCount(), 0);

    QVERIFY(f.fillValidForm());
    QVERIFY(QTest::qWaitFor([&] { return f.harness.dialogs().openCount() == 1; }, test::kWaitMs));
    QCOMPARE(f.fieldError("mobileMoneyAmountField"), QString());
    QCOMPARE(f.fieldError("mobileMoneyPhoneField"), QString());
    QCOMPARE(f.text("mobileMoneyConfirmText"),
             QStringLiteral(
                 "MTN demandera au titulaire du +22901234567 de valider un paiement de 1,5 FCFA. Continuer ?"));
    QVERIFY(f.confirm("mobileMoneyConfirmCancel"));
    // A short pause lets any stray send arrive; the recorded requests must still be only the list
    // load.
    QTest::qWait(100);
    QCOMPARE(f.server().requestsTo(kTransactions).size(), 1); // the load only
    QCOMPARE(f.text("mobileMoneyAmountField"), QStringLiteral("1,5"));
}

void MobileMoneyPaymentScreenTest::sentRequestIsWatchedUntilItFails()
{
    // The POST always answers "new" pending, and a check of "new" answers it failed, so the watch
    // runs exactly one check.
    ScreenFixture f(Json::array({request("old", "failed")}));
    f.server().route("POST", kTransactions,
                     [](const RecordedRequest &) { return FakeReply::ok(request("new", "pending")); });
    f.server().answer(transactionPath("new"), FakeReply::ok(request("new", "failed")));
    // Pupil 12 and fee 4 are preselected so their ids can be checked in the posted body.
    QVERIFY(f.open({{QStringLiteral("initialStudentId"), 12}, {QStringLiteral("initialFeeId"), 4}}));
    QVERIFY(!f.state->polling());
    QVERIFY(f.fillValidForm());
    QVERIFY(f.confirm("mobileMoneyConfirmSend"));
    // Timed from the confirmation, to show the first check waits a full period.
    QElapsedTimer sent;
    sent.start();
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Demande envoyée. Validez-la sur le téléphone MTN."));

    const QList<RecordedRequest> posts = postsOf(f.server());
    QCOMPARE(posts.size(), 1);
    // The exact body sent: the provider, both ids, the amount as the string "1.5" converted from
    // "1,5", and the phone as typed.
    QCOMPARE(QString::fromUtf8(json::dump(posts.first().json())),
             QStringLiteral(R"({"provider":"mtn","student_id":12,"fee_id":4,"amount":"1.5","phone":"+22901234567"})"));
    QVERIFY(f.state->polling());
    QCOMPARE(f.state->trackedReference(), QStringLiteral("new"));
    QTRY_COMPARE(f.cardTitles(), (QStringList{"new En attente de validation MTN", "old Paiement échoué"}));

    // The first refresh comes one period later, not at once; it asks the operator again.
    QTRY_COMPARE(f.server().countTo(transactionPath("new")), 1);
    // 20 ms of slack below the 300 ms period allows for timer jitter.
    QVERIFY2(sent.elapsed() >= kTestPeriodMs - 20, qPrintable(QString::number(sent.elapsed())));
    // A check asks the server to refresh the status, through the `?refresh=1` query.
    QVERIFY(f.server().requestsTo(transactionPath("new")).first().target.endsWith(QStringLiteral("?refresh=1")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("La demande MTN a échoué."));
    QVERIFY(!f.state->polling());
    QCOMPARE(f.state->trackedReference(), QString());
    // Three periods with no further check prove the watch ended on the failed status.
    QTest::qWait(3 * kTestPeriodMs);
    QCOMPARE(f.server().countTo(transactionPath("new")), 1);
}

void MobileMoneyPaymentScreenTest::finalAnswerStillWaitsOneTick()
{
    ScreenFixture f;
    f.server().route("POST", kTransactions, [](const RecordedRequest &) {
        // The send answers with a request already successful and carrying a payment.
        return FakeReply::ok(request("fast", "successful", Json{{"payment", Json::object()}}));
    });
    f.server().answer(transactionPath("fast"),
                      FakeReply::ok(request("fast", "successful", Json{{"payment", Json::object()}})));
    QVERIFY(f.open());
    QVERIFY(f.fillValidForm());
    QVERIFY(f.confirm("mobileMoneyConfirmSend"));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Paiement confirmé"));
    // A final status in the send's answer does not end the watch at once; it runs one check first.
    QVERIFY(f.state->polling());
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Paiement confirmé. Reçu généré."));
    // The watch ends after that single check; the second message mentions the receipt.
    QCOMPARE(f.server().countTo(transactionPath("fast")), 1);
    QVERIFY(!f.state->polling());
}

void MobileMoneyPaymentScreenTest::watchSurvivesErrorsAndEndsWhenThePageGoes()
{
    // "done" is final and is skipped. "wait", whose status is submission_unknown, comes before
    // "later" and is the one watched.
    ScreenFixture f(Json::array(
        {request("done", "successful"), request("wait", "submission_unknown"), request("later", "pending")}));
    const QString path = transactionPath("wait");
    // The first check of "wait" gets a one-time 502. Every check after that gets the standing
    // answer, still pending.
    f.server().answerNext(
        path, FakeReply::json(502, Json{{"error", {{"code", "provider_error"}, {"message", "MTN ne répond pas."}}}}));
    f.server().answer(path, FakeReply::ok(request("wait", "pending")));
    QVERIFY(f.open());
    // The first waiting request of the list is watched.
    QCOMPARE(f.state->trackedReference(), QStringLiteral("wait"));
    QVERIFY(f.state->polling());

    QTRY_COMPARE(f.server().countTo(path), 1);
    // The failed check shows its message in the error card but does not stop the watch.
    QTRY_COMPARE(f.text("mobileMoneyError"), QStringLiteral("MTN ne répond pas."));
    QVERIFY(f.shown("mobileMoneyErrorCard"));

    // Without a connection the watch goes on quietly; it picks up again with the server.
    f.server().goOffline();
    QTest::qWait(3 * kTestPeriodMs);
    QVERIFY(f.state->polling());
    // While offline, the error card keeps the last message from the server rather than a
    // connection error.
    QCOMPARE(f.text("mobileMoneyError"), QStringLiteral("MTN ne répond pas."));
    QVERIFY(f.server().goOnline());
    const int online = f.server().countTo(path);
    // At least two checks after reconnecting show the watch picked up again by itself.
    QTRY_VERIFY(f.server().countTo(path) >= online + 2);
    QVERIFY(f.state->polling());
    QCOMPARE(f.state->trackedReference(), QStringLiteral("wait"));
    // A still-pending answer raises no snack bar.
    QVERIFY(f.harness.snackBars().current().isEmpty());
    // The request just checked is first in the page's list.
    QCOMPARE(f.state->transactionList().first().referenceId, QStringLiteral("wait"));

    // Leaving the page ends the watch: no further request reaches the server.
    QVERIFY(f.harness.click(f.item("mobileMoneyBack")));
    QTRY_VERIFY(f.state.isNull());
    // A check sent just before the page went can still be on its way on a busy machine; once it is
    // in, a watch still running would ask again within every period.
    QTest::qWait(2 * kTestPeriodMs);
    // The count is taken only after two periods, once any late check has landed. Four more periods
    // must then add none.
    const int asked = f.server().countTo(path);
    QTest::qWait(4 * kTestPeriodMs);
    QCOMPARE(f.server().countTo(path), asked);
}

void MobileMoneyPaymentScreenTest::checkNowRefreshesOnce()
{
    // "first" is pending and gets watched. "second" is only created, and its check answers
    // pending.
    ScreenFixture f(Json::array({request("first", "pending"), request("second", "created")}));
    f.server().answer(transactionPath("second"), FakeReply::ok(request("second", "pending")));
    QVERIFY(f.open({}, 60 * 1000)); // no tick during this test
    QCOMPARE(f.state->trackedReference(), QStringLiteral("first"));
    QQuickItem *check = nullptr;
    // Finds the check button on the card for "second".
    for (QObject *card : f.harness.findAll(QStringLiteral("mobileMoneyTransactionCard"))) {
        if (card->property("reference") == QStringLiteral("second"))
            check = card->findChild<QQuickItem *>(QStringLiteral("transactionCheck"));
    }
    QVERIFY(check && check->isVisible());
    // The check button asks once, at once, and moves the running watch to its request.
    QVERIFY(f.harness.click(check));
    // The click sends one check at once, with no period to wait for.
    QTRY_COMPARE(f.server().countTo(transactionPath("second")), 1);
    QCOMPARE(f.state->trackedReference(), QStringLiteral("second"));
    QVERIFY(f.state->polling());
    // The answer moves "second", now pending, to the top of the list.
    QTRY_COMPARE(f.state->transactionList().first().referenceId, QStringLiteral("second"));
    QCOMPARE(f.state->transactionList().first().status, QStringLiteral("pending"));
    QTest::qWait(200);
    // After 200 ms still one check, and "first" was never checked: with the long period no tick
    // fired.
    QCOMPARE(f.server().countTo(transactionPath("second")), 1);
    QCOMPARE(f.server().countTo(transactionPath("first")), 0);
}

void MobileMoneyPaymentScreenTest::lateFinalAnswerKeepsTheNewWatch()
{
    ScreenFixture f(Json::array({request("first", "pending"), request("second", "pending")}));
    // The answer for "first" arrives 800 ms late, and it is final (failed). "second" answers
    // successful.
    FakeReply slow = FakeReply::ok(request("first", "failed"));
    slow.delayMs = 800;
    f.server().answer(transactionPath("first"), slow);
    f.server().answer(transactionPath("second"), FakeReply::ok(request("second", "successful")));
    QVERIFY(f.open());
    // The first check is in flight, held back by the delay.
    QTRY_COMPARE(f.server().countTo(transactionPath("first")), 1);
    // While the watched request is being asked for, the user moves the watch to another one.
    QQuickItem *check = nullptr;
    for (QObject *card : f.harness.findAll(QStringLiteral("mobileMoneyTransactionCard"))) {
        if (card->property("reference") == QStringLiteral("second"))
            check = card->findChild<QQuickItem *>(QStringLiteral("transactionCheck"));
    }
    QVERIFY(check);
    QVERIFY(f.harness.click(check));
    // The watch moves to "second" on the click itself, before any answer.
    QCOMPARE(f.state->trackedReference(), QStringLiteral("second"));
    // The old request's final answer must not end the watch of the new one.
    QTRY_COMPARE(f.state->transactionList().first().status, QStringLiteral("failed"));
    // …but it neither ends the new watch nor raises a failure message.
    QVERIFY(f.state->polling());
    QVERIFY(f.harness.snackBars().current().isEmpty());
    // Only the answer for "second" ends the watch, with the receipt message.
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Paiement confirmé. Reçu généré."));
    QVERIFY(!f.state->polling());
    // "first" was never asked for again after the watch moved.
    QCOMPARE(f.server().countTo(transactionPath("first")), 1);
}

void MobileMoneyPaymentScreenTest::failedSendShowsTheErrorCard()
{
    ScreenFixture f;
    f.server().route("POST", kTransactions, [](const RecordedRequest &) {
        return FakeReply::json(422, Json{{"error", {{"code", "invalid_phone"}, {"message", "Numéro MTN inconnu."}}}});
    });
    QVERIFY(f.open());
    // The period set by open() is the one the state reports.
    QCOMPARE(f.state->pollIntervalMs(), kTestPeriodMs);
    QVERIFY(f.fillValidForm());
    QVERIFY(f.confirm("mobileMoneyConfirmSend"));
    QTRY_COMPARE(f.text("mobileMoneyError"), QStringLiteral("Numéro MTN inconnu."));
    QTRY_VERIFY(!f.state->submitting());
    // After a 422 refusal the form can be sent again, and both fields keep what the user entered.
    QVERIFY(f.item("mobileMoneySubmit")->isEnabled());
    QVERIFY(!f.state->polling());
    QCOMPARE(f.text("mobileMoneyAmountField"), QStringLiteral("1,5"));
    QCOMPARE(f.text("mobileMoneyPhoneField"), QStringLiteral("+22901234567"));
}

void MobileMoneyPaymentScreenTest::groupedAmountIsSentPlain()
{
    ScreenFixture f;
    // No failure is set: every send creates a request and is answered with it.
    OperatorDesk desk(f, std::nullopt);
    // The canteen billing screen hands the outstanding amount over as its lists show it.
    QVERIFY(f.open({{QStringLiteral("initialAmount"), QStringLiteral("12 500")}}));
    QTRY_COMPARE(f.text("mobileMoneyAmountField"), QStringLiteral("12 500"));
    f.setText("mobileMoneyPhoneField", QStringLiteral("+22901234567"));
    QVERIFY(f.pressSubmit());
    QVERIFY(QTest::qWaitFor([&] { return f.harness.dialogs().openCount() == 1; }, test::kWaitMs));
    QCOMPARE(f.fieldError("mobileMoneyAmountField"), QString());
    QCOMPARE(f.text("mobileMoneyConfirmText"),
             QStringLiteral(
                 "MTN demandera au titulaire du +22901234567 de valider un paiement de 12 500 FCFA. Continuer ?"));
    QVERIFY(f.confirm("mobileMoneyConfirmSend"));
    QTRY_COMPARE(postsOf(f.server()).size(), 1);
    // Dumping a JSON string keeps its quotes, hence the escaped quotes in the expected text.
    QCOMPARE(QString::fromUtf8(json::dump(postsOf(f.server()).first().json()["amount"])), QStringLiteral("\"12500\""));
}

void MobileMoneyPaymentScreenTest::unknownOutcomeFoundSettlesTheSend_data()
{
    QTest::addColumn<FakeReply>("firstAnswer");
    const Json unavailable{{"error", {{"code", "provider_unavailable"}, {"message", "MTN indisponible."}}}};
    // `never` gives no answer at all, so the send ends on the client's time-out. The 503 row fails
    // only after the server has created the request.
    QTest::newRow("time-out") << FakeReply::never();
    QTest::newRow("server error") << FakeReply::json(503, unavailable);
}

// A send without an answer reloads the requests; once the one it created is found, the page shows
// that request, not the failure, and the next payment (a second instalment) is a new request.
void MobileMoneyPaymentScreenTest::unknownOutcomeFoundSettlesTheSend()
{
    QFETCH(FakeReply, firstAnswer);
    ScreenFixture f(Json::array({request("old", "failed")}));
    // The desk creates pay-1 and lists it, then answers the first send with the row's failure.
    OperatorDesk desk(f, firstAnswer);
    QVERIFY(f.open({}, 60 * 1000)); // the watch is checked, not its ticks
    QVERIFY(f.fillValidForm());
    QVERIFY(f.confirm("mobileMoneyConfirmSend"));
    // The long bound covers the time-out row. The second list load is the one made after the
    // unknown outcome.
    QTRY_VERIFY_WITH_TIMEOUT(listLoads(f.server()) == 2 && !f.state->submitting(), 20000);
    // Only one request was created on the server.
    QCOMPARE(desk.byKey.size(), 1);

    // The reload finds pay-1, so the page treats the send as done: pay-1 is watched and the error
    // card goes.
    QTRY_COMPARE(f.cardTitles(), (QStringList{"old Paiement échoué", "pay-1 En attente de validation MTN"}));
    QTRY_VERIFY(!f.shown("mobileMoneyErrorCard"));
    QCOMPARE(f.state->trackedReference(), QStringLiteral("pay-1"));
    QVERIFY(f.state->polling());
    // The message is the same as for a send answered normally, and the form keeps its values.
    QCOMPARE(f.harness.snackBars().current(), QStringLiteral("Demande envoyée. Validez-la sur le téléphone MTN."));
    QCOMPARE(f.text("mobileMoneyAmountField"), QStringLiteral("1,5"));

    // Sending the same form again after a settled send is a new payment.
    QVERIFY(f.pressSubmit());
    QVERIFY(f.confirm("mobileMoneyConfirmSend"));
    QTRY_COMPARE(postsOf(f.server()).size(), 2);
    const QList<RecordedRequest> posts = postsOf(f.server());
    // It goes out under a new key, so the desk creates pay-2, and the list holds old, pay-1 and
    // pay-2.
    QVERIFY(keyOf(posts[1]) != keyOf(posts[0]));
    QTRY_COMPARE(desk.byKey.size(), 2);
    QTRY_COMPARE(f.state->transactionList().size(), 3);
}

// Until the request shows up, the outcome stays unknown: the error stays, and pressing again is the
// same payment under the same key, which the server answers with the request it already has.
void MobileMoneyPaymentScreenTest::unknownOutcomeResendKeepsTheKey()
{
    ScreenFixture f;
    const Json unavailable{{"error", {{"code", "provider_unavailable"}, {"message", "MTN indisponible."}}}};
    OperatorDesk desk(f, FakeReply::json(503, unavailable));
    // Created requests are kept out of the list, so the reload after the failed send finds nothing
    // and the outcome stays unknown.
    desk.listed = false;
    QVERIFY(f.open({}, 60 * 1000));
    QVERIFY(f.fillValidForm());
    QVERIFY(f.confirm("mobileMoneyConfirmSend"));
    // Waits for both list loads and the end of the send before checking that the error stays.
    QTRY_VERIFY(listLoads(f.server()) == 2 && !f.state->submitting());
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.shown("mobileMoneyErrorCard"));
    QCOMPARE(f.text("mobileMoneyError"), QStringLiteral("MTN indisponible."));

    QVERIFY(f.pressSubmit());
    QVERIFY(f.confirm("mobileMoneyConfirmSend"));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Demande envoyée. Validez-la sur le téléphone MTN."));
    const QList<RecordedRequest> posts = postsOf(f.server());
    // The resend carries the same key and the same body. The desk finds the key and answers with
    // pay-1 instead of creating another.
    QCOMPARE(posts.size(), 2);
    QVERIFY(!keyOf(posts[0]).isEmpty());
    QCOMPARE(keyOf(posts[1]), keyOf(posts[0]));
    QCOMPARE(posts[1].body, posts[0].body);
    QCOMPARE(desk.byKey.size(), 1);
    QVERIFY(!f.shown("mobileMoneyErrorCard"));
    // The card comes from the send's answer: the server's list stays empty.
    QTRY_COMPARE(f.cardTitles(), QStringList{"pay-1 En attente de validation MTN"});
}

// A server that answers a send with a request the page already lists has asked for no new debit,
// and the page says so rather than announcing a new request.
void MobileMoneyPaymentScreenTest::answerAlreadyListedSaysSo()
{
    const Json waiting = request("pay-7", "pending");
    ScreenFixture f(Json::array({waiting}));
    // Every send is answered with the request the page already lists.
    f.server().route("POST", kTransactions, [waiting](const RecordedRequest &) { return FakeReply::ok(waiting); });
    QVERIFY(f.open({}, 60 * 1000));
    QVERIFY(f.fillValidForm());
    QVERIFY(f.confirm("mobileMoneyConfirmSend"));
    QTRY_COMPARE(f.harness.snackBars().current(),
                 QStringLiteral("Cette demande était déjà transmise à MTN : validez-la sur le téléphone MTN."));
    // Still a single card: the answer is recognised as the listed request, not added again.
    QCOMPARE(f.cardTitles(), QStringList{"pay-7 En attente de validation MTN"});
}

void MobileMoneyPaymentScreenTest::refusalOrChangeTakesAFreshKey_data()
{
    QTest::addColumn<FakeReply>("firstAnswer");
    QTest::addColumn<QString>("change"); // what the user changes before sending again
    // A 500 comes after creation, and with the list kept short the outcome stays unknown. Only a
    // change to the form should then bring a fresh key.
    const FakeReply serverError =
        FakeReply::json(500, Json{{"error", {{"code", "api_error"}, {"message", "Erreur interne."}}}});
    // A 422 refusal creates nothing, so even an unchanged form is sent under a fresh key.
    QTest::newRow("refused")
        << FakeReply::json(422, Json{{"error", {{"code", "invalid_phone"}, {"message", "Numéro MTN inconnu."}}}}) << "";
    QTest::newRow("other amount") << serverError << "amount";
    QTest::newRow("other phone") << serverError << "phone";
    QTest::newRow("other fee") << serverError << "fee";
    QTest::newRow("other pupil") << serverError << "pupil";
}

void MobileMoneyPaymentScreenTest::refusalOrChangeTakesAFreshKey()
{
    QFETCH(FakeReply, firstAnswer);
    QFETCH(QString, change);
    ScreenFixture f;
    OperatorDesk desk(f, firstAnswer);
    desk.listed = false; // the outcome stays unknown: a request found would settle it
    QVERIFY(f.open({}, 60 * 1000));
    QVERIFY(f.fillValidForm());
    QVERIFY(f.confirm("mobileMoneyConfirmSend"));
    QTRY_VERIFY(f.shown("mobileMoneyErrorCard"));
    QTRY_VERIFY(!f.state->submitting());

    // Each change differs from the first send: amount 2, a different last digit of the phone, the
    // second fee, the second pupil.
    if (change == QStringLiteral("amount"))
        f.setText("mobileMoneyAmountField", QStringLiteral("2"));
    else if (change == QStringLiteral("phone"))
        f.setText("mobileMoneyPhoneField", QStringLiteral("+22901234568"));
    else if (change == QStringLiteral("fee"))
        f.state->selectFee(1);
    else if (change == QStringLiteral("pupil"))
        f.state->selectStudent(f.state->students().at(1));
    QVERIFY(f.pressSubmit());
    QVERIFY(f.confirm("mobileMoneyConfirmSend"));
    QTRY_COMPARE(postsOf(f.server()).size(), 2);
    const QList<RecordedRequest> posts = postsOf(f.server());
    QVERIFY(!keyOf(posts[1]).isEmpty());
    // The second send carries a key, and it differs from the first send's key.
    QVERIFY(keyOf(posts[1]) != keyOf(posts[0]));
    QTRY_VERIFY(!f.state->submitting());
}

void MobileMoneyPaymentScreenTest::receipt_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("launcher"); // "opens", "refuses" or "throws"
    QTest::addColumn<bool>("launched");
    QTest::addColumn<QString>("snackBar");
    // An answer shaped as data.url, with a web address in it.
    const QByteArray link(R"({"data": {"url": "https://recus.example/R-9.pdf"}})");
    QTest::newRow("opened") << 200 << link << "opens" << true << QString();
    QTest::newRow("launcher refuses") << 200 << link << "refuses" << true << "Impossible d’ouvrir le reçu PDF.";
    QTest::newRow("launcher fails otherwise") << 200 << link << "throws" << true << "Impossible d’ouvrir le reçu PDF.";
    // A link that is not a web address is never passed to the opener, and the user is told the
    // link is unavailable.
    QTest::newRow("no web address") << 200 << QByteArray(R"({"data": {"url": "file:///etc/passwd"}})") << "opens"
                                    << false << "Le lien du reçu est indisponible.";
    QTest::newRow("no url") << 200 << QByteArray(R"({"data": {}})") << "opens" << false
                            << "Le lien du reçu est indisponible.";
    // A 409 answer's error message is shown in the snack bar.
    QTest::newRow("refused by the server")
        << 409 << QByteArray(R"({"error": {"code": "receipt_pending", "message": "Reçu en préparation."}})") << "opens"
        << false << "Reçu en préparation.";
}

void MobileMoneyPaymentScreenTest::receipt()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, launcher);
    QFETCH(bool, launched);
    QFETCH(QString, snackBar);
    // A successful request with a receipt number, so its card offers the receipt button.
    ScreenFixture f(Json::array({request("paid", "successful", Json{{"payment", {{"receipt_number", "R-9"}}}})}));
    const QString path = transactionPath("paid") + QStringLiteral("/receipt-link");
    FakeReply reply = FakeReply::json(status, Json::parse(answer.toStdString()));
    // A 300 ms delay leaves time to see the spinner and the disabled button while the link is
    // fetched.
    reply.delayMs = 300;
    f.server().answer(path, reply);
    QVERIFY(f.open());
    QStringList opened;
    // Replaces the launcher with a coroutine that records each URL. It answers true only in
    // "opens" mode. In "throws" mode it throws, and the page must treat this like a refusal.
    f.state->setUrlOpener([&opened, launcher](QString url) -> QCoro::Task<bool> {
        opened.append(url);
        if (launcher == QStringLiteral("throws"))
            throw std::runtime_error("no launcher");
        co_return launcher == QStringLiteral("opens");
    });
    QVERIFY(f.shown("transactionReceipt"));
    QVERIFY(f.harness.click(f.item("transactionReceipt")));
    // During the fetch the spinner shows and the button is disabled. It comes back once
    // openingReceipt is empty again.
    QTRY_VERIFY(f.shown("transactionReceiptSpinner"));
    QVERIFY(!f.item("transactionReceipt")->isEnabled());
    QTRY_VERIFY(f.state->openingReceipt().isEmpty());
    QTRY_VERIFY(f.item("transactionReceipt")->isEnabled());
    QCOMPARE(f.harness.snackBars().current(), snackBar);
    // The URL reaches the opener only in rows where it is expected to launch.
    QCOMPARE(opened, launched ? QStringList{QStringLiteral("https://recus.example/R-9.pdf")} : QStringList());
}

void MobileMoneyPaymentScreenTest::receiptIsNeverTakenFromTheCache()
{
    ScreenFixture f(Json::array({request("paid", "successful", Json{{"payment", {{"receipt_number", "R-9"}}}})}));
    f.server().answer(transactionPath("paid") + QStringLiteral("/receipt-link"),
                      FakeReply::ok(Json{{"url", "https://recus.example/R-9.pdf"}}));
    QVERIFY(f.open());
    QStringList opened;
    f.state->setUrlOpener([&opened](QString url) -> QCoro::Task<bool> {
        opened.append(url);
        co_return true;
    });
    QVERIFY(f.harness.click(f.item("transactionReceipt")));
    // The first click, while online, fetches the link and opens it.
    QTRY_COMPARE(opened.size(), 1);
    QTRY_VERIFY(f.state->openingReceipt().isEmpty());

    // The link is cached now, but an old link may have expired: without a connection it is refused.
    f.server().goOffline();
    QVERIFY(f.harness.click(f.item("transactionReceipt")));
    // Offline, the second click fails with the connection message, and the opener is not called
    // again.
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Connexion requise pour ouvrir le reçu."));
    QTRY_VERIFY(f.state->openingReceipt().isEmpty());
    QCOMPARE(opened.size(), 1);
}

// QTEST_MAIN supplies main() and runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(MobileMoneyPaymentScreenTest)
#include "test_mobile_money_payment_screen.moc"
