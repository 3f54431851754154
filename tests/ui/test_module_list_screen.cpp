// The module record list as a real view over a loopback server: what shows while loading and
// after a failure, the layouts by window and role, taps, the floating button and the create flow.
#include "screens/module_list/module_list_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QPointer>
#include <QtTest/QtTest>

namespace {

// The first notification is unread and the second is read. The table test taps the top row and
// expects only notification 1 to be marked read.
Json notifications()
{
    return Json::array({{{"id", 1}, {"title", "Réunion"}, {"message", "Jeudi"}, {"is_read", false}},
                        {{"id", 2}, {"title", "Sortie"}, {"message", "Vendredi"}, {"is_read", true}}});
}

// When embedded is true, the screen shows no app bar and no floating button (see floatingButton).
// The filters go to the screen unchanged.
QVariantMap screenProperties(SessionFixture &s, const QString &key, bool embedded = false,
                             const QVariantMap &filters = {})
{
    return {{QStringLiteral("session"), QVariant::fromValue(&s.session)},
            {QStringLiteral("moduleKey"), key},
            {QStringLiteral("embedded"), embedded},
            {QStringLiteral("filters"), filters}};
}

// A missing item counts as not shown, so a test can check hidden and absent items the same way.
bool shown(QQuickItem *item)
{
    return item && item->isVisible();
}

} // namespace

class ModuleListScreenTest : public QObject {
    Q_OBJECT

private slots:
    void reloadKeepsRecordsWithoutSpinner();
    void reloadKeepsTheCardsOfKeptRecords();
    void cardMadeAgainAfterScrollingDoesNotEnterAgain();
    void tableSelectionColumnIsNeverSelected();
    void errorCardThenSuccessfulRetry();
    void tableFromNineHundred_data();
    void tableFromNineHundred();
    void parentGradesGroupedAtHundredPerPage();
    void parentGradesOfAClassMakeOnlyTheRowsInView();
    void tapOnReceivedMessageOnly();
    void floatingButton_data();
    void floatingButton();
    void cashSummaryAboveMovements();
    void createDialogResult();
    void mobileMoneyOpensThePaymentPage_data();
    void mobileMoneyOpensThePaymentPage();
};

// A reload keeps the loaded cards and shows no spinner over them. The 400 ms delay keeps the
// second request in flight while the frame is checked.
void ModuleListScreenTest::reloadKeepsRecordsWithoutSpinner()
{
    SessionFixture s;
    s.fixture.server.answer("/api/notifications", FakeReply::ok(notifications()));
    QmlHarness harness(QSize(600, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "notifications")));
    QTRY_COMPARE(harness.findAll(QStringLiteral("moduleRecordCard")).size(), 2);

    s.fixture.server.delay("/api/notifications", 400);
    auto *state = harness.find<ModuleListScreenState>(QStringLiteral("moduleListState"));
    QVERIFY(state);
    // The reload is started on the state object directly rather than through any control on
    // screen.
    state->load();
    // loading is already true when load() returns, before any reply arrives.
    QVERIFY(state->loading());
    QVERIFY(harness.waitForFrame());
    QVERIFY(!shown(harness.find(QStringLiteral("moduleListSpinner"))));
    QCOMPARE(harness.findAll(QStringLiteral("moduleRecordCard")).size(), 2);
    // The delayed reply must still arrive and end the reload before the test finishes.
    QTRY_VERIFY(!state->loading());
    QmlHarness::verifyNoWarnings();
}

