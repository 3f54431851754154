// The admissions screen as a real view over a loopback server: the chips and cards, a failed
// load, the actions menu, and the follow-up dialog with its pickers.
#include "screens/admissions_management_screen/admissions_management_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtGui/QGuiApplication>
#include <QtGui/QStyleHints>
#include <QtQml/QJSValue>
#include <QtTest/QtTest>

namespace {

// Exercises the admissions management screen through a QML harness against a fake server that
// answers GET with the fixture's mutable list and echoes each POST back. ScreenFixture pins the
// state's clock to a fixed moment, so follow-up defaults and picker bounds are predictable. It
// finds cards by their title property, and drives each card's menu after waiting out the
// double-click interval. The tests check the chip filters, the subtitle lines, and a failed
// refresh shown above the old cards. They also check the review and reject bodies and the two-step
// date-then-time picker of the follow-up dialog, including cancellation at each step. One test
// checks that a held POST blocks only its own card's menu.
const QString kPath = QStringLiteral("/api/admissions");

// 2301 has every field and no follow-ups. 2302 lacks phone and source and has three follow-ups.
// 2303 carries only a status that no chip filters, so it shows only under "all" and falls back to
// the title "Élève".
const Json kRequests = Json::parse(R"([
    {"id": 2301, "status": "nouvelle", "student_name": "Kevin Adjoumani", "parent_name": "Paul Adjoumani",
     "phone": "+225 07 08 09 10 11", "class": "6e", "source": "Site web", "follow_ups": []},
    {"id": 2302, "status": "en_etude", "student_name": "Inès Djédjé", "parent_name": "Sandrine Djédjé",
     "class": "2nde", "follow_ups": [{"type": "appointment"}, {"type": "reminder"}, {"type": "reminder"}]},
    {"id": 2303, "status": "liste_d_attente"}
])");

// The fixed "now" for the state. The default follow-up is one day later at the same time,
// "15/03/2026 à 09:05".
const QDateTime kOpenedAt(QDate(2026, 3, 14), QTime(9, 5, 0));

struct ScreenFixture {
    ScreenFixture()
    {
        // The GET route reads listed on every request, so changing listed changes what the next
        // reload returns.
        server().route("GET", kPath, [this](const RecordedRequest &) { return FakeReply::ok(listed); });
        // Each POST succeeds and echoes back its own body.
        server().route("POST", kPath, [](const RecordedRequest &request) { return FakeReply::ok(request.json()); });
    }

    FakeServer &server() { return s.fixture.server; }

    bool open()
    {
        screen = harness.createScreen(QStringLiteral("AdmissionsManagementScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<AdmissionsManagementScreenState>(QStringLiteral("admissionsState"));
        // The clock is pinned as soon as the state is found, before any follow-up dialog can read
        // it.
        if (state)
            state->setClock([] { return kOpenedAt; });
        return screen && state && waitIdle();
    }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) && harness.waitForFrame();
    }

