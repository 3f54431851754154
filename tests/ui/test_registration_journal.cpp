// The registration journal as a real bottom sheet over the loopback server: its conflicts first,
// then the history, its load states, and what a decision does (and does not do) to a conflict.
#include "screens/common/screen_components.h"
#include "screens/students_screen/registration_journal_sheet_state.h"
#include "services/json.h"
#include "services/offline_store.h"
#include "services/sync_api.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "support/wait_for.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <algorithm>
#include <memory>
#include <optional>

namespace {

// A fixed instant, so conflict times and their order do not depend on the clock. addConflict
// offsets from it by secondsLater.
const QDateTime kDetected = QDateTime::fromSecsSinceEpoch(1'700'000'000);

// Its numeric id 9 is what the tests expect in the resolve path. Its student is shown last name
// first on the conflict card.
const Json kServerVersion = Json::parse(
    R"({"id": 9, "student": {"id": 4, "last_name": "Kone", "first_name": "Awa"}, "class": {"id": 2, "name": "CM2"}})");

// Three history rows. One is queued locally (string id, pending). One is under review (id 9). One
// has neither a date nor a sync status and is expected to read as synchronised, with its subtitle
// starting at the separator.
const Json kRows = Json::parse(R"([
    {"id": "local:op-2", "student": {"id": 5, "last_name": "Diop Moussa"}, "class": {"id": 3, "name": "6e A"},
     "registration_date": "2024-09-03", "type": "inscription", "offline_operation_id": "op-2", "sync_status": "pending"},
    {"id": 9, "student": {"last_name": "Kone", "first_name": "Awa"}, "class": {"name": "CM2"},
     "registration_date": "2024-09-02", "type": "reinscription", "sync_status": "review"},
    {"id": 8, "student": {"last_name": "Sow"}, "class": {"name": "CE1"}, "type": "inscription"}])");

Json listDocument(const Json &rows)
{
    // A single page whose total_items is the number of rows given.
    return Json{{"data", rows},
                {"meta", {{"pagination", {{"page", 1}, {"total_pages", 1}, {"total_items", rows.size()}}}}}};
}

Json errorDocument(const char *message)
{
    // The sheet shows the message as written, in its error label or a snack bar.
    return Json{{"error", {{"code", "refused"}, {"message", message}}}};
}

// A signed-in administrator whose server lists `rows`, a journal seeded by the test, and the sheet.
struct JournalFixture {
    explicit JournalFixture(const Json &rows = kRows)
    {
        // answer (not answerNext) serves every list request until a test replaces it or queues a
        // one-off answer.
        server().answer("/api/registrations", FakeReply::json(200, listDocument(rows)));
    }

    FakeServer &server() { return s.fixture.server; }
    OfflineStore &store() { return *s.fixture.store; }

    // Journals a conflict whose queued change went to `path`, as the replay does.
    void addConflict(const QString &id, const QString &path, const Json &body, std::optional<Json> existing,
                     int secondsLater)
    {
        // The outbox entry and the conflict share the same id, which is how a decision on a card
        // reaches its queued change.
        OfflineMutation entry;
        entry.id = id;
        entry.method = QStringLiteral("POST");
        entry.path = path;
        entry.body = body;
        entry.createdAt = kDetected;
        entry.idempotencyKey = id;
        // Only the failed copy of the entry is queued, with the refusal text attached.
        test::waitFor(store().enqueue(entry.failed(QStringLiteral("Déjà inscrit"), true)));
        const OfflineConflict conflict{id,
                                       QStringLiteral("Cet élève a déjà une inscription active."),
                                       body,
                                       std::move(existing),
                                       kDetected.addSecs(secondsLater),
                                       std::nullopt};
        test::waitFor(store().recordConflict(conflict));
    }