namespace {

// Each notification is read and carries the message "Jeudi". A test edits the message field to see
// whether a kept card shows new data.
Json notification(int id, const QString &title)
{
    return Json{{"id", id}, {"title", json::toStd(title)}, {"message", "Jeudi"}, {"is_read", true}};
}

// The card entrances on screen by the title of their card (a card sits in its entrance's holder).
QHash<QString, QQuickItem *> entrancesByTitle(QmlHarness &harness)
{
    // This walks up from each card: its parent is a holder, and the holder's parent must be named
    // moduleRecordEntrance. Cards placed any other way are skipped. Two cards with the same title
    // keep only the last one.
    QHash<QString, QQuickItem *> entrances;
    for (QObject *found : harness.findAll(QStringLiteral("moduleRecordCard"))) {
        auto *card = qobject_cast<QQuickItem *>(found);
        QQuickItem *holder = card ? card->parentItem() : nullptr;
        QQuickItem *entrance = holder ? holder->parentItem() : nullptr;
        if (entrance && entrance->objectName() == QLatin1String("moduleRecordEntrance"))
            entrances.insert(card->property("title").toString(), entrance);
    }
    return entrances;
}

} // namespace

// The reload answers with new record 3 first, then 1 unchanged and 2 with a changed message. The
// kept records must keep the same entrance objects, finished and idle. The new one enters from the
// start, the edited card shows "Samedi", and the order on screen follows the reload.
void ModuleListScreenTest::reloadKeepsTheCardsOfKeptRecords()
{
    SessionFixture s;
    s.fixture.server.answer("/api/notifications",
                            FakeReply::ok(Json::array({notification(1, "Réunion"), notification(2, "Sortie")})));
    QmlHarness harness(QSize(600, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "notifications")));
    QTRY_COMPARE(entrancesByTitle(harness).size(), 2);
    const QHash<QString, QQuickItem *> before = entrancesByTitle(harness);
    for (QQuickItem *entrance : before)
        QTRY_COMPARE_WITH_TIMEOUT(entrance->property("progress").toDouble(), 1.0, 3000);
    // A QPointer turns null if its entrance is destroyed, so the later check shows that both items
    // survived the reload.
    QPointer<QQuickItem> meeting = before.value(QStringLiteral("Réunion"));
    QPointer<QQuickItem> outing = before.value(QStringLiteral("Sortie"));

    // The reload brings a new record first and an edited one: the kept records keep their cards.
    Json edited = notification(2, "Sortie");
    edited["message"] = "Samedi";
    s.fixture.server.answer("/api/notifications", FakeReply::ok(Json::array({notification(3, "Examen"),
                                                                             notification(1, "Réunion"), edited})));
    auto *state = harness.find<ModuleListScreenState>(QStringLiteral("moduleListState"));
    QVERIFY(state);
    state->load();
    QTRY_VERIFY(!state->loading());
    QVERIFY(harness.waitForFrame());

    const QHash<QString, QQuickItem *> after = entrancesByTitle(harness);
    QCOMPARE(after.size(), 3);
    QVERIFY(meeting && outing);
    QCOMPARE(after.value(QStringLiteral("Réunion")), meeting.data());
    QCOMPARE(after.value(QStringLiteral("Sortie")), outing.data());
    for (QQuickItem *kept : {meeting.data(), outing.data()}) {
        QCOMPARE(kept->property("progress").toDouble(), 1.0);
        QVERIFY(!kept->property("running").toBool());
    }
    // Only the new record's entrance is still animating.
    QVERIFY(after.value(QStringLiteral("Examen"))->property("progress").toDouble() < 1.0);
    // This goes back down from the entrance to its holder and then to the card, the same path
    // entrancesByTitle walks upward.
    QQuickItem *outingCard = outing->childItems().constFirst()->childItems().constFirst();
    QVERIFY(outingCard->property("details").toString().contains(QStringLiteral("Samedi")));
    // In the order of the reload.
    QVERIFY(after.value(QStringLiteral("Examen"))->mapToScene({0, 0}).y() < meeting->mapToScene({0, 0}).y());
    QVERIFY(meeting->mapToScene({0, 0}).y() < outing->mapToScene({0, 0}).y());
    QmlHarness::verifyNoWarnings();
}

