// The project contracts screen as a real view over a loopback server: the cards and their menus,
// an empty and a failed list, the signature dialog with what it sends, the link dialog's copy
// and open, and a refused request.
#include "screens/project_contract_management_screen/project_contract_management_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "support/view_queries.h"
#include "support/wait_for.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtGui/QClipboard>
#include <QtGui/QColor>
#include <QtGui/QGuiApplication>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Both the list (GET) and the signature request (POST) use this one path, so loads() and posts()
// tell a reload from a request by method alone.
const QString kPath = QStringLiteral("/api/project-contracts");
// The default POST answer carries this address; the link dialog's text, the clipboard and the
// opened list are all compared against it.
const QString kLink = QStringLiteral("https://signature.ecole.test/s/abc123");

// The addresses are set apart: moc reads a raw string's "//" as the start of a comment, loses
// track of the quotes and then finds no test class in the file.
Json contracts()
{
    // Row 0 is signed and has a signer. Row 1 has no client name, so its card title falls back to
    // "Client", and it asks for activation on signature. Row 2 has no establishment and no offer,
    // and its status "resilie" is expected to show as a draft.
    Json list = Json::parse(R"([
      {"id": 31, "client_name": "Collège Saint-Michel", "establishment": "Site Nord", "offer": "Transport",
       "status": "signe", "signed_by": "Mireille Assi"},
      {"id": 32, "establishment": "Site Sud", "offer": "Cantine", "activate_on_signature": true},
      {"id": 33, "client_name": "Lycée Moderne", "status": "resilie"}])");
    // Only rows 0 and 1 get a document. Row 2 keeps none, which is what openPdf relies on for its
    // "no document" snack bar.
    list[0]["pdf_url"] = "https://docs.ecole.test/ct-31.pdf";
    list[1]["pdf_url"] = "https://docs.ecole.test/ct-32.pdf";
    return list;
}

// Built once at static initialisation. Each fixture takes its own copy, so a test that edits
// f.list never changes what the next test starts from.
const Json kContracts = contracts();

// Addresses the screen asked to open, in order.
QStringList &opened()
{
    // This is a function-local static, so it already exists when initTestCase installs the opener
    // and it outlives every fixture. ScreenFixture clears it on construction, so a test sees only
    // the addresses it caused to be opened.
    static QStringList addresses;
    return addresses;
}

// Builds the error body the screen reads. The tests expect its message back word for word, in the
// error label (503) or in a snack bar (409).
FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// A signed-in admin session, a 1100×900 window and two routes on kPath. The tests reach the screen
// through open() and the name-based query helpers.
struct ScreenFixture {
    // list and answer are shared pointers captured by the routes. A test that edits *f.list or
    // *f.answer changes what the next GET or POST returns, without routing again.
    explicit ScreenFixture(Json contracts = kContracts)
        : s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_ADMIN")})
        , harness(QSize(1100, 900))
        , list(std::make_shared<Json>(std::move(contracts)))
        , answer(std::make_shared<Json>(Json{{"id", 32}, {"signature_url", json::toStd(kLink)}}))
    {
        // Cleared here rather than in cleanup(), because the opener is installed once for the
        // whole run.
        opened().clear();
        // The lambda captures the pointer by value and dereferences it only when a request
        // arrives, so it always serves the list as it is at that moment.
        server().route("GET", kPath, [list = list](const RecordedRequest &) { return FakeReply::ok(*list); });
        server().route("POST", kPath, [answer = answer](const RecordedRequest &) { return FakeReply::ok(*answer); });
    }

    FakeServer &server() { return s.fixture.server; }

