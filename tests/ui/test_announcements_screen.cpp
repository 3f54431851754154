// The announcements screen as a real view over a loopback server: who sees the actions, the cards,
// the spinner, the empty and failed lists, publishing, editing with the audience suggestions,
// refused saves, and deleting.
#include "screens/announcement_management_screen/announcement_management_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtTest/QtTest>

#include <algorithm>

namespace {

// Each test builds a ScreenFixture, which signs a session in with the chosen roles, makes the fake
// server answer the list path with a JSON array and every POST to the manage path with ok, and
// creates the screen in a QML harness. The tests then drive the real items by their object names
// through the harness and check two things: what is visible, and what reached the server, read
// back as request counts and posted bodies. List requests are counted before an action, so a
// reload shows up as exactly one more. After every test, cleanup fails the run on any QML warning.
const QString kList = QStringLiteral("/api/announcements");
const QString kManage = QStringLiteral("/api/announcements/manage");

// The two rows cover both id forms and missing fields. The first has a string id, a title, and a
// publication time just after midnight at a +01:00 offset; the subtitle check expects it on the
// card as the previous day. The second has a numeric id and neither title nor date. Its card shows
// the fallback title "Annonce" and an empty date. Its target "élèves" is expected to appear as
// "Tous".
const Json kTwo = Json::parse(R"([
    {"id": "a-7", "title": "Sortie au musée", "content": "Départ à 8 h.",
     "published_at": "2026-03-15T00:30:00+01:00", "target": "parents"},
    {"id": 8, "content": "Sans titre", "target": "élèves"}])");

// Builds an error reply whose message the tests then expect verbatim in the snack bar or the error
// label.
FakeReply failure(int status, const char *message)
{
    return FakeReply::json(status, Json{{"error", {{"code", "api_error"}, {"message", message}}}});
}

// A signed-in session of the given roles over a server that lists `announcements` and accepts
// every change, and the screen.
struct ScreenFixture {
    // The list answer is given for every list request; a test overrides only the next one with
    // answerNext. The manage route answers ok to each POST unless a failure is queued the same
    // way.
    explicit ScreenFixture(QStringList roles = {QStringLiteral("ROLE_ADMIN")}, Json announcements = kTwo)
        : s(SessionFixture::State::SignedIn, std::move(roles)), harness(QSize(1100, 900))
    {
        server().answer(kList, FakeReply::ok(std::move(announcements)));
        server().route("POST", kManage, [](const RecordedRequest &) { return FakeReply::ok(Json{{"ok", true}}); });
    }

    FakeServer &server() { return s.fixture.server; }

