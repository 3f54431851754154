// The canteen screen as a real view over a loopback server: the layouts on both sides of the
// breakpoint, the merged lists of the three tabs, failed loads, the actions sheet and its notices,
// the three forms with what they send, refused and offline saves.
#include "screens/canteen_management_screen/canteen_management_screen_state.h"
#include "services/offline_store.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "support/wait_for.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QDate>
#include <QtTest/QtTest>

#include <algorithm>

namespace {

// The overview endpoint serves GET for students, subscriptions and menus, and also takes every
// form's POST; bodies() reads only those POSTs.
const QString kOverview = QStringLiteral("/api/canteen");
// The records endpoint is read alongside the overview; its menus and attendances are the ones the
// tabs show.
const QString kRecords = QStringLiteral("/api/canteen/records");

// The overview carries one menu that the records' menus replace, two pupils for the student field,
// one subscription and no attendances.
const Json kOverviewData = Json::parse(R"({
    "menus": [{"id": 1, "date": "2026-01-05", "label": "Ancien menu", "price": 100}],
    "students": [{"id": 12, "name": "Awa Kone"}, {"id": 13, "name": "Koffi Mensah"}],
    "subscriptions": [{"student_name": "Awa Kone", "starts_at": "2026-01-01", "monthly_amount": 15000}],
    "attendances": []})");
// The records' menus hold a string entry that is no object and must be skipped, plus a fractional
// price. The second attendance has neither student name nor menu label, so both fallbacks show.
const Json kRecordsData = Json::parse(R"({
    "menus": [{"id": 4, "date": "2026-03-02", "label": "Riz sauce", "description": "Riz, poulet", "price": 2500},
              "pas un menu",
              {"id": 5, "date": "2026-03-03", "label": "Attiéké", "price": 1500.5}],
    "attendances": [{"student_name": "Awa Kone", "date": "2026-03-02", "menu_label": "Riz sauce", "status": "present"},
                    {"date": "2026-03-02", "status": "absent"}]})");