    QQuickItem *item(const QString &name) const { return harness.find(name); }
    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    QString text(const QString &name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    // The texts of the visible items of that name, sorted: delegates are not found in row order.
    QStringList texts(const QString &name) const
    {
        // Invisible delegates are skipped. Sorting by UTF-16 code unit places "Élève" after "Kevin
        // Adjoumani", because É is above every ASCII letter, and that is the order allTitles uses.
        QStringList found;
        for (QObject *object : harness.findAll(name)) {
            if (auto *visual = qobject_cast<QQuickItem *>(object); visual && visual->isVisible())
                found.append(visual->property("text").toString());
        }
        found.sort();
        return found;
    }
    bool chipSelected(const QString &value) const
    {
        // Reads the selected property of the chip named "admissionsChip_" followed by the value,
        // for example admissionsChip_en_etude.
        return item(QStringLiteral("admissionsChip_") + value)->property("selected").toBool();
    }
    // Two clicks in a row would make a double click.
    bool clickAgain(QQuickItem *target)
    {
        // Waits the platform's double-click interval plus 50 ms before clicking.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        return harness.click(target);
    }
    // The menu entry of the card that shows `title`.
    bool chooseAction(const QString &title, const QString &action)
    {
        for (QObject *card : harness.findAll(QStringLiteral("admissionCard"))) {
            // The first card whose title matches is used. If none matches, the method returns
            // false without clicking anything.
            if (card->property("title").toString() != title)
                continue;
            if (!clickAgain(card->findChild<QQuickItem *>(QStringLiteral("admissionMenuButton"))))
                return false;
            auto *menu = card->findChild<QObject *>(QStringLiteral("admissionMenu"));
            // The menu opens asynchronously, so its opened property is polled, followed by one
            // frame so that its entries are laid out and visible.
            if (!menu || !QTest::qWaitFor([menu] { return menu->property("opened").toBool(); }, test::kWaitMs))
                return false;
            if (!harness.waitForFrame())
                return false;
            menuEntries.clear();
            QQuickItem *entry = nullptr;
            // Entries are collected in this fixed order, visible ones only, so menuEntries can be
            // compared with a list. The entry clicked is the one whose name matches action.
            for (const char *each : {"review", "follow_up", "reject"}) {
                for (QObject *candidate : harness.findAll(QStringLiteral("admissionAction_") + QLatin1String(each))) {
                    auto *visual = qobject_cast<QQuickItem *>(candidate);
                    if (!visual || !visual->isVisible())
                        continue;
                    menuEntries.append(visual->property("text").toString());
                    if (action == QLatin1String(each))
                        entry = visual;
                }
            }
            return harness.click(entry);
        }
        return false;
    }
    bool openFollowUp(const QString &title)
    {
        // The follow-up dialog is created after the menu click, so the method polls until it can
        // be found.
        return chooseAction(title, QStringLiteral("follow_up")) &&
               QTest::qWaitFor([this] { return item(QStringLiteral("admissionFollowUpDialog")) != nullptr; },
                               test::kWaitMs) &&
               harness.waitForFrame();
    }
    QList<RecordedRequest> posts() const
    {
        QList<RecordedRequest> sent;
        for (const RecordedRequest &request : s.fixture.server.requestsTo(kPath)) {
            if (request.method == "POST")
                sent.append(request);
        }
        return sent;
    }
    // Counts every request to the path that is not a POST. After opening this is 1, and each
    // reload adds one.
    int gets() const { return s.fixture.server.countTo(kPath) - static_cast<int>(posts().size()); }

    SessionFixture s;
    // A copy of kRequests that tests may edit before a reload.
    Json listed = kRequests;
    QStringList menuEntries; // of the menu chooseAction opened last, in its order
    // Declared after s, so the harness and its screen are destroyed before the session they were
    // given.
    QmlHarness harness{QSize(1100, 900)};
    QQuickItem *screen = nullptr;
    AdmissionsManagementScreenState *state = nullptr;
};

// A value read from a QML `var` property, JavaScript objects turned into maps.
QVariant plain(const QVariant &value)
{
    // A JavaScript object in a var property arrives wrapped as a QJSValue. It is unwrapped so that
    // toDateTime and toMap work on it.
    return value.metaType() == QMetaType::fromType<QJSValue>() ? value.value<QJSValue>().toVariant() : value;
}

// What the topmost dialog shows: the item its frame holds.
QObject *topDialog(const QmlHarness &harness)
{
    auto *frame = qobject_cast<QQuickItem *>(harness.dialogs().topContent());
    // Returns nullptr when no dialog is open or its frame holds no item yet.
    return frame && !frame->childItems().isEmpty() ? frame->childItems().constFirst() : nullptr;
}

QStringList allTitles()
{
    // Every title in the order texts() returns them, the fallback title of 2303 included.
    return {"Inès Djédjé", "Kevin Adjoumani", "Élève"};
}

} // namespace

class AdmissionsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void spinnerAloneWhileLoading();
    void chipsFilterTheCards_data();
    void chipsFilterTheCards();
    void cardLines();
    void failedLoadShowsMessageAboveCards();
    void menuOffersEveryActionAndReviews();
    void followUpSendsThePickedMoment();
    void cancelledFollowUpSendsNothingAndStartsAfresh();
    void cancelledPickerKeepsTheSchedule();
    void refusedFollowUpReportsWithoutReload();
    void menuWaitsForTheActionsAnswer();
};

void AdmissionsScreenTest::cleanup()
{
    QmlHarness::verifyNoWarnings();
}