    // Creates the screen with the session as a property, then finds its state by object name and
    // waits for the first load to end. Any failing step returns false, so one QVERIFY covers them
    // all.
    bool open()
    {
        screen = harness.createScreen(QStringLiteral("ProjectContractManagementScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<ProjectContractManagementScreenState>(QStringLiteral("projectContractsState"));
        return screen && state && waitIdle();
    }
    bool waitIdle()
    {
        // After loading turns false, one more frame is awaited so the items reflect the new state
        // before the test reads them.
        return QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) && harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    // False both for an item that does not exist and for one that is hidden.
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    // An absent item gives an empty string, so a comparison fails with a readable message instead
    // of dereferencing null.
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    QList<QQuickItem *> visible(const char *name) const { return test::visibleItems(harness, QLatin1String(name)); }
    QStringList texts(const char *name) const { return test::visibleTexts(harness, QLatin1String(name)); }
    QList<Json> posts() const { return test::bodiesTo(s.fixture.server, kPath); }
    // Counts only GETs to kPath; each test takes a baseline after open() and compares reload
    // counts against it.
    int loads() const { return test::countTo(s.fixture.server, kPath, "GET"); }
    // Opens the menu of the card at `row` (top to bottom) and gives its visible entries' texts.
    QStringList openMenu(int row)
    {
        // A row past the last visible card returns an empty list, which runEntry treats as
        // failure.
        const QList<QQuickItem *> buttons = visible("projectContractMenuButton");
        if (row >= buttons.size() || !harness.click(buttons.at(row)))
            return {};
        // Every menu in these tests lists the PDF entry, so its appearance is the sign that the
        // popup opened.
        if (!QTest::qWaitFor([this] { return !visible("projectContractOpenPdf").isEmpty(); }, test::kWaitMs) ||
            !harness.waitForFrame())
            return {};
        // For the signed contract this gives one entry; for the others, two.
        QStringList entries = texts("projectContractOpenPdf");
        entries.append(texts("projectContractRequestSignature"));
        return entries;
    }
    bool runEntry(int row, const char *entry)
    {
        // Clicks the first visible entry of that name. The callers close each menu before opening
        // the next, so only one menu's entries are visible at a time.
        if (openMenu(row).isEmpty())
            return false;
        const QList<QQuickItem *> entries = visible(entry);
        return !entries.isEmpty() && harness.click(entries.first());
    }

    SessionFixture s;
    QmlHarness harness;
    std::shared_ptr<Json> list;
    std::shared_ptr<Json> answer;
    // Both stay null until open() has created the screen and found its state.
    QQuickItem *screen = nullptr;
    ProjectContractManagementScreenState *state = nullptr;
};

} // namespace

class ProjectContractsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void cardsShowStatusSignerAndEntries();
    void emptyThenFailedLoad();
    void openPdf();
    void oneBadLinkSpoilsOnlyItsContract();
    void signatureDialog_data();
    void signatureDialog();
    void linkDialogCopiesAndOpens();
    void answerWithoutUsableLinkOnlyReloads_data();
    void answerWithoutUsableLinkOnlyReloads();
    void refusedRequestIsReportedWithoutReload();
    void secondRequestWhileOneRunsSendsNothing();
};

void ProjectContractsScreenTest::initTestCase()
{
    // Installed once for the whole run, so any address the state opens goes into opened() and
    // nothing is launched.
    ProjectContractManagementScreenState::setUrlOpener([](const QString &url) { opened().append(url); });
}

void ProjectContractsScreenTest::cleanup()
{
    // Runs after every test function and fails it if the QML engine printed warnings.
    QmlHarness::verifyNoWarnings();
}