// With 40 records in a 500-pixel window, scrolling to the end destroys the second card. When the
// list scrolls back, the new card for it must appear already entered, with its progress at 1 and
// not running.
void ModuleListScreenTest::cardMadeAgainAfterScrollingDoesNotEnterAgain()
{
    SessionFixture s;
    Json records = Json::array();
    for (int id = 1; id <= 40; ++id)
        records.push_back(notification(id, QStringLiteral("Avis %1").arg(id)));
    s.fixture.server.answer("/api/notifications", FakeReply::ok(records));
    QmlHarness harness(QSize(600, 500));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "notifications")));
    // The second card: the list keeps its current (first) item alive wherever it scrolls.
    QTRY_VERIFY(entrancesByTitle(harness).contains(QStringLiteral("Avis 2")));
    QPointer<QQuickItem> second = entrancesByTitle(harness).value(QStringLiteral("Avis 2"));
    QTRY_COMPARE_WITH_TIMEOUT(second->property("progress").toDouble(), 1.0, 3000);

    auto *list = harness.find(QStringLiteral("moduleRecordList"));
    QVERIFY(list);
    // positionViewAtEnd and positionViewAtBeginning are the list's own methods, called by name.
    QMetaObject::invokeMethod(list, "positionViewAtEnd");
    QTRY_VERIFY(!second); // its card left with the top of the list
    QMetaObject::invokeMethod(list, "positionViewAtBeginning");
    QTRY_VERIFY(entrancesByTitle(harness).contains(QStringLiteral("Avis 2")));
    QQuickItem *again = entrancesByTitle(harness).value(QStringLiteral("Avis 2"));
    // This is a fresh item, since the old one was destroyed, yet it starts fully entered.
    QCOMPARE(again->property("progress").toDouble(), 1.0);
    QVERIFY(!again->property("running").toBool());
    QmlHarness::verifyNoWarnings();
}

// At 1280 pixels the records show as table rows, each with a selection box. Select-all is shown
// but disabled. Pressing a row's box acts as a tap on the row: it marks that notification read and
// refreshes the dashboard, but never checks the box.
void ModuleListScreenTest::tableSelectionColumnIsNeverSelected()
{
    SessionFixture s;
    s.fixture.server.answer("/api/notifications", FakeReply::ok(notifications()));
    s.fixture.server.answer("/api/notifications/1/read", FakeReply::ok(Json::object()));
    QmlHarness harness(QSize(1280, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "notifications")));
    QTRY_COMPARE(harness.findAll(QStringLiteral("tableRowSelection")).size(), 2);
    auto *all = harness.find(QStringLiteral("moduleTableSelectAll"));
    QVERIFY(shown(all));
    QVERIFY(!all->isEnabled());
    QVERIFY(!all->property("checked").toBool());

    // The unread notification's box (first row): pressing it is the row's tap, and it stays empty.
    QList<QObject *> boxes = harness.findAll(QStringLiteral("tableRowSelection"));
    // The boxes are sorted by their height on screen so that the first one belongs to the top row,
    // notification 1.
    std::sort(boxes.begin(), boxes.end(), [](QObject *a, QObject *b) {
        return qobject_cast<QQuickItem *>(a)->mapToScene({0, 0}).y() <
               qobject_cast<QQuickItem *>(b)->mapToScene({0, 0}).y();
    });
    for (QObject *box : boxes)
        QVERIFY(!box->property("checked").toBool());
    auto *box = qobject_cast<QQuickItem *>(boxes.first());
    // Requests are cleared so that the counts below cover only the tap.
    s.fixture.server.clearRequests();
    QVERIFY(harness.click(box));
    QTRY_COMPARE(s.fixture.server.countTo("/api/dashboard"), 1);
    // The test waits for the dashboard refresh to end before the session may be torn down.
    QTRY_VERIFY(!s.session.busy());
    QCOMPARE(s.fixture.server.countTo("/api/notifications/1/read"), 1);
    for (QObject *found : harness.findAll(QStringLiteral("tableRowSelection")))
        QVERIFY(!found->property("checked").toBool());
    QmlHarness::verifyNoWarnings();
}