    // The state is looked up by object name only after the screen exists. The method fails if
    // either is missing or if the first load has not ended within test::kWaitMs.
    bool open()
    {
        screen = harness.createScreen(QStringLiteral("AnnouncementManagementScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<AnnouncementManagementScreenState>(QStringLiteral("announcementsState"));
        return screen && state && waitIdle();
    }
    // Needs state to be set. Waiting for a frame after loading clears lets visibility checks see
    // the finished layout rather than the last loading one.
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) && harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    // A missing item counts as not shown rather than failing.
    bool shown(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // Gives an empty string, never a null one, when the item is missing.
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    // Visible items of that name, top to bottom.
    QList<QQuickItem *> visible(const char *name) const
    {
        QList<QQuickItem *> found;
        for (QObject *object : harness.findAll(QLatin1String(name))) {
            auto *visual = qobject_cast<QQuickItem *>(object);
            // Items with no parent item are not in the scene even when their visible flag is set,
            // so they are left out.
            if (visual && visual->isVisible() && visual->parentItem())
                found.append(visual);
        }
        // Ordering by scene position rather than by object order makes index 0 the topmost card,
        // which runMenu relies on to pick a row.
        std::sort(found.begin(), found.end(), [](QQuickItem *a, QQuickItem *b) {
            return a->mapToScene(QPointF()).y() < b->mapToScene(QPointF()).y();
        });
        return found;
    }
    QStringList texts(const char *name, const char *child = nullptr) const
    {
        QStringList found;
        for (QQuickItem *visual : visible(name)) {
            // With a null child the item's own text is read. A missing child gives an empty
            // string, so positions still line up with the cards.
            QObject *holder = child ? visual->findChild<QObject *>(QLatin1String(child)) : visual;
            found.append(holder ? holder->property("text").toString() : QString());
        }
        return found;
    }
    // The JSON bodies posted to the manage path, in order.
    QStringList bodies() const
    {
        // The bodies are compared as exact strings, so the key order and spacing of the posted
        // JSON are part of what the tests check.
        QStringList found;
        for (const RecordedRequest &request : s.fixture.server.requestsTo(kManage))
            found.append(QString::fromUtf8(request.body));
        return found;
    }

    bool openPublish()
    {
        // Waits a frame after the dialog appears so its fields are laid out before anything is
        // typed into them.
        return harness.click(item("announcementsPublish")) &&
               QTest::qWaitFor([this] { return item("announcementFormDialog") != nullptr; }, test::kWaitMs) &&
               harness.waitForFrame();
    }
    // Runs the card's menu entry ("announcementEdit" or "announcementDelete") on the card at `row`.
    bool runMenu(int row, const char *entry)
    {
        const QList<QQuickItem *> buttons = visible("announcementCardMenuButton");
        // A row past the visible buttons fails here instead of indexing out of range.
        if (row >= buttons.size() || !harness.click(buttons.at(row)))
            return false;
        QQuickItem *found = nullptr;
        // Polls until at least one visible entry of that name exists; the loop returns on the
        // first, so the topmost match is taken.
        const bool opened = QTest::qWaitFor(
            [&] {
            for (QQuickItem *candidate : visible(entry)) {
                found = candidate;
                return true;
            }
            return false;
            },
            test::kWaitMs);
        return opened && harness.waitForFrame() && harness.click(found);
    }
    // The suggestions hang over the dialog's buttons until their popup has really closed.
    bool suggestionsGone()
    {
        // The panel is a QObject found by name, so its visibility is read as a property. The
        // method fails if the panel was never created.
        QObject *panel = harness.find<QObject>(QStringLiteral("announcementTargetSuggestions"));
        return panel && QTest::qWaitFor([panel] { return !panel->property("visible").toBool(); }, test::kWaitMs) &&
               harness.waitForFrame();
    }
    bool fill(const char *field, const QString &text)
    {
        QQuickItem *found = item(field);
        if (!found)
            return false;
        // typeText appends at the cursor, as the edit test shows by turning "Sortie au musée" into
        // "Sortie au musée !", so the field is cleared first to end holding exactly text.
        found->setProperty("text", QString());
        return harness.typeText(found, text);
    }

    // Declared before the harness, so the session is built first and destroyed after the screen
    // that holds its address.
    SessionFixture s;
    QmlHarness harness;
    // screen and state are set by open, or by hand in spinnerReplacesTheListWhileLoading, and stay
    // null until then.
    QQuickItem *screen = nullptr;
    AnnouncementManagementScreenState *state = nullptr;
};

} // namespace

class AnnouncementsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void cardsAndActionsByRole_data();
    void cardsAndActionsByRole();
    void spinnerReplacesTheListWhileLoading();
    void emptyAndFailedLists();
    void publishSendsTheAudience_data();
    void publishSendsTheAudience();
    void suggestionsFollowTheTypedText();
    void blankTitleKeepsTheDialogAndSendsNothing();
    void editSendsTheOwnIdAndRefusalKeepsTheForm();
    void deleteAsksFirst();
    void failedDeleteReportsAndDoesNotReload();
};

void AnnouncementsScreenTest::cleanup()
{
    // Runs after each test function and each data row, so a warning is charged to the test that
    // caused it.
    QmlHarness::verifyNoWarnings();
}

void AnnouncementsScreenTest::cardsAndActionsByRole_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("manages");
    // The reader role must see the cards but neither the publish button nor the card menus; the
    // managing role sees both.
    QTest::newRow("teacher only reads") << "ROLE_ENSEIGNANT" << false;
    QTest::newRow("supervisor manages") << "ROLE_SURVEILLANT" << true;
}