void ProjectContractsScreenTest::cardsShowStatusSignerAndEntries()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QCOMPARE(f.text("projectContractsTitle"), QStringLiteral("Contrats et signatures"));
    // Row 1 has no client name and is expected to show the fallback title "Client".
    QTRY_COMPARE(f.texts("projectContractTitle"), (QStringList{"Collège Saint-Michel", "Client", "Lycée Moderne"}));
    // Row 2 has neither establishment nor offer: the fallback stands for the place, and nothing
    // follows the separator.
    QCOMPARE(f.texts("projectContractLine"),
             (QStringList{"Site Nord · Transport", "Site Sud · Cantine", "Sans établissement · "}));
    QCOMPARE(f.texts("projectContractChipText"), (QStringList{"Signé", "Brouillon", "Brouillon"}));
    const QList<QQuickItem *> chips = f.visible("projectContractChipText");
    // Each status has its own chip colour; both drafts share the second colour.
    QCOMPARE(chips.at(0)->property("color").value<QColor>(), QColor("#2E7D32"));
    QCOMPARE(chips.at(1)->property("color").value<QColor>(), QColor("#546E7A"));
    // Only row 0 names a signer, so exactly one signer line shows.
    QCOMPARE(f.texts("projectContractSignedBy"), QStringList{"Signé par Mireille Assi"});
    QVERIFY(!f.shown("projectContractsEmpty"));
    QVERIFY(!f.shown("projectContractsProgress"));

    QCOMPARE(test::accessibleName(f.visible("projectContractMenuButton").first()),
             QStringLiteral("Actions du contrat"));
    // A signed contract offers only its PDF; the draft and the terminated contract also offer a
    // signature link.
    QCOMPARE(f.openMenu(0), QStringList{"Ouvrir le PDF"});
    // Waiting for the entries to vanish before the next openMenu keeps visible() from mixing two
    // menus' entries.
    f.harness.pressKey(Qt::Key_Escape);
    QTRY_VERIFY(f.visible("projectContractOpenPdf").isEmpty());
    QCOMPARE(f.openMenu(1), (QStringList{"Ouvrir le PDF", "Générer le lien de signature"}));
    f.harness.pressKey(Qt::Key_Escape);
    QTRY_VERIFY(f.visible("projectContractOpenPdf").isEmpty());
    QCOMPARE(f.openMenu(2), (QStringList{"Ouvrir le PDF", "Générer le lien de signature"}));
    f.harness.pressKey(Qt::Key_Escape);
    QTRY_VERIFY(f.visible("projectContractOpenPdf").isEmpty());
}

void ProjectContractsScreenTest::emptyThenFailedLoad()
{
    // Starts from an empty array; the later steps edit the shared list to make it non-empty.
    ScreenFixture f(Json::array());
    QVERIFY(f.open());
    QTRY_VERIFY(f.shown("projectContractsEmpty"));
    QCOMPARE(f.text("projectContractsEmpty"), QStringLiteral("Aucun contrat disponible."));

    *f.list = kContracts;
    // The edited list is served by the route on this reload.
    test::waitFor(f.state->reload());
    QTRY_COMPARE(f.texts("projectContractTitle").size(), 3);

    // answerNext overrides only the next request to kPath, so the following reload gets the
    // route's list again.
    f.server().answerNext(kPath, failure(503, "Service indisponible."));
    test::waitFor(f.state->reload());
    QTRY_VERIFY(f.shown("projectContractsError"));
    QCOMPARE(f.text("projectContractsError"), QStringLiteral("Service indisponible."));
    // A failed reload keeps the cards of the last good load under the error.
    QCOMPARE(f.texts("projectContractTitle").size(), 3);

    test::waitFor(f.state->reload());
    QTRY_VERIFY(!f.shown("projectContractsError"));
}

// Row 1 opens its document; row 2, which has none, only shows a snack bar.
void ProjectContractsScreenTest::openPdf()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.texts("projectContractTitle").size(), 3);
    QVERIFY(f.runEntry(1, "projectContractOpenPdf"));
    QTRY_COMPARE(opened(), QStringList{"https://docs.ecole.test/ct-32.pdf"});

    // A contract without its document says so rather than opening nothing.
    QTRY_VERIFY(f.visible("projectContractOpenPdf").isEmpty());
    QVERIFY(f.runEntry(2, "projectContractOpenPdf"));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Aucun document n’est disponible pour ce contrat."));
    // No second address was opened and no POST was sent.
    QCOMPARE(opened().size(), 1);
    QCOMPARE(f.posts().size(), 0);
}