void AdmissionsScreenTest::spinnerAloneWhileLoading()
{
    ScreenFixture f;
    // With the GET held, the screen stays in its loading state. open() is not used because its
    // wait for idle would time out.
    f.server().hold(kPath);
    f.screen = f.harness.createScreen(QStringLiteral("AdmissionsManagementScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&f.s.session)}});
    QVERIFY(f.screen);
    QVERIFY(f.harness.waitForFrame());
    QCOMPARE(f.text(QStringLiteral("admissionsTitle")), QStringLiteral("CRM admissions"));
    QVERIFY(f.shown(QStringLiteral("admissionsSpinner")));
    QVERIFY(!f.shown(QStringLiteral("admissionsChip_all")));
    QVERIFY(f.texts(QStringLiteral("admissionTitle")).isEmpty());

    f.server().release(kPath);
    // state stays null until here because open() was skipped, and waitIdle dereferences it.
    f.state = f.harness.find<AdmissionsManagementScreenState>(QStringLiteral("admissionsState"));
    QVERIFY(f.waitIdle());
    QVERIFY(!f.shown(QStringLiteral("admissionsSpinner")));
    // Once released, the spinner gives way to the cards, and no error shows.
    QTRY_COMPARE(f.texts(QStringLiteral("admissionTitle")), allTitles());
    QVERIFY(!f.shown(QStringLiteral("admissionsError")));
}

void AdmissionsScreenTest::chipsFilterTheCards_data()
{
    QTest::addColumn<QString>("chip");
    QTest::addColumn<QStringList>("titles");
    QTest::newRow("all, the unknown status too") << "all" << allTitles();
    QTest::newRow("new") << "nouvelle" << QStringList{"Kevin Adjoumani"};
    QTest::newRow("under review") << "en_etude" << QStringList{"Inès Djédjé"};
    // No request is rejected, so this row expects the empty-state text.
    QTest::newRow("none rejected") << "rejetee" << QStringList{};
}

void AdmissionsScreenTest::chipsFilterTheCards()
{
    QFETCH(QString, chip);
    QFETCH(QStringList, titles);
    ScreenFixture f;
    QVERIFY(f.open());
    QStringList labels;
    for (const char *value : {"all", "nouvelle", "en_etude", "rejetee"})
        labels.append(f.text(QStringLiteral("admissionsChip_") + value));
    QCOMPARE(labels, (QStringList{"Toutes", "Nouvelle", "En étude", "Rejetée"}));
    QVERIFY(f.chipSelected(QStringLiteral("all")));

    // Chosen twice, a chip stays chosen.
    for (int click = 0; click < 2; ++click)
        QVERIFY(f.clickAgain(f.item(QStringLiteral("admissionsChip_") + chip)));
    QTRY_COMPARE(f.texts(QStringLiteral("admissionTitle")), titles);
    QVERIFY(f.chipSelected(chip));
    // Selecting any other chip clears "all".
    QCOMPARE(f.chipSelected(QStringLiteral("all")), chip == QLatin1String("all"));
    QVERIFY(f.shown(QStringLiteral("admissionsChip_all")));
    QCOMPARE(f.shown(QStringLiteral("admissionsEmpty")), titles.isEmpty());
    if (titles.isEmpty())
        QCOMPARE(f.text(QStringLiteral("admissionsEmpty")), QStringLiteral("Aucune demande d’admission."));
}

void AdmissionsScreenTest::cardLines()
{
    ScreenFixture f;
    QVERIFY(f.open());
    // Each subtitle is "parent · phone", then "class · source", then a line counting follow-ups
    // only when there are any. Fallback texts fill missing fields, and 2303 has no parent, so its
    // subtitle starts with " · " and sorts first. 2302's three follow-ups give "3 suivi(s)
    // planifié(s)".
    QTRY_COMPARE(
        f.texts(QStringLiteral("admissionSubtitle")),
        (QStringList{" · Téléphone non renseigné\nClasse non renseignée · Sans source",
                     "Paul Adjoumani · +225 07 08 09 10 11\n6e · Site web",
                     "Sandrine Djédjé · Téléphone non renseigné\n2nde · Sans source\n3 suivi(s) planifié(s)"}));
}

void AdmissionsScreenTest::failedLoadShowsMessageAboveCards()
{
    ScreenFixture f;
    QVERIFY(f.open());
    f.server().answerNext(
        kPath, FakeReply::json(500, Json{{"error", {{"code", "api_error"}, {"message", "Serveur indisponible."}}}}));
    QVERIFY(QMetaObject::invokeMethod(f.item(QStringLiteral("admissionsList")), "refresh"));
    QVERIFY(f.waitIdle());
    QVERIFY(f.shown(QStringLiteral("admissionsError")));
    QCOMPARE(f.text(QStringLiteral("admissionsError")), QStringLiteral("Serveur indisponible."));
    // The cards from the first load stay under the error.
    QTRY_COMPARE(f.texts(QStringLiteral("admissionTitle")), allTitles());

    QVERIFY(QMetaObject::invokeMethod(f.item(QStringLiteral("admissionsList")), "refresh"));
    QVERIFY(f.waitIdle());
    QVERIFY(!f.shown(QStringLiteral("admissionsError")));
    // Three GETs: the first load and the two refreshes.
    QCOMPARE(f.gets(), 3);
}

void AdmissionsScreenTest::menuOffersEveryActionAndReviews()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.texts(QStringLiteral("admissionTitle")).size(), 3);
    // The next reload shows Kevin under review, as the server would after this action.
    f.listed[0]["status"] = "en_etude";
    QVERIFY(f.chooseAction(QStringLiteral("Kevin Adjoumani"), QStringLiteral("review")));
    const QStringList everyAction{"Mettre en étude", "Planifier un suivi", "Rejeter"};
    QCOMPARE(f.menuEntries, everyAction);
    QTRY_COMPARE(f.posts().size(), 1);
    // These bodies are compared as dumped strings, so key order matters here too.
    QCOMPARE(json::dump(f.posts().first().json()), QByteArray(R"({"id":2301,"action":"review"})"));
    QTRY_COMPARE(f.gets(), 2);
    QVERIFY(f.waitIdle());
    // A successful review shows no snack bar.
    QVERIFY(f.harness.snackBars().current().isEmpty());

    // A request already under review still offers all three.
    QVERIFY(f.clickAgain(f.item(QStringLiteral("admissionsChip_en_etude"))));
    QTRY_COMPARE(f.texts(QStringLiteral("admissionTitle")), (QStringList{"Inès Djédjé", "Kevin Adjoumani"}));
    QVERIFY(f.chooseAction(QStringLiteral("Kevin Adjoumani"), QStringLiteral("reject")));
    QCOMPARE(f.menuEntries, everyAction);
    QTRY_COMPARE(f.posts().size(), 2);
    QCOMPARE(json::dump(f.posts().last().json()), QByteArray(R"({"id":2301,"action":"reject"})"));
    QTRY_COMPARE(f.gets(), 3);
    QVERIFY(f.waitIdle());
    // The chip picked before the action stays selected after the reload.
    QVERIFY(f.chipSelected(QStringLiteral("en_etude")));
}