void ModuleListScreenTest::errorCardThenSuccessfulRetry()
{
    SessionFixture s;
    // The first load gets the 500 answer, and the retry gets the ordinary answer registered after
    // it.
    s.fixture.server.answerNext(
        "/api/notifications",
        FakeReply::json(500, Json{{"error", {{"code", "api_error"}, {"message", "Serveur indisponible."}}}}));
    s.fixture.server.answer("/api/notifications", FakeReply::ok(notifications()));
    QmlHarness harness(QSize(600, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "notifications")));
    // The error card shows the server's own message.
    QTRY_VERIFY(shown(harness.find(QStringLiteral("moduleErrorCard"))));
    QCOMPARE(harness.find(QStringLiteral("moduleErrorMessage"))->property("text").toString(),
             QStringLiteral("Serveur indisponible."));

    QVERIFY(harness.click(harness.find(QStringLiteral("moduleRetryButton"))));
    QTRY_COMPARE(harness.findAll(QStringLiteral("moduleRecordCard")).size(), 2);
    QVERIFY(!shown(harness.find(QStringLiteral("moduleErrorCard"))));
    QmlHarness::verifyNoWarnings();
}

// The table layout begins at exactly 900 pixels wide; at 899 the cards are used.
void ModuleListScreenTest::tableFromNineHundred_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("table");
    QTest::newRow("899") << 899 << false;
    QTest::newRow("900") << 900 << true;
}

void ModuleListScreenTest::tableFromNineHundred()
{
    QFETCH(int, width);
    QFETCH(bool, table);
    SessionFixture s;
    s.fixture.server.answer("/api/notifications", FakeReply::ok(notifications()));
    QmlHarness harness(QSize(width, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "notifications")));
    // The chosen layout must show both records while the other makes none, and both headers follow
    // the table.
    QTRY_COMPARE(harness.findAll(table ? QStringLiteral("moduleTableRow") : QStringLiteral("moduleRecordCard")).size(),
                 2);
    QCOMPARE(harness.findAll(table ? QStringLiteral("moduleRecordCard") : QStringLiteral("moduleTableRow")).size(), 0);
    QCOMPARE(shown(harness.find(QStringLiteral("moduleTableHeader"))), table);
    QCOMPARE(shown(harness.find(QStringLiteral("moduleWideHeader"))), table);
    QmlHarness::verifyNoWarnings();
}

// A parent sees notes grouped under each pupil, as "last first" (so "Diallo Awa"), with no table
// even at 1280 pixels. One request asks for the first page of 100.
void ModuleListScreenTest::parentGradesGroupedAtHundredPerPage()
{
    SessionFixture s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_PARENT")});
    s.fixture.server.answer("/api/notes",
                            FakeReply::ok(Json::array(
                                {{{"id", 1},
                                  {"score", 14},
                                  {"period", "T1"},
                                  {"subject", {{"name", "Maths"}}},
                                  {"student", {{"id", 3}, {"first_name", "Awa"}, {"last_name", "Diallo"}}}}})));
    QmlHarness harness(QSize(1280, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "notes")));
    QTRY_VERIFY(shown(harness.find(QStringLiteral("studentNotesName"))));
    QCOMPARE(harness.find(QStringLiteral("studentNotesName"))->property("text").toString(),
             QStringLiteral("Diallo Awa"));
    QCOMPARE(harness.find(QStringLiteral("noteScore"))->property("text").toString(), QStringLiteral("14"));
    QCOMPARE(harness.findAll(QStringLiteral("moduleTableRow")).size(), 0);
    QVERIFY(!shown(harness.find(QStringLiteral("moduleTableHeader"))));
    const QList<RecordedRequest> asked = s.fixture.server.requestsTo("/api/notes");
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked[0].target, QStringLiteral("/api/notes?page=1&itemsPerPage=100"));
    QmlHarness::verifyNoWarnings();
}