FakeReply failure(int status, const char *message)
{
    // Same error shape as the billing tests; the screen shows the message field as written.
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// Canteen-staff session, with both GET routes serving the fixture's own JSON members. The size
// parameter lets the layout test sit on either side of the breakpoint.
struct ScreenFixture {
    explicit ScreenFixture(Json overview = kOverviewData, Json records = kRecordsData, QSize size = QSize(1100, 900))
        : s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_CANTINIER")})
        , harness(size)
        , overviewData(std::move(overview))
        , recordsData(std::move(records))
    {
        // Both GET lambdas read the members at request time, so tests can swap overviewData or
        // recordsData before a refresh.
        server().route("GET", kOverview, [this](const RecordedRequest &) { return FakeReply::ok(overviewData); });
        server().route("GET", kRecords, [this](const RecordedRequest &) { return FakeReply::ok(recordsData); });
        // A successful create is answered with status 201 and a data object carrying an id.
        server().route("POST", kOverview, [](const RecordedRequest &) {
            return FakeReply::json(201, Json{{"data", {{"id", 9}}}});
        });
    }

    FakeServer &server() { return s.fixture.server; }

    bool open()
    {
        // Opens the screen with the session, finds the state by objectName and waits for the first
        // load.
        screen = harness.createScreen(QStringLiteral("CanteenManagementScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<CanteenManagementScreenState>(QStringLiteral("canteenState"));
        return screen && state && waitIdle();
    }
    bool waitIdle()
    {
        // Idle here also needs submitting to be false, so after a save it waits for the save
        // itself and not only for the reload.
        return QTest::qWaitFor([this] { return !state->loading() && !state->submitting(); }, test::kWaitMs) &&
               harness.waitForFrame();
    }

    QQuickItem *item(const QString &name) const { return harness.find(name); }
    bool shown(const QString &name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    QString text(const QString &name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    // When within is given, only descendants of that item count. Each tab's list has rows with the
    // same objectNames, so this keeps one tab's rows apart from another's.
    QList<QQuickItem *> visible(const QString &name, QQuickItem *within = nullptr) const
    {
        QList<QQuickItem *> found;
        for (QObject *object : harness.findAll(name)) {
            auto *visual = qobject_cast<QQuickItem *>(object);
            if (!visual || !visual->isVisible() || !visual->parentItem())
                continue;
            if (within && !within->isAncestorOf(visual))
                continue;
            found.append(visual);
        }
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return found;
    }
    // Each visible row of the list: "title | subtitle | trailing".
    QStringList rows(const char *list) const
    {
        QStringList found;
        for (QQuickItem *row : visible(QStringLiteral("canteenRecordRow"), item(QLatin1String(list)))) {
            QStringList parts;
            for (const char *child : {"canteenRowTitle", "canteenRowSubtitle", "canteenRowTrailing"}) {
                QObject *label = row->findChild<QObject *>(QLatin1String(child));
                // A missing label becomes "?", kept apart from an empty text. A row with title A,
                // subtitle B and trailing C reads "A | B | C".
                parts.append(label ? label->property("text").toString() : QStringLiteral("?"));
            }
            found.append(parts.join(QStringLiteral(" | ")));
        }
        return found;
    }
    // Returns "" when that list shows no empty text, which is also the case while a load is
    // running.
    QString emptyText(const char *list) const
    {
        const QList<QQuickItem *> found = visible(QStringLiteral("canteenEmptyText"), item(QLatin1String(list)));
        return found.isEmpty() ? QString() : found.first()->property("text").toString();
    }
    bool showTab(int index)
    {
        // Tabs are found as canteenTab0 to canteenTab2 by index; a frame is awaited so the new tab
        // is laid out.
        return harness.click(item(QStringLiteral("canteenTab%1").arg(index))) && harness.waitForFrame();
    }
    // The wide layout shows a header button and the narrow one a floating button. If the header
    // button is hidden, the floating one is returned without checking that it shows.
    QQuickItem *addAction() const
    {
        return shown(QStringLiteral("canteenAddButton")) ? item(QStringLiteral("canteenAddButton"))
                                                         : item(QStringLiteral("canteenAddFab"));
    }
    // A closed popup stays on screen, taking presses, until its exit transition has run.
    bool popupsGone()
    {
        return QTest::qWaitFor(
                   [this] {
            // dateHeadline belongs to the calendar picker, so an open date picker also counts as a
            // popup still present.
            for (const char *name : {"canteenActionsSheet", "canteenMenuForm", "canteenSubscriptionForm",
                                     "canteenAttendanceForm", "dateHeadline"}) {
                if (harness.find<QObject>(QLatin1String(name)))
                    return false;
            }
            return true;
                   },
                   test::kWaitMs) &&
            harness.waitForFrame();
    }
    // Opens the actions sheet and picks "menu", "subscription" or "attendance".
    bool choose(const QString &form)
    {
        // The sheet entry is named after the form, for example canteenAction_menu.
        const QString entry = QStringLiteral("canteenAction_") + form;
        return popupsGone() && harness.click(addAction()) &&
               QTest::qWaitFor([&] { return shown(entry); }, test::kWaitMs) && harness.waitForFrame() &&
               harness.click(item(entry));
    }
    bool formOpen(const char *name)
    {
        // Exactly one open dialog means the form alone is open and the actions sheet is no longer
        // counted.
        return QTest::qWaitFor([&] { return shown(QLatin1String(name)) && harness.dialogs().openCount() == 1; },
                               test::kWaitMs) &&
               harness.waitForFrame();
    }
    QStringList bodies() const
    {
        QStringList found;
        // Only POSTs to the overview endpoint, in recorded order, as raw text, so key order and
        // number format are compared exactly.
        for (const RecordedRequest &request : s.fixture.server.requestsTo(kOverview)) {
            if (request.method == "POST")
                found.append(QString::fromUtf8(request.body));
        }
        return found;
    }
    bool save()
    {
        QQuickItem *button = item(QStringLiteral("canteenFormSave"));
        // Waits for Save to become enabled, since the form may keep it disabled until required
        // choices are made. False if no Save button exists.
        return button && QTest::qWaitFor([button] { return button->isEnabled(); }, test::kWaitMs) &&
               harness.click(button);
    }

    // Declared before harness, so it is destroyed after the screen and harness that refer to the
    // session.
    SessionFixture s;
    QmlHarness harness;
    Json overviewData;
    Json recordsData;
    QQuickItem *screen = nullptr;
    CanteenManagementScreenState *state = nullptr;
};

QString today()
{
    // Today in yyyy-MM-dd form, matching the date fields' defaults and the dates the forms send.
    return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

class CanteenManagementScreenTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void layoutFollowsTheWindow_data();
    void layoutFollowsTheWindow();
    void tabsShowTheMergedLists();
    void failedLoadsKeepThePreviousLists();
    void formsNeedTheirLists_data();
    void formsNeedTheirLists();
    void menuFormSendsWhatWasEntered_data();
    void menuFormSendsWhatWasEntered();
    void unreadableAmountIsRefusedNextToTheField();
    void subscriptionWithoutEndDate();
    void checkInNeedsAPupilAndPicksTheDate();
    void refusedSaveKeepsTheForm();
    void doublePressSendsOnce();
    void offlineSaveCountsAsSaved();
};

void CanteenManagementScreenTest::cleanup()
{
    // Runs after every test function and data row, checking that the harness recorded no QML
    // warnings.
    QmlHarness::verifyNoWarnings();
}

void CanteenManagementScreenTest::layoutFollowsTheWindow_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("wide");
    // The layout switches at a width of 900: 899 is narrow and 900 is already wide.
    QTest::newRow("899") << 899 << false;
    QTest::newRow("900") << 900 << true;
}

void CanteenManagementScreenTest::layoutFollowsTheWindow()
{
    QFETCH(int, width);
    QFETCH(bool, wide);
    ScreenFixture f(kOverviewData, kRecordsData, QSize(width, 800));
    QVERIFY(f.open());
    QCOMPARE(f.text(QStringLiteral("canteenTitle")), QStringLiteral("Gestion de la cantine"));
    // Wide shows the header add button and subtitle; narrow shows only the floating add button.
    QCOMPARE(f.shown(QStringLiteral("canteenAddButton")), wide);
    QCOMPARE(f.shown(QStringLiteral("canteenAddFab")), !wide);
    QCOMPARE(f.shown(QStringLiteral("canteenSubtitle")), wide);
    if (wide)
        QCOMPARE(f.text(QStringLiteral("canteenSubtitle")),
                 QStringLiteral("Pilotage des repas, abonnements et pointages"));
    QStringList tabs;
    for (int index = 0; index < 3; ++index)
        tabs.append(f.text(QStringLiteral("canteenTab%1").arg(index)));
    QCOMPARE(tabs, (QStringList{"Menus", "Abonnements", "Pointages"}));
    // In both layouts, whichever add control is shown opens the sheet and reaches the menu form.
    QVERIFY(f.choose(QStringLiteral("menu")));
    QVERIFY(f.formOpen("canteenMenuForm"));
}

void CanteenManagementScreenTest::tabsShowTheMergedLists()
{
    ScreenFixture f;
    // The records GET is held, so the first load stays in flight while the tab contents are
    // checked.
    f.server().hold(kRecords);
    // Clears any snackbar left from earlier.
    f.harness.snackBars().dismiss();
    // Opened by hand rather than with open(), which waits for idle and could not finish while the
    // records GET is held.
    f.screen = f.harness.createScreen(QStringLiteral("CanteenManagementScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&f.s.session)}});
    f.state = f.harness.find<CanteenManagementScreenState>(QStringLiteral("canteenState"));
    QVERIFY(f.state);
    // While a load runs the tabs are empty under the progress bar, without their empty texts.
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.state->loading());
    QVERIFY(f.shown(QStringLiteral("canteenProgress")));
    QVERIFY(f.rows("canteenMenusList").isEmpty());
    // During a load, the list shows neither rows nor its empty text.
    QCOMPARE(f.emptyText("canteenMenusList"), QString());
    f.server().release(kRecords);
    QVERIFY(f.waitIdle());
    QVERIFY(!f.shown(QStringLiteral("canteenProgress")));
    // One load fetches each endpoint once.
    QCOMPARE(f.server().countTo(kOverview), 1);
    QCOMPARE(f.server().countTo(kRecords), 1);

    // The records' menus replace the overview's; the entry that is no map is left out.
    QTRY_COMPARE(f.rows("canteenMenusList"), (QStringList{"2026-03-02 · Riz sauce | Riz, poulet | 2500 FCFA",
                                                          "2026-03-03 · Attiéké | Menu du jour | 1500.5 FCFA"}));
    QVERIFY(f.showTab(1));
    // The subscription row shows its start after "Du" and the amount per month; no end date is
    // given.
    QTRY_COMPARE(f.rows("canteenSubscriptionsList"), (QStringList{"Awa Kone | Du 2026-01-01 | 15000 FCFA/mois"}));
    QVERIFY(f.showTab(2));
    // The nameless attendance shows "Élève" and the label-less one "Sans menu". The statuses
    // present and absent read Présent and Absent.
    QTRY_COMPARE(f.rows("canteenAttendancesList"), (QStringList{"Awa Kone | 2026-03-02 · Riz sauce | Présent",
                                                                "Élève | 2026-03-02 · Sans menu | Absent"}));
    const QList<QQuickItem *> icons =
        f.visible(QStringLiteral("canteenRowIcon"), f.item(QStringLiteral("canteenAttendancesList")));
    QCOMPARE(icons.size(), 2);
    QCOMPARE(icons.at(0)->property("name").toString(), QStringLiteral("check_circle"));
    QCOMPARE(icons.at(1)->property("name").toString(), QStringLiteral("cancel"));
    // Present and absent get different icons and different colors.
    QVERIFY(icons.at(0)->property("color").value<QColor>() != icons.at(1)->property("color").value<QColor>());

    // Empty lists say so.
    f.overviewData = Json::parse(R"({"students": []})");
    f.recordsData = Json::object();
    // A refresh started from any tab reloads both endpoints; the second records GET marks it.
    QVERIFY(QMetaObject::invokeMethod(f.item(QStringLiteral("canteenAttendancesList")), "refresh"));
    QVERIFY(QTest::qWaitFor([&] { return f.server().countTo(kRecords) == 2; }, test::kWaitMs));
    QVERIFY(f.waitIdle());
    QTRY_COMPARE(f.emptyText("canteenAttendancesList"), QStringLiteral("Aucun repas pointé."));
    QVERIFY(f.showTab(1));
    QTRY_COMPARE(f.emptyText("canteenSubscriptionsList"), QStringLiteral("Aucun abonnement enregistré."));
    QVERIFY(f.showTab(0));
    QTRY_COMPARE(f.emptyText("canteenMenusList"), QStringLiteral("Aucun menu enregistré."));
}

void CanteenManagementScreenTest::failedLoadsKeepThePreviousLists()
{
    ScreenFixture f;
    // Only the first records GET fails, and the overview still loads.
    f.server().answerNext(kRecords, failure(500, "Cantine indisponible."));
    QVERIFY(f.open());
    QTRY_COMPARE(f.text(QStringLiteral("canteenError")), QStringLiteral("Cantine indisponible."));
    QVERIFY(f.shown(QStringLiteral("canteenError")));
    // With the records failing, the overview's own menu is not shown: the menus tab shows its
    // empty text.
    QCOMPARE(f.emptyText("canteenMenusList"), QStringLiteral("Aucun menu enregistré."));

    QVERIFY(QMetaObject::invokeMethod(f.item(QStringLiteral("canteenMenusList")), "refresh"));
    // The second records GET succeeds, so the error clears and the two menus appear.
    QVERIFY(QTest::qWaitFor([&] { return f.server().countTo(kRecords) == 2; }, test::kWaitMs));
    QVERIFY(f.waitIdle());
    QTRY_VERIFY(!f.shown(QStringLiteral("canteenError")));
    QTRY_COMPARE(f.rows("canteenMenusList").size(), 2);

    // This time the overview fails while the records succeed.
    f.server().answerNext(kOverview, failure(503, "Serveur en maintenance."));
    QVERIFY(QMetaObject::invokeMethod(f.item(QStringLiteral("canteenMenusList")), "refresh"));
    QVERIFY(QTest::qWaitFor([&] { return f.server().countTo(kRecords) == 3; }, test::kWaitMs));
    QVERIFY(f.waitIdle());
    QTRY_COMPARE(f.text(QStringLiteral("canteenError")), QStringLiteral("Serveur en maintenance."));
    // The failed load leaves the two menu rows already shown, and the error sits above the list.
    QCOMPARE(f.rows("canteenMenusList").size(), 2);
    QVERIFY(f.item(QStringLiteral("canteenError"))->mapToScene(QPointF()).y() <
            f.item(QStringLiteral("canteenMenusList"))->mapToScene(QPointF()).y());
}

void CanteenManagementScreenTest::formsNeedTheirLists_data()
{
    QTest::addColumn<Json>("overview");
    QTest::addColumn<Json>("records");
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("notice");
    // A subscription needs at least one pupil; without one, this notice shows instead of the form.
    const QString noStudent = QStringLiteral("Aucun élève disponible pour cet établissement.");
    // A check-in needs both a menu and a pupil, and the same notice shows whichever of the two is
    // missing.
    const QString noMenu = QStringLiteral("Créez d’abord un menu et assurez-vous qu’un élève est disponible.");
    QTest::newRow("subscription without pupil")
        << Json::parse(R"({"students": []})") << Json::object() << "subscription" << noStudent;
    QTest::newRow("check-in with pupils but no menu")
        << kOverviewData << Json::parse(R"({"menus": []})") << "attendance" << noMenu;
    QTest::newRow("check-in with menus but no pupil")
        << Json::parse(R"({"students": []})") << kRecordsData << "attendance" << noMenu;
}

void CanteenManagementScreenTest::formsNeedTheirLists()
{
    QFETCH(Json, overview);
    QFETCH(Json, records);
    QFETCH(QString, form);
    QFETCH(QString, notice);
    ScreenFixture f(overview, records);
    QVERIFY(f.open());
    QVERIFY(f.choose(form));
    // The notice replaces the form: no dialog stays open and nothing is sent.
    QTRY_COMPARE(f.harness.snackBars().current(), notice);
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QVERIFY(f.bodies().isEmpty());
}

void CanteenManagementScreenTest::menuFormSendsWhatWasEntered_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("sent"); // label and price as sent
    // Spaces around the label are trimmed, and a whole price is sent as a double, 2500.0.
    QTest::newRow("whole price") << " Riz gras "
                                 << "2500"
                                 << R"("label":"Riz gras","description":"Pâtes","price":2500.0)";
    // A comma is read as the decimal separator, so 1500,50 becomes 1500.5. An empty label is sent
    // as "" rather than refused.
    QTest::newRow("comma decimal, empty label") << ""
                                                << "1500,50"
                                                << R"("label":"","description":"Pâtes","price":1500.5)";
    // A space is read as a thousands separator, so 1 500 becomes 1500.0.
    QTest::newRow("grouped price") << "Riz"
                                   << "1 500"
                                   << R"("label":"Riz","description":"Pâtes","price":1500.0)";
}

void CanteenManagementScreenTest::menuFormSendsWhatWasEntered()
{
    QFETCH(QString, label);
    QFETCH(QString, price);
    QFETCH(QString, sent);
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose(QStringLiteral("menu")));
    QVERIFY(f.formOpen("canteenMenuForm"));
    QCOMPARE(f.text(QStringLiteral("canteenFormTitle")), QStringLiteral("Nouveau menu"));
    // A new menu form opens on today's date with the price set to "0".
    QCOMPARE(f.text(QStringLiteral("canteenMenuDate")), today());
    QCOMPARE(f.text(QStringLiteral("canteenMenuPrice")), QStringLiteral("0"));
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("canteenMenuLabel")), label));
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("canteenMenuDescription")), QStringLiteral(" Pâtes ")));
    // The preset "0" is cleared first, so the typed price is the field's whole text.
    f.item(QStringLiteral("canteenMenuPrice"))->setProperty("text", QString());
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("canteenMenuPrice")), price));

    // Baseline for the one records reload that a successful save triggers.
    const int loads = f.server().countTo(kRecords);
    QVERIFY(f.save());
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // Key order is action, date, label, description, price. The description typed with surrounding
    // spaces goes out trimmed.
    QCOMPARE(f.bodies(), QStringList{QStringLiteral(R"({"action":"menu","date":")") + today() + QStringLiteral("\",") +
                                     sent + QStringLiteral("}")});
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Menu enregistré."));
    // A successful save reloads the records once.
    QTRY_COMPARE(f.server().countTo(kRecords), loads + 1);
    QVERIFY(f.waitIdle());
}