    void addRegistrationConflict(const QString &id = QStringLiteral("op-1"),
                                 std::optional<Json> existing = kServerVersion)
    {
        // The client_display fields supply the card's local line. Without an existing version, the
        // server line says that version is unavailable.
        const Json body{{"student_id", 4},
                        {"class_id", 2},
                        {"registration_date", "2024-09-02"},
                        {"type", "reinscription"},
                        {"status", "actif"},
                        {"client_operation_id", json::toStd(id)},
                        {"client_display_student", "Awa Kone"},
                        {"client_display_class", "CM2"}};
        // Detected at kDetected itself, before any conflict added with a positive offset.
        addConflict(id, QStringLiteral("/api/registrations"), body, std::move(existing), 0);
    }

    // Opens the sheet as the pupils screen does; `state` is its state object.
    bool open()
    {
        // Opened through the same component lookup and bottom sheet call the pupils screen uses.
        // It returns false if the component is not found.
        QQmlComponent *component = screens::componentFor(harness.engine(), QStringLiteral("RegistrationJournalSheet"));
        if (!component)
            return false;
        const QVariantMap properties{{QStringLiteral("session"), QVariant::fromValue(&s.session)}};
        // The task is stored rather than awaited, so open() returns while the sheet is still
        // showing.
        result.emplace(harness.dialogs().openBottomSheet(QVariant::fromValue(component), properties));
        state = harness.find<QObject>(QStringLiteral("registrationJournalState"));
        // True only when exactly one dialog is open and its state object was found.
        return harness.dialogs().openCount() == 1 && state;
    }

    bool loaded()
    {
        // The state is held as a plain QObject, so loading is read as a property.
        return QTest::qWaitFor([this] { return !state->property("loading").toBool(); }, test::kWaitMs) &&
               harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }

    // The visible items of that name from top to bottom.
    QList<QQuickItem *> shown(const char *name) const
    {
        QList<QQuickItem *> items;
        // findAll can return hidden delegates; only visible items are kept.
        for (QObject *candidate : harness.findAll(QLatin1String(name))) {
            auto *visual = qobject_cast<QQuickItem *>(candidate);
            if (visual && visual->isVisible())
                items.append(visual);
        }
        // Sorting by scene y makes index 0 the topmost item, which is the order the tests index
        // cards and rows by.
        std::sort(items.begin(), items.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return items;
    }

    static QString childText(QQuickItem *parent, const char *name)
    {
        // Searches all descendants of the item. An absent child gives an empty string, so the
        // comparison fails instead of crashing.
        auto *child = parent->findChild<QQuickItem *>(QLatin1String(name));
        return child ? child->property("text").toString() : QString();
    }

    bool snackBarSays(const QString &text) const
    {
        // Waits up to kWaitMs for the current snack bar to say exactly this text.
        return QTest::qWaitFor([&] { return harness.snackBars().current() == text; }, test::kWaitMs);
    }

    SessionFixture s{SessionFixture::State::SignedIn, {QStringLiteral("ROLE_ADMIN")}};
    // The height of 720 is the one the sheet's 82% check is computed from.
    QmlHarness harness{QSize(1000, 720)};
    std::optional<QCoro::Task<DialogResult>> result;
    QObject *state = nullptr;
};

} // namespace

class RegistrationJournalTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void conflictsComeFirstThenHistory();
    void emptyJournalShowsOnlyHistory();
    void offlineJournalShowsWhatWasRegisteredHere();
    void failedLoadKeepsPreviousLists();
    void decisionSettlesConflict_data();
    void decisionSettlesConflict();
    void failedDecisionKeepsCard_data();
    void failedDecisionKeepsCard();
    void otherChangeKeptOnTheServerLeaves();
    void conflictTakesOneDecisionAtATime();
    void failedReloadAfterDecisionIsReported();
};

void RegistrationJournalTest::cleanup()
{
    QmlHarness::verifyNoWarnings();
}