namespace {

// These are zero-based positions within the made-up class.
struct ClassNote {
    int pupil;
    int subject;
    int term;
};

// The note of a class of 40 pupils, 8 subjects and 3 terms that `index` stands for: the notes go
// round the pupils, then the subjects, then the terms.
ClassNote classNote(int index)
{
    // Example for index 4999: pupil 4999 % 40 = 39, subject (4999 / 40) % 8 = 124 % 8 = 4, term
    // (4999 / 320) % 3 = 15 % 3 = 0. The pattern repeats every 960 notes.
    return {index % 40, (index / 40) % 8, (index / 320) % 3};
}

// `count` notes of that class, each of its own kind ("Devoir <index>") and undated, so that each
// period lists its notes in the order given.
Json classNotes(int count)
{
    // Ids start at 5000. The pupil ids are 100 + pupil and the subject ids 1 + subject. The period
    // id is 1 + term, and its label and position count from 1. Scores step by 0.5 from 8 to 20, so
    // i = 24 gives 20.0 and i = 25 gives 8 again.
    Json records = Json::array();
    for (int i = 0; i < count; ++i) {
        const ClassNote note = classNote(i);
        records.push_back(
            Json{{"id", 5000 + i},
                 {"student",
                  {{"id", 100 + note.pupil},
                   {"first_name", "Awa"},
                   {"last_name", json::toStd(QStringLiteral("Koné %1").arg(note.pupil, 2, 10, QLatin1Char('0')))}}},
                 {"subject",
                  {{"id", 1 + note.subject}, {"name", json::toStd(QStringLiteral("Matière %1").arg(note.subject))}}},
                 {"academic_period",
                  {{"id", 1 + note.term},
                   {"label", "Trimestre " + std::to_string(note.term + 1)},
                   {"position", note.term + 1}}},
                 {"evaluation_type", "Devoir " + std::to_string(i)},
                 {"score", 8 + (i % 25) * 0.5}});
    }
    return records;
}

// The items of that name under `item`, visible or not.
QList<QQuickItem *> itemsNamed(QQuickItem *item, const QString &name)
{
    // The search is depth first and includes `item` itself, so an item matching at any depth is
    // collected.
    QList<QQuickItem *> found;
    if (item->objectName() == name)
        found.append(item);
    for (QQuickItem *child : item->childItems())
        found << itemsNamed(child, name);
    return found;
}

} // namespace