void CanteenManagementScreenTest::unreadableAmountIsRefusedNextToTheField()
{
    ScreenFixture f;
    QVERIFY(f.open());
    const QString message = QStringLiteral("Saisissez un montant valide.");
    // Reads the fieldError child under a field, giving "" when it is hidden or absent.
    const auto errorUnder = [&](const char *field) {
        auto *error = f.item(QLatin1String(field))->findChild<QQuickItem *>(QStringLiteral("fieldError"));
        return error && error->isVisible() ? error->property("text").toString() : QString();
    };

    // A price written with two decimal separators is not guessed at: nothing goes out.
    QVERIFY(f.choose(QStringLiteral("menu")));
    QVERIFY(f.formOpen("canteenMenuForm"));
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("canteenMenuLabel")), QStringLiteral("Riz")));
    f.item(QStringLiteral("canteenMenuPrice"))->setProperty("text", QString());
    // A comma and a point together make the price ambiguous, so it is refused.
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("canteenMenuPrice")), QStringLiteral("1,000.50")));
    // Nothing is checked while typing; the message appears only when Save is pressed.
    QCOMPARE(errorUnder("canteenMenuPrice"), QString());
    QVERIFY(f.save());
    QTRY_COMPARE(errorUnder("canteenMenuPrice"), message);
    QTest::qWait(100);
    QVERIFY(f.bodies().isEmpty());
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    // The refused form stays open, sends nothing, and the state never enters submitting.
    QVERIFY(!f.state->submitting());

    // Corrected, the message goes and the same form sends the amount.
    f.item(QStringLiteral("canteenMenuPrice"))->setProperty("text", QString());
    // Spaces for grouping with a comma for decimals is accepted: 1 000,50 becomes 1000.5.
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("canteenMenuPrice")), QStringLiteral("1 000,50")));
    // Editing the field clears its message again.
    QTRY_COMPARE(errorUnder("canteenMenuPrice"), QString());
    QVERIFY(f.save());
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.bodies().size(), 1);
    // Takes the text after the price key, which is the number followed by the closing brace.
    QCOMPARE(f.bodies().first().section(QStringLiteral(",\"price\":"), 1), QStringLiteral("1000.5}"));
    QVERIFY(f.waitIdle());

    // A subscription saved with its monthly amount left empty is refused the same way.
    QVERIFY(f.choose(QStringLiteral("subscription")));
    QVERIFY(f.formOpen("canteenSubscriptionForm"));
    // Save with the monthly amount left empty.
    QVERIFY(f.save());
    QTRY_COMPARE(errorUnder("canteenSubscriptionAmount"), message);
    QTest::qWait(100);
    // Still only the one menu body; the subscription form stays open.
    QCOMPARE(f.bodies().size(), 1);
    QCOMPARE(f.harness.dialogs().openCount(), 1);
}