// A relative document address opens on the server's host; a hostile one is refused alone, and the
// list, online or from the cache, still shows every contract.
void ProjectContractsScreenTest::oneBadLinkSpoilsOnlyItsContract()
{
    // Row 1's document address becomes relative and row 2's becomes a local file address. Neither
    // stops the list from loading.
    Json list = kContracts;
    list[1]["pdf_url"] = "/media/contrats/ct-32.pdf";
    list[2]["pdf_url"] = "file:///C:/Windows/system32/calc.exe";
    ScreenFixture f(list);
    QVERIFY(f.open());
    QTRY_COMPARE(f.texts("projectContractTitle"), (QStringList{"Collège Saint-Michel", "Client", "Lycée Moderne"}));
    QVERIFY(!f.shown("projectContractsError"));

    QVERIFY(f.runEntry(1, "projectContractOpenPdf"));
    QTRY_COMPARE(opened().size(), 1);
    // The host is not compared, only that the address became an http(s) one with some host, while
    // its path stayed unchanged.
    const QUrl resolved(opened().first());
    QVERIFY2(resolved.scheme().startsWith(QLatin1String("http")) && !resolved.host().isEmpty(),
             qPrintable(opened().first()));
    QCOMPARE(resolved.path(), QStringLiteral("/media/contrats/ct-32.pdf"));

    QTRY_VERIFY(f.visible("projectContractOpenPdf").isEmpty());
    // The file address is refused with its own message, and the opened list keeps its single
    // entry.
    QVERIFY(f.runEntry(2, "projectContractOpenPdf"));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Le lien du document de ce contrat est invalide."));
    QCOMPARE(opened().size(), 1);

    // From the cache the same list shows the same three contracts.
    f.server().goOffline();
    test::waitFor(f.state->reload());
    QVERIFY(f.s.session.api().lastResponseOffline());
    QCOMPARE(f.texts("projectContractTitle"), (QStringList{"Collège Saint-Michel", "Client", "Lycée Moderne"}));
    QVERIFY(!f.shown("projectContractsError"));
}

// A row with an empty body means no request may be sent.
void ProjectContractsScreenTest::signatureDialog_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("how"); // "cancel", "escape", "confirm" or "toggle and confirm"
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("switchOn");
    QTest::addColumn<QByteArray>("body"); // empty: nothing is sent
    const QString client = QStringLiteral(
        "Un nouveau lien de 14 jours sera créé pour Client. Le précédent lien éventuel deviendra inutilisable.");
    const QString lycee = QStringLiteral(
        "Un nouveau lien de 14 jours sera créé pour Lycée Moderne. Le précédent lien éventuel deviendra inutilisable.");
    // Row 1's switch starts on because that contract asks for activation on signature; row 2's
    // starts off.
    QTest::newRow("cancelled") << 1 << "cancel" << client << true << QByteArray();
    QTest::newRow("dismissed") << 2 << "escape" << lycee << false << QByteArray();
    QTest::newRow("confirmed as it was")
        << 1 << "confirm" << client << true
        << QByteArray(R"({"action":"request_signature","contract_id":32,"activate_on_signature":true})");
    // Toggling row 2's switch from off to on must send true, for contract 33.
    QTest::newRow("switched on")
        << 2 << "toggle and confirm" << lycee << false
        << QByteArray(R"({"action":"request_signature","contract_id":33,"activate_on_signature":true})");
}