void AdmissionsScreenTest::followUpSendsThePickedMoment()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openFollowUp(QStringLiteral("Inès Djédjé")));
    QCOMPARE(f.text(QStringLiteral("followUpScheduleText")), QStringLiteral("15/03/2026 à 09:05"));

    // The schedule row opens a date picker above the follow-up dialog, so two dialogs are open.
    QVERIFY(f.clickAgain(f.item(QStringLiteral("followUpScheduleRow"))));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 2);
    QObject *datePicker = topDialog(f.harness);
    // The picker starts at the default day, 14/03 plus one, and opens no earlier than the opening
    // day. Its last date is fixed at 2100-01-01.
    QCOMPARE(plain(datePicker->property("initialDate")).toDateTime(), QDateTime(QDate(2026, 3, 15), QTime(0, 0)));
    QCOMPARE(plain(datePicker->property("firstDate")).toDateTime(), QDateTime(QDate(2026, 3, 14), QTime(0, 0)));
    QCOMPARE(plain(datePicker->property("lastDate")).toDateTime(), QDateTime(QDate(2100, 1, 1), QTime(0, 0)));
    // Closing the date picker with a result replaces it with a time picker, so the count stays at
    // 2 while the top dialog changes.
    f.harness.dialogs().close(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));

    QTRY_COMPARE(f.harness.dialogs().openCount(), 2);
    QTRY_VERIFY(topDialog(f.harness) && topDialog(f.harness) != datePicker);
    QObject *timePicker = topDialog(f.harness);
    const QVariantMap initialTime = plain(timePicker->property("initialTime")).toMap();
    // The time picker starts at the clock's 09:05.
    QCOMPARE(initialTime.value(QStringLiteral("hour")).toInt(), 9);
    QCOMPARE(initialTime.value(QStringLiteral("minute")).toInt(), 5);
    f.harness.dialogs().close(QVariantMap{{QStringLiteral("hour"), 16}, {QStringLiteral("minute"), 30}});
    QTRY_COMPARE(f.text(QStringLiteral("followUpScheduleText")), QStringLiteral("20/03/2026 à 16:30"));

    auto *draft = f.item(QStringLiteral("admissionFollowUpDialog"))->property("draft").value<QObject *>();
    // Index 2 is sent as "test_admission".
    draft->setProperty("typeIndex", 2); // what picking "Test d’admission" does
    // A note of only spaces, a newline and a tab is set directly on the input. The body below
    // shows it trimmed to an empty string.
    f.item(QStringLiteral("followUpNote"))->findChild<QQuickItem *>("fieldInput")->setProperty("text", " \n\t  ");
    QVERIFY(f.clickAgain(f.item(QStringLiteral("followUpPlanButton"))));
    QTRY_COMPARE(f.posts().size(), 1);
    // scheduled_at is the local date and time with milliseconds and no zone offset.
    QCOMPARE(json::dump(f.posts().first().json()),
             QByteArray(R"({"id":2302,"action":"follow_up","scheduled_at":"2026-03-20T16:30:00.000",)"
                        R"("type":"test_admission","note":""})"));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Suivi planifié."));
    // The second GET is the reload after the follow-up succeeded.
    QCOMPARE(f.gets(), 2);
    QVERIFY(f.waitIdle());
}