void CanteenManagementScreenTest::subscriptionWithoutEndDate()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose(QStringLiteral("subscription")));
    QVERIFY(f.formOpen("canteenSubscriptionForm"));
    QCOMPARE(f.text(QStringLiteral("canteenFormTitle")), QStringLiteral("Nouvel abonnement"));
    // The first pupil of the overview is preselected, and the start date defaults to today.
    QCOMPARE(f.text(QStringLiteral("canteenStudentField")), QStringLiteral("Awa Kone"));
    QCOMPARE(f.text(QStringLiteral("canteenSubscriptionStart")), today());
    // The end date starts empty and is sent as "" in ends_at.
    QCOMPARE(f.text(QStringLiteral("canteenSubscriptionEnd")), QString());
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("canteenSubscriptionAmount")), QStringLiteral("15000")));
    QVERIFY(f.save());
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // student_id is the preselected pupil's id, and the amount goes out as a double.
    QCOMPARE(f.bodies(), QStringList{QStringLiteral(R"({"action":"subscription","student_id":12,"starts_at":")") +
                                     today() + QStringLiteral(R"(","ends_at":"","monthly_amount":15000.0})")});
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Abonnement enregistré."));
    QVERIFY(f.waitIdle());
}

void CanteenManagementScreenTest::checkInNeedsAPupilAndPicksTheDate()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose(QStringLiteral("attendance")));
    QVERIFY(f.formOpen("canteenAttendanceForm"));
    QCOMPARE(f.text(QStringLiteral("canteenFormTitle")), QStringLiteral("Pointer un repas"));
    // The attendance menu defaults to the first menu from the records, shown as date and label.
    QCOMPARE(f.item(QStringLiteral("canteenAttendanceMenu"))->property("displayText").toString(),
             QStringLiteral("2026-03-02 · Riz sauce"));
    QVERIFY(f.item(QStringLiteral("canteenFormSave"))->isEnabled());

    // Emptying the pupil field leaves no pupil chosen until one is picked again.
    f.item(QStringLiteral("canteenStudentField"))->setProperty("text", QString());
    QTRY_VERIFY(!f.item(QStringLiteral("canteenFormSave"))->isEnabled());
    // The typed fragment narrows the lookup to a single row, which is then picked.
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("canteenStudentField")), QStringLiteral("kof")));
    QTRY_COMPARE(f.visible(QStringLiteral("lookupRow")).size(), 1);
    QVERIFY(f.harness.click(f.visible(QStringLiteral("lookupRow")).first()));
    QTRY_VERIFY(f.item(QStringLiteral("canteenFormSave"))->isEnabled());
    // Picking a row closes the lookup list and enables Save.
    QTRY_COMPARE(f.visible(QStringLiteral("lookupRow")).size(), 0);

    // The date comes from the calendar: the picker opens on the field's day.
    QVERIFY(f.harness.click(f.visible(QStringLiteral("canteenDatePick")).first()));
    // Two dialogs: the form plus the calendar on top of it.
    QTRY_COMPARE(f.harness.dialogs().openCount(), 2);
    QVERIFY(f.harness.waitForFrame());
    auto *calendar = f.harness.find<QObject>(QStringLiteral("dateHeadline"));
    QVERIFY(calendar);
    // day1 is the first day of the month the picker shows. Since the picker opens on the field's
    // day, today, this is the current month's first day.
    QQuickItem *firstDay = f.item(QStringLiteral("day1"));
    QVERIFY(firstDay);
    QVERIFY(f.harness.click(firstDay));
    QVERIFY(f.harness.click(f.item(QStringLiteral("okButton"))));
    // OK closes only the calendar; the form stays as the one open dialog.
    QTRY_COMPARE(f.harness.dialogs().openCount(), 1);
    QTRY_VERIFY(!f.harness.find<QObject>(QStringLiteral("dateHeadline")));
    QVERIFY(f.harness.waitForFrame());
    const QString firstOfMonth =
        QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).toString(Qt::ISODate);
    QTRY_COMPARE(f.text(QStringLiteral("canteenAttendanceDate")), firstOfMonth);

    // The second status chip sends "absent" in the body.
    QVERIFY(f.harness.click(f.item(QStringLiteral("choiceChip1"))));
    QVERIFY(f.save());
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // student_id is the pupil picked from the lookup, and menu_id is the preselected first records
    // menu.
    QCOMPARE(f.bodies(), QStringList{QStringLiteral(R"({"action":"attendance","student_id":13,"menu_id":4,"date":")") +
                                     firstOfMonth + QStringLiteral(R"(","status":"absent"})")});
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Pointage enregistré."));
    QVERIFY(f.waitIdle());
}