void RegistrationJournalTest::conflictsComeFirstThenHistory()
{
    JournalFixture f;
    // The transport conflict is detected 60 s later, and it is expected on the top card.
    f.addRegistrationConflict();
    // A boarding record that names a pupil is listed too, and was detected later.
    f.addConflict(QStringLiteral("op-bus"), QStringLiteral("/api/transport/boardings"),
                  Json{{"student_id", 6}, {"trip_id", 3}}, std::nullopt, 60);
    QVERIFY(f.open());

    // It starts loading at once: the spinner in place of the lists, and no refresh meanwhile.
    QVERIFY(f.item("registrationJournalSpinner")->isVisible());
    QVERIFY(!f.item("registrationJournalRefresh")->isEnabled());
    QVERIFY(f.loaded());
    QVERIFY(!f.item("registrationJournalSpinner")->isVisible());
    QVERIFY(f.item("registrationJournalRefresh")->isEnabled());
    QCOMPARE(f.text("registrationJournalTitle"), QStringLiteral("Inscriptions : synchronisation"));
    QVERIFY(!f.item("registrationJournalError")->isVisible());

    // The heading counts both conflicts, including the one that is not a registration.
    QCOMPARE(f.text("registrationConflictHeading"), QStringLiteral("À vérifier (2)"));
    const QList<QQuickItem *> cards = f.shown("registrationConflictCard");
    QCOMPARE(cards.size(), 2);
    // The top card is the transport one: it has no server version and no display fields, so both
    // lines show placeholders.
    QCOMPARE(JournalFixture::childText(cards[0], "registrationConflictServer"),
             QStringLiteral("Serveur : Version serveur indisponible"));
    QCOMPARE(JournalFixture::childText(cards[0], "registrationConflictLocal"),
             QStringLiteral("Local : Élève — Classe"));
    QCOMPARE(JournalFixture::childText(cards[1], "registrationConflictMessage"),
             QStringLiteral("Cet élève a déjà une inscription active."));
    // The server line builds the name last name first, while the local line uses the display text
    // sent with the change.
    QCOMPARE(JournalFixture::childText(cards[1], "registrationConflictServer"),
             QStringLiteral("Serveur : Kone Awa — CM2"));
    QCOMPARE(JournalFixture::childText(cards[1], "registrationConflictLocal"),
             QStringLiteral("Local : Awa Kone — CM2"));
    for (QQuickItem *card : cards) {
        QVERIFY(card->findChild<QQuickItem *>(QStringLiteral("registrationKeepServer"))->isEnabled());
        QVERIFY(card->findChild<QQuickItem *>(QStringLiteral("registrationMergeLocal"))->isEnabled());
    }

    // The history follows the conflicts, in the list's order.
    QVERIFY(f.item("registrationHistoryHeading")->mapToScene(QPointF()).y() > cards[1]->mapToScene(QPointF()).y());
    QVERIFY(!f.item("registrationHistoryEmpty")->isVisible());
    const QList<QQuickItem *> rows = f.shown("registrationJournalRow");
    QCOMPARE(rows.size(), 3);
    // Rows without a date leave the subtitle starting at the separator, and a missing sync status
    // reads as synchronised.
    const QStringList expected[] = {{"Diop Moussa — 6e A", "2024-09-03 · Inscription", "En attente"},
                                    {"Kone Awa — CM2", "2024-09-02 · Réinscription", "À vérifier"},
                                    {"Sow — CE1", " · Inscription", "Synchronisée"}};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(JournalFixture::childText(rows[i], "registrationRowTitle"), expected[i][0]);
        QCOMPARE(JournalFixture::childText(rows[i], "registrationRowSubtitle"), expected[i][1]);
        QCOMPARE(JournalFixture::childText(rows[i], "registrationRowChip"), expected[i][2]);
    }

    // 82% of the window, whatever the content (the frame's padding included).
    auto *sheet = f.item("registrationJournalSheet");
    // The sheet's height plus 44 of frame padding must equal 82% of the 720 window (590.4), within
    // one pixel.
    QVERIFY(qAbs(sheet->height() + 44 - 720 * 0.82) <= 1);
    const QList<RecordedRequest> reads = f.server().requestsTo("/api/registrations");
    QCOMPARE(reads.size(), 1);
    // A single list request, for the first page of 50.
    QCOMPARE(reads.first().target, QStringLiteral("/api/registrations?page=1&itemsPerPage=50"));
}