// A class's whole year of notes: the report makes the rows in view and a few around them, not one
// per note; scrolled to its end, it shows the last pupil's last note above the list's foot.
void ModuleListScreenTest::parentGradesOfAClassMakeOnlyTheRowsInView()
{
    // The bound of 60 below holds however many notes there are; 5000 makes a row for each note far
    // too many.
    constexpr int kNotes = 5000;
    SessionFixture s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_PARENT")});
    s.fixture.server.answer("/api/notes", FakeReply::ok(classNotes(kNotes)));
    QmlHarness harness(QSize(1280, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "notes")));
    // Building 5000 notes can take time, so the wait is test::kWaitMs.
    QTRY_VERIFY_WITH_TIMEOUT(shown(harness.find(QStringLiteral("noteType"))), test::kWaitMs);
    QVERIFY(harness.waitForFrame());
    auto *list = harness.find(QStringLiteral("moduleRecordList"));
    QVERIFY(list);
    // An 800-pixel window shows about ten notes; each made note costs as much as one on screen.
    QVERIFY2(itemsNamed(list, QStringLiteral("noteType")).size() < 60,
             qPrintable(QString::number(itemsNamed(list, QStringLiteral("noteType")).size())));
    QCOMPARE(harness.find(QStringLiteral("studentNotesName"))->property("text").toString(),
             QStringLiteral("Koné 00 Awa"));

    // The last pupil's last subject's last term, its notes in the order given.
    int last = -1;
    // The loop keeps the highest matching index. The term must be 2, so i / 320 is 14 at most;
    // subject 7 then needs i / 40 = 119, and pupil 39 gives last = 4799.
    for (int i = 0; i < kNotes; ++i) {
        const ClassNote note = classNote(i);
        if (note.pupil == 39 && note.subject == 7 && note.term == 2)
            last = i;
    }
    QVERIFY(last >= 0);
    QVERIFY(QMetaObject::invokeMethod(list, "positionViewAtEnd"));
    QVERIFY(harness.waitForFrame());
    // Only visible noteType items that lie wholly inside the list's rectangle in scene coordinates
    // count. Of those, the lowest wins, and ties keep the first one found.
    const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    QQuickItem *lowest = nullptr;
    for (QQuickItem *type : itemsNamed(list, QStringLiteral("noteType"))) {
        const QRectF at = type->mapRectToScene(QRectF(0, 0, type->width(), type->height()));
        if (type->isVisible() && view.contains(at) && (!lowest || at.y() > lowest->mapToScene(QPointF()).y()))
            lowest = type;
    }
    QVERIFY(lowest);
    QCOMPARE(lowest->property("text").toString(), QStringLiteral("Devoir %1").arg(last));
    // Scrolling across the whole report must not grow the number of items made.
    QVERIFY(itemsNamed(list, QStringLiteral("noteType")).size() < 60);
    QmlHarness::verifyNoWarnings();
}

void ModuleListScreenTest::tapOnReceivedMessageOnly()
{
    SessionFixture s; // user 7
    // Message 3 was received by user 7 and is unread. Message 4 went to user 9, so tapping it must
    // do nothing.
    s.fixture.server.answer("/api/messages",
                            FakeReply::ok(Json::array(
                                {{{"id", 3}, {"content", "Bonjour"}, {"recipient", {{"id", 7}}}, {"is_read", false}},
                                 {{"id", 4}, {"content", "Merci"}, {"recipient", {{"id", 9}}}}})));
    s.fixture.server.answer("/api/messages/3/read", FakeReply::ok(Json::object()));
    s.fixture.server.answer("/api/messages/4/read", FakeReply::ok(Json::object()));
    QmlHarness harness(QSize(1280, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "messages")));
    QTRY_COMPARE(harness.findAll(QStringLiteral("moduleTableRow")).size(), 2);
    QList<QObject *> rows = harness.findAll(QStringLiteral("moduleTableRow"));
    // The rows are sorted by their height on screen. The test takes the top row as message 3 and
    // the next as message 4.
    std::sort(rows.begin(), rows.end(), [](QObject *a, QObject *b) {
        return qobject_cast<QQuickItem *>(a)->y() < qobject_cast<QQuickItem *>(b)->y();
    });
    s.fixture.server.clearRequests();

    QVERIFY(harness.click(qobject_cast<QQuickItem *>(rows[1])));
    // The tap on message 4's row has 200 ms to send a request, and none must reach the server.
    QTest::qWait(200);
    QCOMPARE(s.fixture.server.requests().size(), 0);

    QVERIFY(harness.click(qobject_cast<QQuickItem *>(rows[0])));
    QTRY_COMPARE(s.fixture.server.countTo("/api/dashboard"), 1);
    QTRY_VERIFY(!s.session.busy()); // the refresh has ended: the session may go
    QCOMPARE(s.fixture.server.requestsTo("/api/messages/3/read").size(), 1);
    QCOMPARE(s.fixture.server.countTo("/api/messages"), 1);
    QmlHarness::verifyNoWarnings();
}

// Messages and deliveries have a floating button and notifications do not. Embedding the messages
// list removes it, along with the app bar.
void ModuleListScreenTest::floatingButton_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("embedded");
    QTest::addColumn<bool>("button");
    QTest::newRow("messages") << "messages" << false << true;
    QTest::newRow("embedded messages") << "messages" << true << false;
    QTest::newRow("deliveries") << "notification_deliveries" << false << true;
    QTest::newRow("notifications") << "notifications" << false << false;
}