void AnnouncementsScreenTest::cardsAndActionsByRole()
{
    QFETCH(QString, role);
    QFETCH(bool, manages);
    ScreenFixture f({role});
    QVERIFY(f.open());
    QCOMPARE(f.text("announcementsTitle"), QStringLiteral("Annonces"));
    QTRY_COMPARE(f.visible("announcementCard").size(), 2);
    QCOMPARE(f.texts("announcementCard", "announcementCardTitle"), (QStringList{"Sortie au musée", "Annonce"}));
    QCOMPARE(f.texts("announcementCard", "announcementCardSubtitle"),
             (QStringList{"Départ à 8 h.\n14/03/2026 · Parents", "Sans titre\n · Tous"}));
    QCOMPARE(f.shown("announcementsPublish"), manages);
    QCOMPARE(f.visible("announcementCardMenuButton").size(), manages ? 2 : 0);
    QVERIFY(!f.shown("announcementsEmpty"));
    QVERIFY(!f.shown("announcementsError"));
    // Only the first page is requested, with 50 items per page.
    QCOMPARE(f.server().requestsTo(kList).last().target, QStringLiteral("/api/announcements?page=1&itemsPerPage=50"));
}

void AnnouncementsScreenTest::spinnerReplacesTheListWhileLoading()
{
    ScreenFixture f;
    // Holding the list reply keeps the load pending. The screen is then created by hand, because
    // open would wait for the load to end.
    f.server().hold(kList);
    f.harness.snackBars().dismiss();
    f.screen = f.harness.createScreen(QStringLiteral("AnnouncementManagementScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&f.s.session)}});
    QVERIFY(f.screen);
    f.state = f.harness.find<AnnouncementManagementScreenState>(QStringLiteral("announcementsState"));
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.state->loading());
    QVERIFY(f.shown("announcementsSpinner"));
    QVERIFY(!f.shown("announcementsList"));
    QVERIFY(f.shown("announcementsPublish")); // managers may publish during a load
    // Releasing the held reply lets the pending load finish, after which the spinner must give way
    // to the two cards.
    f.server().release(kList);
    QVERIFY(f.waitIdle());
    QVERIFY(!f.shown("announcementsSpinner"));
    QTRY_COMPARE(f.visible("announcementCard").size(), 2);
}

void AnnouncementsScreenTest::emptyAndFailedLists()
{
    ScreenFixture f({QStringLiteral("ROLE_ADMIN")}, Json::array());
    QVERIFY(f.open());
    QTRY_VERIFY(f.shown("announcementsEmpty"));
    QCOMPARE(f.text("announcementsEmpty"), QStringLiteral("Aucune annonce publiée."));
    QVERIFY(!f.shown("announcementsError"));

    // Only the next list request fails, so any later load would list normally again.
    f.server().answerNext(kList, failure(500, "Serveur indisponible."));
    // The reload is forced through the list's refresh method rather than through a visible
    // control.
    QVERIFY(QMetaObject::invokeMethod(f.item("announcementsList"), "refresh"));
    QVERIFY(f.waitIdle());
    QTRY_VERIFY(f.shown("announcementsError"));
    QCOMPARE(f.text("announcementsError"), QStringLiteral("Serveur indisponible."));
    QVERIFY(f.shown("announcementsEmpty"));
    // The error appears above the empty label, which stays shown: a failure does not replace the
    // empty text.
    QVERIFY(f.item("announcementsError")->mapToScene(QPointF()).y() <
            f.item("announcementsEmpty")->mapToScene(QPointF()).y());
}

void AnnouncementsScreenTest::publishSendsTheAudience_data()
{
    QTest::addColumn<bool>("touchAudience");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("target");
    // Untouched keeps the default "tous". Padded "Parents" is sent trimmed and lowercased. Free
    // accented text is sent as typed, unlike a picked suggestion, which sends its unaccented code.
    QTest::newRow("untouched") << false << ""
                               << "tous";
    QTest::newRow("Parents between blanks") << true << "  Parents "
                                            << "parents";
    QTest::newRow("accented free text") << true << "élèves"
                                        << "élèves";
}

void AnnouncementsScreenTest::publishSendsTheAudience()
{
    QFETCH(bool, touchAudience);
    QFETCH(QString, typed);
    QFETCH(QString, target);
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openPublish());
    QCOMPARE(f.text("announcementFormTitle"), QStringLiteral("Publier une annonce"));
    QCOMPARE(f.text("announcementTargetField"), QStringLiteral("tous"));
    QCOMPARE(f.text("announcementFormSave"), QStringLiteral("Publier"));
    // The padded title is sent trimmed, as "Kermesse", in the expected body.
    QVERIFY(f.harness.typeText(f.item("announcementTitleField"), QStringLiteral(" Kermesse ")));
    QVERIFY(f.harness.typeText(f.item("announcementContentField"), QStringLiteral("Samedi")));
    if (touchAudience) {
        QVERIFY(f.fill("announcementTargetField", typed));
        // Back to the content, so that the suggestions no longer cover the buttons.
        QVERIFY(f.harness.typeText(f.item("announcementContentField"), QString()));
        QVERIFY(f.suggestionsGone());
    }
    // Counted just before saving, so the check after the save proves the save triggered one
    // reload.
    const int loads = f.server().countTo(kList);
    QVERIFY(f.harness.click(f.item("announcementFormSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.bodies(),
             QStringList{QStringLiteral(R"({"action":"create","title":"Kermesse","content":"Samedi","target":")") +
                         target + QStringLiteral("\"}")});
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Annonce enregistrée."));
    QCOMPARE(f.server().countTo(kList), loads + 1);
    QVERIFY(f.waitIdle());
}

void AnnouncementsScreenTest::suggestionsFollowTheTypedText()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openPublish());
    QVERIFY(f.fill("announcementTargetField", QString()));
    // An empty field lists all six audiences in this order.
    QTRY_COMPARE(f.texts("lookupRow", "lookupRowText"),
                 (QStringList{"Tous", "Parents", "Enseignants", "Élèves", "Chauffeurs", "Personnel"}));
    QObject *suggestions = f.harness.find<QObject>(QStringLiteral("announcementTargetSuggestions"));
    QVERIFY(suggestions);
    QCOMPARE(suggestions->property("width").toReal(), 280.0);

    QVERIFY(f.harness.typeText(f.item("announcementTargetField"), QStringLiteral("ens")));
    // "ens" keeps only "Enseignants".
    QTRY_COMPARE(f.texts("lookupRow", "lookupRowText"), QStringList{"Enseignants"});

    QVERIFY(f.fill("announcementTargetField", QStringLiteral("v")));
    // "v" keeps only "Élèves", so matching is not limited to the start of the label.
    QTRY_COMPARE(f.texts("lookupRow", "lookupRowText"), QStringList{"Élèves"});
    QVERIFY(f.harness.click(f.visible("lookupRow").first()));
    // Picking a row writes the audience code, not its label.
    QTRY_COMPARE(f.text("announcementTargetField"), QStringLiteral("eleves"));

    QVERIFY(f.harness.typeText(f.item("announcementTitleField"), QStringLiteral("Titre")));
    QVERIFY(f.harness.typeText(f.item("announcementContentField"), QStringLiteral("Texte")));
    QVERIFY(f.suggestionsGone());
    QVERIFY(f.harness.click(f.item("announcementFormSave")));
    QTRY_COMPARE(f.bodies().size(), 1);
    QVERIFY(f.bodies().first().endsWith(QStringLiteral(R"("target":"eleves"})")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QVERIFY(f.waitIdle());
}

void AnnouncementsScreenTest::blankTitleKeepsTheDialogAndSendsNothing()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QVERIFY(f.openPublish());
    // A title of blanks counts as empty.
    QVERIFY(f.harness.typeText(f.item("announcementTitleField"), QStringLiteral("   ")));
    QVERIFY(f.harness.typeText(f.item("announcementContentField"), QStringLiteral("Texte")));
    QVERIFY(f.harness.click(f.item("announcementFormSave")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Le titre et le contenu sont obligatoires."));
    // The pause gives any stray request time to reach the server before the count is checked.
    QTest::qWait(100);
    QCOMPARE(f.server().countTo(kManage), 0);
    QCOMPARE(f.harness.dialogs().openCount(), 1);

    // "Annuler" closes without a save and without a reload.
    const int loads = f.server().countTo(kList);
    QVERIFY(f.harness.click(f.item("announcementFormCancel")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    QTest::qWait(100);
    QCOMPARE(f.server().countTo(kList), loads);
    QCOMPARE(f.server().countTo(kManage), 0);
}

void AnnouncementsScreenTest::editSendsTheOwnIdAndRefusalKeepsTheForm()
{
    ScreenFixture f;
    QVERIFY(f.open());
    // Menus only appear for managing roles; the admin default gives one per card.
    QTRY_COMPARE(f.visible("announcementCardMenuButton").size(), 2);
    QVERIFY(f.runMenu(0, "announcementEdit"));
    QTRY_VERIFY(f.item("announcementFormDialog"));
    QVERIFY(f.harness.waitForFrame());
    QCOMPARE(f.text("announcementFormTitle"), QStringLiteral("Modifier l’annonce"));
    QCOMPARE(f.text("announcementTitleField"), QStringLiteral("Sortie au musée"));
    QCOMPARE(f.text("announcementContentField"), QStringLiteral("Départ à 8 h."));
    QCOMPARE(f.text("announcementTargetField"), QStringLiteral("parents"));
    QCOMPARE(f.text("announcementFormSave"), QStringLiteral("Publier"));

    // Queues one refusal, so the first save fails and the retry gets the default ok.
    f.server().answerNext(kManage, failure(422, "Titre déjà utilisé."));
    QVERIFY(f.harness.typeText(f.item("announcementTitleField"), QStringLiteral(" !")));
    QVERIFY(f.harness.click(f.item("announcementFormSave")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Titre déjà utilisé."));
    QTRY_VERIFY(f.item("announcementFormSave")->isEnabled());
    QVERIFY(f.item("announcementFormCancel")->isEnabled());
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    // After the refusal the buttons are enabled again and the typed text is kept, so the same form
    // can be saved again.
    QCOMPARE(f.text("announcementTitleField"), QStringLiteral("Sortie au musée !"));

    QVERIFY(f.harness.click(f.item("announcementFormSave")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    const QString expected = QStringLiteral(
        R"({"action":"update","id":"a-7","title":"Sortie au musée !","content":"Départ à 8 h.","target":"parents"})");
    // Both attempts post the same body; the string id "a-7" is sent as a string.
    QCOMPARE(f.bodies(), (QStringList{expected, expected}));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Annonce enregistrée."));
    QVERIFY(f.waitIdle());
}

void AnnouncementsScreenTest::deleteAsksFirst()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.visible("announcementCardMenuButton").size(), 2);
    QVERIFY(f.runMenu(1, "announcementDelete"));
    QTRY_VERIFY(f.item("announcementDeleteDialog"));
    // The prompt text is the card's title, empty here because the second announcement has none.
    QCOMPARE(f.text("announcementDeleteText"), QString()); // the second one has no title
    QVERIFY(f.harness.click(f.item("announcementDeleteCancel")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    // Counting no open dialogs is not enough; the item itself must disappear before the next menu
    // is opened.
    QTRY_VERIFY(!f.item("announcementDeleteDialog")); // its popup has gone from the screen
    QTest::qWait(100);
    QCOMPARE(f.server().countTo(kManage), 0);

    const int loads = f.server().countTo(kList);
    QVERIFY(f.runMenu(0, "announcementDelete"));
    QTRY_VERIFY(f.item("announcementDeleteDialog"));
    QCOMPARE(f.text("announcementDeleteText"), QStringLiteral("Sortie au musée"));
    QVERIFY(f.harness.click(f.item("announcementDeleteConfirm")));
    // A confirmed delete triggers one reload and, as checked below, no snack bar message.
    QTRY_COMPARE(f.server().countTo(kList), loads + 1);
    QCOMPARE(f.bodies(), QStringList{QStringLiteral(R"({"action":"delete","id":"a-7"})")});
    QVERIFY(f.waitIdle());
    QVERIFY(f.harness.snackBars().current().isEmpty());
}

void AnnouncementsScreenTest::failedDeleteReportsAndDoesNotReload()
{
    ScreenFixture f;
    QVERIFY(f.open());
    // Queued before the menu is opened, so the delete confirmed below is the request that fails.
    f.server().answerNext(kManage, failure(404, "Annonce introuvable."));
    QTRY_COMPARE(f.visible("announcementCardMenuButton").size(), 2);
    const int loads = f.server().countTo(kList);
    QVERIFY(f.runMenu(1, "announcementDelete"));
    QTRY_VERIFY(f.item("announcementDeleteConfirm"));
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(f.harness.click(f.item("announcementDeleteConfirm")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Annonce introuvable."));
    // The numeric id 8 is posted as a number, matching the type it had in the list.
    QCOMPARE(f.bodies(), QStringList{QStringLiteral(R"({"action":"delete","id":8})")});
    QTest::qWait(100);
    // A failed delete leaves the list as it was, with no reload.
    QCOMPARE(f.server().countTo(kList), loads);
}

QTEST_MAIN(AnnouncementsScreenTest)
#include "test_announcements_screen.moc"