void CanteenManagementScreenTest::refusedSaveKeepsTheForm()
{
    ScreenFixture f;
    QVERIFY(f.open());
    // The next POST is refused with 422, and its message goes to a snackbar.
    f.server().answerNext(kOverview, failure(422, "Le libellé du menu est obligatoire."));
    QVERIFY(f.choose(QStringLiteral("menu")));
    QVERIFY(f.formOpen("canteenMenuForm"));
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("canteenMenuLabel")), QStringLiteral("Riz")));
    const int loads = f.server().countTo(kRecords);
    QVERIFY(f.save());
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Le libellé du menu est obligatoire."));
    QVERIFY(f.waitIdle());
    // After the refusal the form stays open with its typed label, every control is enabled again,
    // and no reload happens.
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    QCOMPARE(f.text(QStringLiteral("canteenMenuLabel")), QStringLiteral("Riz"));
    QVERIFY(f.item(QStringLiteral("canteenFormSave"))->isEnabled());
    QVERIFY(f.item(QStringLiteral("canteenFormCancel"))->isEnabled());
    QVERIFY(f.addAction()->isEnabled());
    QCOMPARE(f.server().countTo(kRecords), loads);

    // Corrected and sent again, the same form closes.
    QVERIFY(f.save());
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.bodies().size(), 2);
    // Sending again without changes repeats the same body byte for byte, and this time the form
    // closes.
    QCOMPARE(f.bodies().at(0), f.bodies().at(1));
    QVERIFY(f.waitIdle());

    // "Annuler" sends nothing.
    QVERIFY(f.choose(QStringLiteral("menu")));
    QVERIFY(f.formOpen("canteenMenuForm"));
    QCOMPARE(f.text(QStringLiteral("canteenMenuLabel")), QString()); // every opening starts afresh
    QVERIFY(f.harness.click(f.item(QStringLiteral("canteenFormCancel"))));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QTest::qWait(100);
    QCOMPARE(f.bodies().size(), 2);
}