void RegistrationJournalTest::emptyJournalShowsOnlyHistory()
{
    JournalFixture f(Json::array());
    QVERIFY(f.open());
    QVERIFY(f.loaded());
    // With no conflicts, the conflict heading hides, but the history heading and its empty text
    // still show.
    QVERIFY(!f.item("registrationConflictHeading")->isVisible());
    QVERIFY(f.shown("registrationConflictCard").isEmpty());
    QVERIFY(f.item("registrationHistoryHeading")->isVisible());
    QVERIFY(f.item("registrationHistoryEmpty")->isVisible());
    QCOMPARE(f.text("registrationHistoryEmpty"), QStringLiteral("Aucune inscription enregistrée sur cet appareil."));
}

void RegistrationJournalTest::offlineJournalShowsWhatWasRegisteredHere()
{
    JournalFixture f(Json::parse(R"([{"id": 8, "student": {"last_name": "Sow"}, "class": {"name": "CE1"},
                                      "registration_date": "2024-09-01", "type": "inscription"}])"));
    // The journal's own request was answered once, so its document is cached.
    QCOMPARE(test::waitFor(f.s.session.api().sync().registrations()).size(), 1);
    f.server().goOffline();
    // Created while offline, so it is only queued and lastResponseOffline() is then true.
    test::waitFor(f.s.session.api().sync().createRegistration(3, QStringLiteral("6e A"), 5,
                                                              QStringLiteral("Diop Moussa"),
                                                              QStringLiteral("reinscription")));
    QVERIFY(f.s.session.api().lastResponseOffline());

    QVERIFY(f.open());
    QVERIFY(f.loaded());
    QVERIFY(!f.item("registrationJournalError")->isVisible());
    // The queued registration is listed above the cached row, as pending.
    const QList<QQuickItem *> rows = f.shown("registrationJournalRow");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(JournalFixture::childText(rows[0], "registrationRowTitle"), QStringLiteral("Diop Moussa — 6e A"));
    // Only the suffix is checked, not the date shown before it.
    QVERIFY(JournalFixture::childText(rows[0], "registrationRowSubtitle").endsWith(QStringLiteral(" · Réinscription")));
    QCOMPARE(JournalFixture::childText(rows[0], "registrationRowChip"), QStringLiteral("En attente"));
    QCOMPARE(JournalFixture::childText(rows[1], "registrationRowTitle"), QStringLiteral("Sow — CE1"));
    QCOMPARE(JournalFixture::childText(rows[1], "registrationRowChip"), QStringLiteral("Synchronisée"));
}

void RegistrationJournalTest::failedLoadKeepsPreviousLists()
{
    JournalFixture f;
    f.addRegistrationConflict();
    // Only the first list request fails; the refresh then gets the route's normal answer.
    f.server().answerNext("/api/registrations", FakeReply::json(500, errorDocument("Service indisponible.")));
    QVERIFY(f.open());
    QVERIFY(f.loaded());
    // A first failure: its message in red above empty lists.
    QVERIFY(f.item("registrationJournalError")->isVisible());
    QCOMPARE(f.text("registrationJournalError"), QStringLiteral("Service indisponible."));
    QVERIFY(f.item("registrationHistoryEmpty")->isVisible());
    QVERIFY(f.shown("registrationConflictCard").isEmpty());

    QVERIFY(f.harness.click(f.item("registrationJournalRefresh")));
    QVERIFY(f.loaded());
    QVERIFY(!f.item("registrationJournalError")->isVisible());
    QCOMPARE(f.shown("registrationJournalRow").size(), 3);
    QCOMPARE(f.shown("registrationConflictCard").size(), 1);

    // A later failure leaves both lists of the last good load behind the message.
    f.server().answerNext("/api/registrations", FakeReply::json(500, errorDocument("Service indisponible.")));
    QVERIFY(f.harness.click(f.item("registrationJournalRefresh")));
    QVERIFY(f.loaded());
    QCOMPARE(f.text("registrationJournalError"), QStringLiteral("Service indisponible."));
    QCOMPARE(f.shown("registrationJournalRow").size(), 3);
    QCOMPARE(f.shown("registrationConflictCard").size(), 1);
}