void ModuleListScreenTest::floatingButton()
{
    QFETCH(QString, key);
    QFETCH(bool, embedded);
    QFETCH(bool, button);
    SessionFixture s;
    // Every list is empty, so each screen ends on the empty state before the button is checked.
    s.fixture.server.answer("/api/messages", FakeReply::ok(Json::array()));
    s.fixture.server.answer("/api/notification-deliveries", FakeReply::ok(Json::array()));
    s.fixture.server.answer("/api/notifications", FakeReply::ok(Json::array()));
    QmlHarness harness(QSize(600, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, key, embedded)));
    QTRY_VERIFY(shown(harness.find(QStringLiteral("moduleEmptyState"))));
    QCOMPARE(shown(harness.find(QStringLiteral("moduleFloatingAction"))), button);
    QCOMPARE(shown(harness.find(QStringLiteral("moduleListAppBar"))), !embedded);
    QmlHarness::verifyNoWarnings();
}

// The three totals come out with a space between thousands and "FCFA". They are sorted as text, so
// the order on screen is not checked. The summary answer carries only the totals, and the period
// line is not shown.
void ModuleListScreenTest::cashSummaryAboveMovements()
{
    SessionFixture s;
    s.fixture.server.answer("/api/cash/summary",
                            FakeReply::ok(Json{{"income", 12500}, {"expenses", 2500}, {"balance", 10000}}));
    s.fixture.server.answer("/api/cash/transactions", FakeReply::ok(Json::array()));
    QmlHarness harness(QSize(600, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "cash")));
    QTRY_VERIFY(shown(harness.find(QStringLiteral("cashSummaryCard"))));
    QStringList amounts;
    for (QObject *amount : harness.findAll(QStringLiteral("cashMetricAmount")))
        amounts.append(amount->property("text").toString());
    amounts.sort();
    // In text order, "10 000" comes before "12 500", which comes before "2 500".
    QCOMPARE(amounts, (QStringList{"10 000 FCFA", "12 500 FCFA", "2 500 FCFA"}));
    QVERIFY(!shown(harness.find(QStringLiteral("cashSummaryPeriod"))));
    QmlHarness::verifyNoWarnings();
}

// A dismissed create dialog leaves the list alone, with no reload and no snack bar. A dialog
// closed with true reloads the list once and shows the offline-queue message.
void ModuleListScreenTest::createDialogResult()
{
    SessionFixture s;
    s.fixture.server.answer("/api/sanctions", FakeReply::ok(Json::array()));
    s.fixture.server.answer("/api/students", FakeReply::ok(Json::array()));
    s.fixture.server.answer("/api/reference-data", FakeReply::ok(Json{{"fees", Json::array()}}));
    QmlHarness harness(QSize(600, 800));
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "sanctions")));
    QTRY_VERIFY(shown(harness.find(QStringLiteral("moduleEmptyState"))));

    // Closed without saving: the list is left alone.
    QVERIFY(harness.click(harness.find(QStringLiteral("moduleCreateNarrow"))));
    QTRY_COMPARE(harness.dialogs().openCount(), 1);
    // Requests are cleared here, so the later count of 1 is the reload after close(true) alone.
    s.fixture.server.clearRequests();
    harness.dialogs().dismiss();
    QTRY_VERIFY(!harness.find(QStringLiteral("moduleCreateDialog"))); // gone, with its modal overlay
    // This pause gives a wrongly triggered reload time to reach the server.
    QTest::qWait(100);
    QCOMPARE(s.fixture.server.countTo("/api/sanctions"), 0);
    QCOMPARE(harness.snackBars().current(), QString());

    // Saved: the list synchronises, reloads and says so.
    QVERIFY(harness.click(harness.find(QStringLiteral("moduleCreateNarrow"))));
    QTRY_COMPARE(harness.dialogs().openCount(), 1);
    harness.dialogs().close(true);
    QTRY_COMPARE(harness.snackBars().current(),
                 QStringLiteral("Enregistrement conservé hors ligne et placé en attente."));
    QCOMPARE(s.fixture.server.countTo("/api/sanctions"), 1);
    QmlHarness::verifyNoWarnings();
}