void CanteenManagementScreenTest::doublePressSendsOnce()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.choose(QStringLiteral("menu")));
    QVERIFY(f.formOpen("canteenMenuForm"));
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("canteenMenuLabel")), QStringLiteral("Riz")));
    // The create reply is queued and held, so the POST stays open while the presses and busy state
    // are checked.
    f.server().answerNext(kOverview, FakeReply::json(201, Json{{"data", {{"id", 9}}}}));
    f.server().hold(kOverview);

    QQuickItem *save = f.item(QStringLiteral("canteenFormSave"));
    // save() clicks once, and the next line clicks again straight away.
    QVERIFY(f.save());
    QVERIFY(f.harness.click(save));
    QTRY_COMPARE(f.server().countTo(kOverview), 2); // the opening load, then the change
    QVERIFY(f.state->submitting());
    // While submitting, Save shows its busy indicator, and Save, Cancel and the add action are all
    // disabled.
    QVERIFY(!save->isEnabled());
    QVERIFY(f.shown(QStringLiteral("canteenFormSaveBusy")));
    QVERIFY(!f.item(QStringLiteral("canteenFormCancel"))->isEnabled());
    QVERIFY(!f.addAction()->isEnabled());
    // A third press on the disabled Save must send nothing.
    QVERIFY(f.harness.click(save));

    f.server().release(kOverview);
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QVERIFY(f.waitIdle());
    // Only one body in all, and the add action is enabled again after the answer.
    QCOMPARE(f.bodies().size(), 1);
    QVERIFY(f.addAction()->isEnabled());
}