void RegistrationJournalTest::decisionSettlesConflict_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("strategy");
    QTest::addColumn<QString>("message");

    QTest::newRow("keep server") << "registrationKeepServer"
                                 << "keep_server"
                                 << "Version serveur conservée.";
    QTest::newRow("merge local") << "registrationMergeLocal"
                                 << "merge_local"
                                 << "Informations locales fusionnées avec la version serveur.";
}

void RegistrationJournalTest::decisionSettlesConflict()
{
    QFETCH(QString, button);
    QFETCH(QString, strategy);
    QFETCH(QString, message);

    JournalFixture f;
    f.addRegistrationConflict();
    const QString resolvePath = QStringLiteral("/api/registrations/9/resolve-conflict");
    // The resolve path comes from the server version's id 9.
    f.server().answer(resolvePath, FakeReply::ok(kServerVersion));
    QVERIFY(f.open());
    QVERIFY(f.loaded());
    const QList<QQuickItem *> cards = f.shown("registrationConflictCard");
    QCOMPARE(cards.size(), 1);

    // The server now lists the settled registration without a conflict.
    Json settled = kRows;
    settled[1].erase("sync_status");
    f.server().answer("/api/registrations", FakeReply::json(200, listDocument(settled)));
    QVERIFY(f.harness.click(cards[0]->findChild<QQuickItem *>(button)));
    QVERIFY(f.snackBarSays(message));

    const QList<RecordedRequest> sent = f.server().requestsTo(resolvePath);
    QCOMPARE(sent.size(), 1);
    QCOMPARE(sent.first().json().at("strategy"), Json(json::toStd(strategy)));
    // The list was read again after the decision and the conflict has left it.
    QCOMPARE(f.server().countTo("/api/registrations"), 2);
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.shown("registrationConflictCard").isEmpty());
    QVERIFY(!f.item("registrationConflictHeading")->isVisible());
    QCOMPARE(JournalFixture::childText(f.shown("registrationJournalRow")[1], "registrationRowChip"),
             QStringLiteral("Synchronisée"));
    // The queued change has left the outbox and no sync is running.
    QVERIFY(test::waitFor(f.store().readOutbox()).isEmpty());
    QVERIFY(!f.s.session.syncing());
}

void RegistrationJournalTest::failedDecisionKeepsCard_data()
{
    QTest::addColumn<bool>("registration");
    QTest::addColumn<bool>("serverVersion");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");

    // The status column decides the server's answer: 0 means the resolve route is never set, and
    // -1 turns the server version into one with a non-numeric id.
    QTest::newRow("server version missing")
        << true << false << 0 << "La version serveur est absente : actualisez les inscriptions avant de décider.";
    QTest::newRow("server refuses") << true << true << 422 << "Décision refusée par le serveur.";
    QTest::newRow("server fails") << true << true << 500 << "Décision refusée par le serveur.";
    QTest::newRow("not a registration, merged") << false << true << 0
                                                << "Ce changement ne peut pas être décidé depuis le journal des "
                                                   "inscriptions.";
    // The server's version of a registration whose id is no number cannot be named in the path.
    QTest::newRow("server version without a numeric id")
        << true << false << -1 << "La version serveur est absente : actualisez les inscriptions avant de décider.";
}