void AdmissionsScreenTest::cancelledFollowUpSendsNothingAndStartsAfresh()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openFollowUp(QStringLiteral("Kevin Adjoumani")));
    auto *draft = f.item(QStringLiteral("admissionFollowUpDialog"))->property("draft").value<QObject *>();
    // Index 0 is the "Relance" type, which is sent as "reminder".
    QCOMPARE(draft->property("typeIndex").toInt(), 0);
    QCOMPARE(
        f.item(QStringLiteral("followUpTypeChoice"))->findChild<QQuickItem *>("choiceBox")->property("currentText"),
        QVariant(QStringLiteral("Relance")));
    draft->setProperty("typeIndex", 1);
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("followUpNote")), QStringLiteral("Rappeler lundi")));
    QVERIFY(f.clickAgain(f.item(QStringLiteral("followUpCancelButton"))));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // The pause gives a stray POST time to arrive before checking that none did.
    QTest::qWait(200);
    QVERIFY(f.posts().isEmpty());
    QCOMPARE(f.gets(), 1);
    QVERIFY(f.harness.snackBars().current().isEmpty());

    // The next opening starts from the defaults again, an hour later on the clock.
    f.state->setClock([] { return kOpenedAt.addSecs(3600); });
    // The test waits until the old dialog item is gone, so item() cannot find the closed dialog
    // when the next one opens.
    QTRY_VERIFY(!f.item(QStringLiteral("admissionFollowUpDialog")));
    QVERIFY(f.openFollowUp(QStringLiteral("Kevin Adjoumani")));
    draft = f.item(QStringLiteral("admissionFollowUpDialog"))->property("draft").value<QObject *>();
    QCOMPARE(draft->property("typeIndex").toInt(), 0);
    QCOMPARE(draft->property("note").toString(), QString());
    // The default schedule follows the new clock: 10:05 on the 14th plus one day.
    QCOMPARE(f.text(QStringLiteral("followUpScheduleText")), QStringLiteral("15/03/2026 à 10:05"));
}

void AdmissionsScreenTest::cancelledPickerKeepsTheSchedule()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openFollowUp(QStringLiteral("Kevin Adjoumani")));
    // Cancelled date picker.
    QVERIFY(f.clickAgain(f.item(QStringLiteral("followUpScheduleRow"))));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 2);
    // dismiss cancels the top dialog, and the follow-up dialog stays open alone.
    f.harness.dialogs().dismiss();
    QTRY_COMPARE(f.harness.dialogs().openCount(), 1);
    // The pause checks that no time picker appears after a cancelled date picker.
    QTest::qWait(100);
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    // Picked day, cancelled time picker.
    QVERIFY(f.clickAgain(f.item(QStringLiteral("followUpScheduleRow"))));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 2);
    QObject *datePicker = topDialog(f.harness);
    f.harness.dialogs().close(QDateTime(QDate(2026, 4, 2), QTime(0, 0)));
    QTRY_VERIFY(f.harness.dialogs().openCount() == 2 && topDialog(f.harness) && topDialog(f.harness) != datePicker);
    f.harness.dialogs().dismiss();
    QTRY_COMPARE(f.harness.dialogs().openCount(), 1);
    QTest::qWait(100);
    // A day picked without a time is discarded, and the original default schedule remains.
    QCOMPARE(f.text(QStringLiteral("followUpScheduleText")), QStringLiteral("15/03/2026 à 09:05"));
}