void ProjectContractsScreenTest::signatureDialog()
{
    QFETCH(int, row);
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(bool, switchOn);
    QFETCH(QByteArray, body);
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.texts("projectContractTitle").size(), 3);
    // Baseline of GETs, so the only reload checked is the one the dialog triggers.
    const int loads = f.loads();
    QVERIFY(f.runEntry(row, "projectContractRequestSignature"));
    QTRY_VERIFY(f.item("projectContractSignatureDialog"));
    QVERIFY(f.harness.waitForFrame());
    QCOMPARE(f.text("projectContractSignatureText"), text);
    // The switch's initial state comes from the chosen contract's activate_on_signature.
    QCOMPARE(f.item("projectContractActivateSwitch")->property("checked").toBool(), switchOn);
    QCOMPARE(f.text("projectContractActivateSwitch"), QStringLiteral("Activer l’offre après signature"));

    if (how == QLatin1String("cancel"))
        QVERIFY(f.harness.click(f.item("projectContractSignatureCancel")));
    else if (how == QLatin1String("escape"))
        f.harness.pressKey(Qt::Key_Escape);
    else {
        if (how.startsWith(QLatin1String("toggle")))
            QVERIFY(f.harness.click(f.item("projectContractActivateSwitch")));
        QVERIFY(f.harness.click(f.item("projectContractSignatureConfirm")));
    }

    // After the dialog closes, the 150 ms wait gives any late request time to be recorded before
    // asserting that neither a POST nor a reload happened.
    if (body.isEmpty()) {
        QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
        QTest::qWait(150);
        QCOMPARE(f.posts().size(), 0);
        QCOMPARE(f.loads(), loads);
        return;
    }
    // The link dialog follows the POST's answer, and exactly one body was sent, equal to the
    // expected one.
    QTRY_VERIFY(f.item("projectContractLinkDialog"));
    QCOMPARE(f.posts(), QList<Json>{Json::parse(body.toStdString())});
    QCOMPARE(f.loads(), loads); // the reload waits for the link dialog
    f.harness.pressKey(Qt::Key_Escape);
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // Closing the link dialog triggers exactly one reload.
    QTRY_COMPARE(f.loads(), loads + 1);
    QVERIFY(f.waitIdle());
}

void ProjectContractsScreenTest::linkDialogCopiesAndOpens()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.texts("projectContractTitle").size(), 3);
    QVERIFY(f.runEntry(1, "projectContractRequestSignature"));
    QTRY_VERIFY(f.item("projectContractSignatureConfirm"));
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.harness.click(f.item("projectContractSignatureConfirm")));
    QTRY_VERIFY(f.item("projectContractLinkDialog"));
    QVERIFY(f.harness.waitForFrame());
    QCOMPARE(f.text("projectContractLinkText"), kLink);

    // Cleared first so a value left over from earlier cannot satisfy the clipboard check.
    QGuiApplication::clipboard()->clear();
    QVERIFY(f.harness.click(f.item("projectContractLinkCopy")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Lien copié."));
    QCOMPARE(QGuiApplication::clipboard()->text(), kLink);
    // Copying leaves the link dialog open.
    QCOMPARE(f.harness.dialogs().openCount(), 1);

    QVERIFY(f.harness.click(f.item("projectContractLinkOpen")));
    // Opening hands the link to the opener and also leaves the dialog open.
    QTRY_COMPARE(opened(), QStringList{kLink});
    QCOMPARE(f.harness.dialogs().openCount(), 1);
}

void ProjectContractsScreenTest::answerWithoutUsableLinkOnlyReloads_data()
{
    // An empty snackBar means no message is expected at all.
    QTest::addColumn<QString>("link"); // empty: the answer has none
    QTest::addColumn<QString>("snackBar");
    QTest::newRow("no link") << QString() << QString();
    QTest::newRow("unusable link") << "javascript:alert(1)"
                                   << "Le lien de signature fourni par le serveur est invalide.";
}

// The server has replaced the old link either way: the list reloads to show it, and a link that
// cannot be handed over is said to be bad rather than shown.
void ProjectContractsScreenTest::answerWithoutUsableLinkOnlyReloads()
{
    QFETCH(QString, link);
    QFETCH(QString, snackBar);
    ScreenFixture f;
    *f.answer = Json{{"id", 32}, {"status", "signature_en_attente"}};
    if (!link.isEmpty())
        (*f.answer)["signature_url"] = json::toStd(link);
    QVERIFY(f.open());
    QTRY_COMPARE(f.texts("projectContractTitle").size(), 3);
    const int loads = f.loads();
    (*f.list)[1]["status"] = "signature_en_attente";
    QVERIFY(f.runEntry(1, "projectContractRequestSignature"));
    QTRY_VERIFY(f.item("projectContractSignatureConfirm"));
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.harness.click(f.item("projectContractSignatureConfirm")));
    // One reload follows, with no link dialog in between.
    QTRY_COMPARE(f.loads(), loads + 1);
    QVERIFY(f.waitIdle());
    QCOMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.harness.snackBars().current(), snackBar);
    // The reload replaced row 1's draft chip with the pending one.
    QTRY_COMPARE(f.texts("projectContractChipText"), (QStringList{"Signé", "Signature en attente", "Brouillon"}));
}