// Whatever stops a decision, the change stays queued, the conflict stays listed and nothing says
// it was settled.
void RegistrationJournalTest::failedDecisionKeepsCard()
{
    QFETCH(bool, registration);
    QFETCH(bool, serverVersion);
    QFETCH(int, status);
    QFETCH(QString, message);

    JournalFixture f;
    std::optional<Json> existing = serverVersion ? std::optional<Json>(kServerVersion) : std::nullopt;
    // A negative status switches to a server version whose id cannot go in the path, then returns
    // to 0 so no route is set and no request is expected.
    if (status < 0) {
        existing = Json{{"id", "R-9"}};
        status = 0;
    }
    if (registration)
        f.addRegistrationConflict(QStringLiteral("op-1"), existing);
    else
        f.addConflict(QStringLiteral("op-1"), QStringLiteral("/api/payments"),
                      Json{{"student_id", 4}, {"amount", 5000}}, existing, 0);
    const QString resolvePath = QStringLiteral("/api/registrations/9/resolve-conflict");
    // Only with a non-zero status does the server answer the resolve path, with that error.
    if (status != 0)
        f.server().answer(resolvePath, FakeReply::json(status, errorDocument("Décision refusée par le serveur.")));
    QVERIFY(f.open());
    QVERIFY(f.loaded());
    // A snapshot compared at the end: a failed decision must leave the outbox exactly as it was.
    const QList<OfflineMutation> queuedBefore = test::waitFor(f.store().readOutbox());

    // Keeping the server's version of a change that is not a registration settles it (see
    // otherChangeKeptOnTheServerLeaves); only merging it fails.
    const QList<const char *> buttons = registration
                                            ? QList<const char *>{"registrationMergeLocal", "registrationKeepServer"}
                                            : QList<const char *>{"registrationMergeLocal"};
    for (const char *button : buttons) {
        const QList<QQuickItem *> cards = f.shown("registrationConflictCard");
        QCOMPARE(cards.size(), 1);
        QVERIFY(f.harness.click(cards[0]->findChild<QQuickItem *>(QLatin1String(button))));
        // Dismissed afterwards, so the same message still showing cannot satisfy the next button's
        // wait.
        QVERIFY(f.snackBarSays(message));
        f.harness.snackBars().dismiss();
        QVERIFY(f.harness.waitForFrame());
    }

    // When the server answers, each of the two buttons sends one request; when the decision stops
    // before the server, none is sent.
    QCOMPARE(f.server().countTo(resolvePath), status != 0 ? 2 : 0);
    QCOMPARE(f.server().countTo("/api/registrations"), 1); // no reload after a failure
    QCOMPARE(f.shown("registrationConflictCard").size(), 1);
    QCOMPARE(test::waitFor(f.store().readOutbox()), queuedBefore);
    QCOMPARE(test::waitFor(f.s.fixture.client->sync().registrationConflicts()).size(), 1);
}

// A payment that names a pupil is listed but cannot be settled with the server here: keeping the
// server's version removes it on this computer, without a request, and nothing stays listed.
void RegistrationJournalTest::otherChangeKeptOnTheServerLeaves()
{
    JournalFixture f;
    f.addConflict(QStringLiteral("op-1"), QStringLiteral("/api/payments"), Json{{"student_id", 4}, {"amount", 5000}},
                  kServerVersion, 0);
    QVERIFY(f.open());
    QVERIFY(f.loaded());
    const QList<QQuickItem *> cards = f.shown("registrationConflictCard");
    QCOMPARE(cards.size(), 1);
    // The request count before the click, so only later requests are checked for a payment or
    // resolve call.
    const int before = static_cast<int>(f.server().requests().size());
    QVERIFY(f.harness.click(cards[0]->findChild<QQuickItem *>(QLatin1String("registrationKeepServer"))));
    QVERIFY(f.snackBarSays(QStringLiteral("Version serveur conservée.")));
    // The card leaves without any request; the outbox and the stored conflict both end up empty.
    QTRY_VERIFY_WITH_TIMEOUT(f.shown("registrationConflictCard").isEmpty(), test::kWaitMs);
    for (const RecordedRequest &request : f.server().requests().mid(before))
        QVERIFY2(!request.path.startsWith(QLatin1String("/api/payments")) && !request.path.contains(u"resolve"),
                 qPrintable(request.path));
    QVERIFY(test::waitFor(f.store().readOutbox()).isEmpty());
    QVERIFY(test::waitFor(f.s.fixture.client->sync().registrationConflicts()).isEmpty());
}