void AdmissionsScreenTest::refusedFollowUpReportsWithoutReload()
{
    ScreenFixture f;
    QVERIFY(f.open());
    // Replaces the echoing POST route with a 422 error for the rest of this test.
    f.server().route("POST", kPath, [](const RecordedRequest &) {
        return FakeReply::json(422, Json{{"error", {{"code", "invalid"}, {"message", "Date de suivi invalide."}}}});
    });
    QVERIFY(f.openFollowUp(QStringLiteral("Kevin Adjoumani")));
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("followUpNote")), QStringLiteral(" Appeler la mère ")));
    QVERIFY(f.clickAgain(f.item(QStringLiteral("followUpPlanButton"))));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Date de suivi invalide."));
    // The note is sent with its outer spaces trimmed, and the type is still the default reminder.
    QCOMPARE(f.posts().first().json().at("note"), Json("Appeler la mère"));
    QCOMPARE(f.posts().first().json().at("type"), Json("reminder"));
    // A refused follow-up reports the server's message without reloading, yet the dialog still
    // closes.
    QCOMPARE(f.gets(), 1);
    QCOMPARE(f.harness.dialogs().openCount(), 0);
}

void AdmissionsScreenTest::menuWaitsForTheActionsAnswer()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.texts(QStringLiteral("admissionTitle")).size(), 3);
    // With the path held, the next request stays unanswered until release. Here that is the review
    // POST.
    f.server().hold(kPath);
    const auto cardPart = [&f](const QString &title, const char *name) -> QQuickItem * {
        for (QObject *card : f.harness.findAll(QStringLiteral("admissionCard"))) {
            if (card->property("title").toString() == title)
                return card->findChild<QQuickItem *>(QLatin1String(name));
        }
        return nullptr;
    };
    QVERIFY(f.chooseAction(QStringLiteral("Kevin Adjoumani"), QStringLiteral("review")));

    // The server holds the answer: that request's menu waits behind its spinner, the others not.
    QTRY_COMPARE(f.posts().size(), 1);
    QVERIFY(f.harness.waitForFrame());
    QQuickItem *menuButton = cardPart(QStringLiteral("Kevin Adjoumani"), "admissionMenuButton");
    QVERIFY(menuButton);
    QVERIFY(!menuButton->isEnabled());
    QVERIFY(cardPart(QStringLiteral("Kevin Adjoumani"), "admissionSpinner")->isVisible());
    QVERIFY(cardPart(QStringLiteral("Inès Djédjé"), "admissionMenuButton")->isEnabled());
    QVERIFY(!cardPart(QStringLiteral("Inès Djédjé"), "admissionSpinner")->isVisible());
    // The menu is a child of its button.
    auto *menu = menuButton->findChild<QObject *>(QStringLiteral("admissionMenu"));
    QVERIFY(menu);
    f.clickAgain(menuButton); // disabled: the menu stays closed
    QVERIFY(!menu->property("opened").toBool());
    // Even a call that bypasses the menu sends nothing more.
    f.state->act(0, QStringLiteral("reject"));
    // Direct calls to the state for row 0 are ignored while its action is pending, so the POST
    // count stays at 1.
    f.state->act(0, QStringLiteral("review"));
    QTest::qWait(100);
    QCOMPARE(f.posts().size(), 1);

    f.server().release(kPath);
    // Releasing answers the held POST, and the reload that follows is the second GET.
    QTRY_COMPARE(f.gets(), 2);
    QVERIFY(f.waitIdle());
    QCOMPARE(f.posts().size(), 1);
    QCOMPARE(json::dump(f.posts().first().json()), QByteArray(R"({"id":2301,"action":"review"})"));
    // The rebuilt card offers its menu again.
    const auto menuFree = [&cardPart] {
        QQuickItem *button = cardPart(QStringLiteral("Kevin Adjoumani"), "admissionMenuButton");
        return button && button->isEnabled();
    };
    QTRY_VERIFY(menuFree());
}

QTEST_MAIN(AdmissionsScreenTest)
#include "test_admissions_screen.moc"