void CanteenManagementScreenTest::offlineSaveCountsAsSaved()
{
    ScreenFixture f;
    QVERIFY(f.open());
    // The server goes offline before the form opens, so the save meets no connection.
    f.server().goOffline();
    QVERIFY(f.choose(QStringLiteral("menu")));
    QVERIFY(f.formOpen("canteenMenuForm"));
    QVERIFY(f.harness.typeText(f.item(QStringLiteral("canteenMenuLabel")), QStringLiteral("Riz hors ligne")));
    QVERIFY(f.save());
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // Offline, the save still closes the form and reports success like an online save.
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Menu enregistré."));
    QVERIFY(f.waitIdle());
    // The reload came from the cache: the queued menu shows once the outbox has been replayed.
    QVERIFY(!f.shown(QStringLiteral("canteenError")));
    // The list still shows the two earlier menus; the offline menu is not among them.
    QCOMPARE(f.rows("canteenMenusList").size(), 2);
    const QList<OfflineMutation> outbox = test::waitFor(f.s.fixture.store->readOutbox());
    // The offline save left exactly one mutation queued in the outbox.
    QCOMPARE(outbox.size(), 1);
    // No sync is running on the session once the save has finished.
    QVERIFY(!f.s.session.syncing());
}

QTEST_MAIN(CanteenManagementScreenTest)
#include "test_canteen_management_screen.moc"