void RegistrationJournalTest::conflictTakesOneDecisionAtATime()
{
    JournalFixture f;
    f.addRegistrationConflict();
    const QString resolvePath = QStringLiteral("/api/registrations/9/resolve-conflict");
    f.server().answer(resolvePath, FakeReply::ok(kServerVersion));
    QVERIFY(f.open());
    // Only the resolve path is held, so the list load that is still running is not stopped.
    f.server().hold(resolvePath);
    QVERIFY(f.loaded());

    // The card is looked up again on each call, since the list may have been rebuilt. With no
    // card, the result is null.
    const auto button = [&f](const char *name) {
        QQuickItem *card = f.shown("registrationConflictCard").value(0);
        return card ? card->findChild<QQuickItem *>(QLatin1String(name)) : nullptr;
    };
    QVERIFY(f.harness.click(button("registrationMergeLocal")));
    // The merge request is recorded but held, so the decision stays in progress.
    QVERIFY(QTest::qWaitFor([&f, &resolvePath] { return f.server().countTo(resolvePath) == 1; }, test::kWaitMs));
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(!button("registrationMergeLocal")->isEnabled());
    QVERIFY(!button("registrationKeepServer")->isEnabled());
    f.harness.click(button("registrationKeepServer")); // disabled: nothing happens
    // Even a call that bypasses the buttons does not send a second, contradicting decision.
    auto *journal = qobject_cast<RegistrationJournalSheetState *>(f.state);
    QVERIFY(journal);
    // The direct call must not add a second request; after release, only the merge was sent.
    journal->resolve(QStringLiteral("op-1"), RegistrationJournalSheetState::Decision::KeepServer);

    f.server().release(resolvePath);
    QVERIFY(f.snackBarSays(QStringLiteral("Informations locales fusionnées avec la version serveur.")));
    QCOMPARE(f.server().countTo(resolvePath), 1);
    QCOMPARE(f.server().requestsTo(resolvePath).first().json().at("strategy"), Json("merge_local"));
}

// The decision reached the server but the list could not be read again: the settled conflict is
// still on screen, so the sheet must say why rather than report a success.
void RegistrationJournalTest::failedReloadAfterDecisionIsReported()
{
    JournalFixture f;
    f.addRegistrationConflict();
    const QString resolvePath = QStringLiteral("/api/registrations/9/resolve-conflict");
    f.server().answer(resolvePath, FakeReply::ok(kServerVersion));
    QVERIFY(f.open());
    QVERIFY(f.loaded());
    // Records every non-empty snack bar text. Passing f.state as context ends the connection
    // together with the state.
    QStringList said;
    QObject::connect(&f.harness.snackBars(), &SnackBars::currentChanged, f.state, [&said, &f] {
        if (!f.harness.snackBars().current().isEmpty())
            said.append(f.harness.snackBars().current());
    });

    // The list reload that follows the decision is the request that fails.
    f.server().answerNext("/api/registrations", FakeReply::json(500, errorDocument("Service indisponible.")));
    const QList<QQuickItem *> cards = f.shown("registrationConflictCard");
    QCOMPARE(cards.size(), 1);
    QVERIFY(f.harness.click(cards[0]->findChild<QQuickItem *>(QStringLiteral("registrationMergeLocal"))));
    QVERIFY(f.snackBarSays(QStringLiteral("Service indisponible.")));
    QVERIFY(f.loaded());
    // Only the failure was ever said: no success message showed before or after it.
    QCOMPARE(said, QStringList{"Service indisponible."});
    QCOMPARE(f.server().countTo(resolvePath), 1);
    // The decision was sent once, and the list was read twice: once at open and once for the
    // failed reload.
    QCOMPARE(f.server().countTo("/api/registrations"), 2);
    QVERIFY(f.item("registrationJournalError")->isVisible());
    QCOMPARE(f.text("registrationJournalError"), QStringLiteral("Service indisponible."));
}

QTEST_MAIN(RegistrationJournalTest)
#include "test_registration_journal.moc"