void ProjectContractsScreenTest::refusedRequestIsReportedWithoutReload()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.texts("projectContractTitle").size(), 3);
    const int loads = f.loads();
    // The next request to kPath is this test's POST, so it gets the 409.
    f.server().answerNext(kPath, failure(409, "Ce contrat est déjà signé."));
    QVERIFY(f.runEntry(2, "projectContractRequestSignature"));
    QTRY_VERIFY(f.item("projectContractSignatureConfirm"));
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.harness.click(f.item("projectContractSignatureConfirm")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Ce contrat est déjà signé."));
    // The 150 ms wait lets a wrong reload or dialog appear before it is ruled out.
    QTest::qWait(150);
    QCOMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.loads(), loads);
}

void ProjectContractsScreenTest::secondRequestWhileOneRunsSendsNothing()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.texts("projectContractTitle").size(), 3);
    // The answer is queued and then held, so the POST stays outstanding until release().
    f.server().answerNext(kPath, FakeReply::ok(*f.answer));
    f.server().hold(kPath);
    QVERIFY(f.runEntry(1, "projectContractRequestSignature"));
    QTRY_VERIFY(f.item("projectContractSignatureConfirm"));
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.harness.click(f.item("projectContractSignatureConfirm")));
    // One POST is recorded while its answer is held.
    QTRY_COMPARE(f.posts().size(), 1);
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // The fading popup still catches presses until it is gone.
    QTRY_VERIFY(!f.item("projectContractSignatureDialog"));

    // While the answer is out, the card shows it and its entry takes no second press.
    QCOMPARE(f.visible("projectContractSigningBusy").size(), 1);
    QCOMPARE(f.openMenu(1), (QStringList{"Ouvrir le PDF", "Générer le lien de signature"}));
    QQuickItem *entry = f.visible("projectContractRequestSignature").first();
    // The entry is still listed but disabled; the click lands, yet after 100 ms no dialog has
    // opened.
    QVERIFY(!entry->isEnabled());
    QVERIFY(f.harness.click(entry));
    QTest::qWait(100);
    QCOMPARE(f.harness.dialogs().openCount(), 0);
    f.harness.pressKey(Qt::Key_Escape);
    QTRY_VERIFY(f.visible("projectContractOpenPdf").isEmpty());
    // The state refuses too, whoever asks it; another contract is not held up.
    f.state->requestSignature(1);
    QTest::qWait(100);
    QCOMPARE(f.harness.dialogs().openCount(), 0);
    QVERIFY(f.state->isSigning(32));
    QVERIFY(!f.state->isSigning(33));

    // Releasing the answer opens the link dialog and clears contract 32's signing flag; no second
    // POST was sent.
    f.server().release(kPath);
    QTRY_VERIFY(f.item("projectContractLinkDialog"));
    QVERIFY(!f.state->isSigning(32));
    QCOMPARE(f.posts().size(), 1);
    f.harness.pressKey(Qt::Key_Escape);
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QVERIFY(f.waitIdle());
    // After the dialog closes and the reload ends, the busy marker is gone and the POST count is
    // still one.
    QTRY_VERIFY(f.visible("projectContractSigningBusy").isEmpty());
    QCOMPARE(f.posts().size(), 1);
}

QTEST_MAIN(ProjectContractsScreenTest)
#include "test_project_contracts_screen.moc"