void ModuleListScreenTest::mobileMoneyOpensThePaymentPage_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QVariantMap>("filters");
    QTest::addColumn<QVariant>("pupil");
    // The wide grid passes no pupil. A numeric student_id filter becomes the pupil 12, and one
    // that is not a number passes no pupil at all.
    QTest::newRow("wide, from the grid") << 1280 << "moduleMobileMoneyWide" << QVariantMap() << QVariant();
    QTest::newRow("narrow, from the portal")
        << 600 << "moduleMobileMoneyNarrow" << QVariantMap{{QStringLiteral("student_id"), QStringLiteral("12")}}
        << QVariant(12);
    QTest::newRow("filter that is no id")
        << 600 << "moduleMobileMoneyNarrow" << QVariantMap{{QStringLiteral("student_id"), QStringLiteral("douze")}}
        << QVariant();
}

void ModuleListScreenTest::mobileMoneyOpensThePaymentPage()
{
    QFETCH(int, width);
    QFETCH(QString, button);
    QFETCH(QVariantMap, filters);
    QFETCH(QVariant, pupil);
    SessionFixture s;
    s.fixture.server.answer("/api/payments", FakeReply::ok(Json::array()));
    s.fixture.server.answer("/api/students", FakeReply::ok(Json::array({{{"id", 12}, {"last_name", "Diallo"}}})));
    s.fixture.server.answer("/api/fees", FakeReply::ok(Json::array()));
    s.fixture.server.answer("/api/mobile-money/transactions", FakeReply::ok(Json::array()));
    QmlHarness harness(QSize(width, 800));
    // The filters go to the screen, which passes them on to the payment page.
    QVERIFY(harness.createScreen(QStringLiteral("ModuleListScreen"), screenProperties(s, "payments", false, filters)));
    QTRY_VERIFY(shown(harness.find(QStringLiteral("moduleEmptyState"))));
    QCOMPARE(s.fixture.server.countTo("/api/payments"), 1);

    QVERIFY(harness.click(harness.find(button)));
    QTRY_VERIFY(shown(harness.find(QStringLiteral("mobileMoneyPaymentScreen"))));
    QQuickItem *page = harness.find(QStringLiteral("mobileMoneyPaymentScreen"));
    // An invalid expected pupil means the page must get a null id.
    const QVariant given = page->property("initialStudentId");
    if (pupil.isValid())
        QCOMPARE(given.toLongLong(), pupil.toLongLong());
    else
        QVERIFY2(given.isNull(), qPrintable(given.toString()));
    // The list passes neither a fee nor an amount.
    QVERIFY(page->property("initialFeeId").isNull());
    QVERIFY(page->property("initialAmount").isNull());
    QTRY_COMPARE(s.fixture.server.countTo("/api/mobile-money/transactions"), 1);
    // Opening the page does not reload the list; only closing it does, which the count of 2 below
    // shows.
    QCOMPARE(s.fixture.server.countTo("/api/payments"), 1);

    // Closing the payment page reloads the list (the stack takes no click while a page slides in).
    QTRY_VERIFY(!harness.navigator()->property("busy").toBool());
    QVERIFY(harness.click(harness.find(QStringLiteral("mobileMoneyBack"))));
    QTRY_VERIFY(!harness.find(QStringLiteral("mobileMoneyPaymentScreen")));
    QTRY_COMPARE(s.fixture.server.countTo("/api/payments"), 2);
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(ModuleListScreenTest)
#include "test_module_list_screen.moc"
