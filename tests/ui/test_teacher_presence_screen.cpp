// The teachers' check-in board as a real view over a loopback server: the first load's spinner
// and error, what the board shows of an overview, the check-in by hand and by code, the
// check-out of the right row, and the administrators' automatic-closing setting.
#include "screens/teacher_presence_screen/teacher_presence_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QBuffer>
#include <QtGui/QImage>
#include <QtTest/QtTest>

namespace {

// Each stubbed path is answered by the fixture's FakeServer. kOverview feeds every load of the
// board. kCheckIn receives both manual and scanned check-ins. kSettings serves the administrators'
// dialog, read with GET and written with PATCH.
const QString kOverview = QStringLiteral("/api/teacher-presence");
const QString kCheckIn = QStringLiteral("/api/teacher-presence/check-in");
const QString kSettings = QStringLiteral("/api/settings/teacher-presence");
// These role lists are passed to SessionFixture as the signed-in user's roles. Of the three rows
// in settingsOnlyForAdministrators_data, only kAdmin makes the settings button appear.
const QStringList kTeacher{QStringLiteral("ROLE_ENSEIGNANT")};
const QStringList kAdmin{QStringLiteral("ROLE_ADMIN")};

// Renders a 40×30 black image to PNG bytes in memory and wraps it as a base64 data URL.
// boardShowsTheOverview compares the shown image's width and height with 40 and 30, so this size
// must stay in step with those checks.
std::string pngDataUrl()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return "data:image/png;base64," + bytes.toBase64().toStdString();
}

// Builds one timetable row. The board turns it into the title "subject · class" and the details
// "starts – ends · teacher". For example, session(12, "Maths") gives "Maths · 6e A" and "07:00 –
// 10:00 · K. Diallo". Its id, 12, is what a check-in sends as timetable_session_id.
Json session(qint64 id, const char *subject)
{
    return Json{{"id", id},           {"subject_name", subject},    {"class_name", "6e A"}, {"starts_at", "07:00"},
                {"ends_at", "10:00"}, {"teacher_name", "K. Diallo"}};
}

// Two open check-ins (17 and 18) and one closed automatically.
Json attendance()
{
    // Row 17 has no checked_out_at key and row 18 has it as null; the board counts both as open,
    // shown as "2 séance(s) en cours" and two check-out buttons. Row 19 has a checkout time and an
    // automatic closure, so it reads "Sortie : 10:00 · automatique" and shows no check-out button.
    return Json::array(
        {Json{{"id", 17}, {"teacher_name", "K. Diallo"}, {"subject_name", "Maths"}, {"checked_in_at", "07:02"}},
         Json{{"id", 18},
              {"teacher_name", "A. Kone"},
              {"subject_name", "SVT"},
              {"checked_in_at", "08:01"},
              {"checked_out_at", nullptr}},
         Json{{"id", 19},
              {"teacher_name", "B. Sow"},
              {"subject_name", "EPS"},
              {"checked_in_at", "07:00"},
              {"checked_out_at", "10:00"},
              {"closure_method", "automatic"}}});
}

// A signed-in session with the given roles, in an 1100×1000 window. The default overview holds the
// single session 12. The constructor registers the answers before any screen exists, so tests that
// replace them (answerNext, hold, route, answer) must do so before open() or before creating the
// screen themselves.
struct ScreenFixture {
    explicit ScreenFixture(QStringList roles = kTeacher,
                           Json overview = Json{{"sessions", Json::array({session(12, "Maths")})}})
        : s(SessionFixture::State::SignedIn, std::move(roles)), harness(QSize(1100, 1000))
    {
        server().answer(kOverview, FakeReply::ok(overview));
        // A check-in answered with queued false is taken as done online; this is what lets the
        // success snack bar appear.
        server().answer(kCheckIn, FakeReply::ok(Json{{"queued", false}}));
    }

    FakeServer &server() { return s.fixture.server; }

    // Creates the screen with the session as its property, then finds its state object by name and
    // waits until the state is idle. It returns false if the screen or the state is missing, or if
    // the wait times out. QVERIFY(f.open()) therefore stops the test before any null state is
    // used.
    bool open()
    {
        screen = harness.createScreen(QStringLiteral("TeacherPresenceScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<TeacherPresenceScreenState>(QStringLiteral("teacherPresenceState"));
        return screen && state && waitIdle();
    }
    bool waitIdle()
    {
        // Polls until the state is neither loading nor busy, within test::kWaitMs. It then waits
        // for a frame, so that bindings depending on those two flags are rendered before
        // visibility or enabled state is checked.
        return QTest::qWaitFor([this] { return !state->loading() && !state->busy(); }, test::kWaitMs) &&
               harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    // Returns false both when no item has that name and when the item is hidden, so a renamed item
    // reads as hidden.
    bool shown(const char *name) const
    {
        QQuickItem *found = item(name);
        return found && found->isVisible();
    }
    // A missing item yields an empty string rather than a null dereference.
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    // The texts of the visible items of that name, sorted: repeated cards are not found in order.
    QStringList texts(const char *name) const
    {
        QStringList found;
        for (QObject *object : harness.findAll(QLatin1String(name))) {
            // Hidden delegates, such as cards of a filtered list, are skipped, so only what the
            // user can see is compared.
            if (auto *visual = qobject_cast<QQuickItem *>(object); visual && visual->isVisible())
                found.append(visual->property("text").toString());
        }
        found.sort();
        return found;
    }
    QList<QQuickItem *> visible(const char *name) const
    {
        QList<QQuickItem *> found;
        for (QObject *object : harness.findAll(QLatin1String(name))) {
            if (auto *visual = qobject_cast<QQuickItem *>(object); visual && visual->isVisible())
                found.append(visual);
        }
        return found;
    }
    // The button of that name inside the card whose title is `title`.
    QQuickItem *buttonOf(const char *card, const QString &title, const char *button) const
    {
        // Returns the named button inside the first card whose title property matches exactly. It
        // returns nullptr if no card matches or the card has no such child. Callers click or
        // dereference the result directly, so a mistyped title fails the test or crashes it.
        for (QObject *found : harness.findAll(QLatin1String(card))) {
            if (found->property("title").toString() == title)
                return found->findChild<QQuickItem *>(QLatin1String(button));
        }
        return nullptr;
    }
    // Counts only POST and PATCH requests to the path. The settings dialog's own GET does not
    // count, so a result of zero proves that nothing was written.
    int posts(const QString &path) const
    {
        int count = 0;
        for (const RecordedRequest &request : s.fixture.server.requestsTo(path))
            count += request.method == "POST" || request.method == "PATCH" ? 1 : 0;
        return count;
    }

    SessionFixture s;
    QmlHarness harness;
    QQuickItem *screen = nullptr;
    TeacherPresenceScreenState *state = nullptr;
};

} // namespace

class TeacherPresenceScreenTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup();

    void firstLoadSpinnerThenErrorThenRetry();
    void boardShowsTheOverview();
    void emptyOverviewAndHiddenCards_data();
    void emptyOverviewAndHiddenCards();
    void manualCheckInDisablesTheButtonsUntilDone();
    void sessionWithoutIdChecksNothingIn();
    void scanSendsTheTrimmedCode_data();
    void scanSendsTheTrimmedCode();
    void checkOutClosesTheRowPressed();
    void settingsOnlyForAdministrators_data();
    void settingsOnlyForAdministrators();
    void settingsDialog_data();
    void settingsDialog();
    void unreadableSettingsOpenNoDialog();
};

// Runs after each test function and each data row. It fails the test if QML logged any warning,
// even when every comparison passed.
void TeacherPresenceScreenTest::cleanup()
{
    QmlHarness::verifyNoWarnings();
}

void TeacherPresenceScreenTest::firstLoadSpinnerThenErrorThenRetry()
{
    ScreenFixture f;
    // answerNext makes the first overview request fail with 503 only. Later requests fall back to
    // the fixture's default answer, which is why the retry succeeds.
    f.server().answerNext(
        kOverview,
        FakeReply::json(503, Json{{"error", {{"code", "unavailable"}, {"message", "Service indisponible."}}}}));
    // Holding the request keeps the first load pending, so the spinner can be seen before any
    // answer arrives.
    f.server().hold(kOverview);
    f.screen = f.harness.createScreen(QStringLiteral("TeacherPresenceScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&f.s.session)}});
    f.state = f.harness.find<TeacherPresenceScreenState>(QStringLiteral("teacherPresenceState"));
    QVERIFY(f.state);
    QVERIFY(f.state->loading());
    QVERIFY(f.shown("teacherPresenceSpinner"));
    QVERIFY(!f.shown("teacherPresenceList"));

    // Releasing the request delivers the queued 503, which replaces the spinner with the error
    // state and the server's message.
    f.server().release(kOverview);
    QTRY_VERIFY(f.shown("teacherPresenceErrorState"));
    QVERIFY(!f.shown("teacherPresenceSpinner"));
    QVERIFY(!f.shown("teacherPresenceList"));
    QCOMPARE(f.text("teacherPresenceErrorMessage"), QStringLiteral("Service indisponible."));

    QVERIFY(f.harness.click(f.item("teacherPresenceRetryButton")));
    QTRY_VERIFY(f.shown("teacherPresenceList"));
    QVERIFY(!f.shown("teacherPresenceErrorState"));
    QCOMPARE(f.texts("teacherPresenceSessionTitle"), QStringList{"Maths · 6e A"});

    // Later failures leave the board as it was, without a word.
    f.server().answerNext(kOverview, FakeReply::json(500, Json{{"error", {{"message", "Erreur serveur."}}}}));
    // invokeMethod returns false if the list has no refresh method, so a renamed method fails the
    // test here rather than silently skipping the reload.
    QVERIFY(QMetaObject::invokeMethod(f.item("teacherPresenceList"), "refresh"));
    // The count is three requests: the failed first load, the retry, and this refresh that is
    // answered with 500.
    QTRY_COMPARE(f.server().countTo(kOverview), 3);
    QVERIFY(f.waitIdle());
    QVERIFY(f.shown("teacherPresenceList"));
    QVERIFY(!f.shown("teacherPresenceErrorState"));
    QCOMPARE(f.texts("teacherPresenceSessionTitle"), QStringList{"Maths · 6e A"});
    // The failed refresh raised no snack bar, and the board above still shows the earlier
    // sessions.
    QVERIFY(f.harness.snackBars().current().isEmpty());
}

void TeacherPresenceScreenTest::boardShowsTheOverview()
{
    // The second session has only an id. Its missing fields read as empty strings, and its title
    // falls back to "Cours", giving "Cours · " and " –  · ".
    const Json overview{{"sessions", Json::array({session(12, "Maths"), Json{{"id", 13}}})},
                        {"attendance", attendance()},
                        {"auto_close_from_timetable", true},
                        {"teacher_qr", {{"image", pngDataUrl()}, {"teacher_name", "K. Diallo"}}},
                        {"payroll_summary", {{"completed_hours", 12.5}, {"amount", "87500"}}}};
    ScreenFixture f(kTeacher, overview);
    QVERIFY(f.open());
    QCOMPARE(f.text("teacherPresenceOpenText"), QStringLiteral("2 séance(s) en cours à clôturer."));
    QCOMPARE(f.text("teacherPresenceAutoCloseText"),
             QStringLiteral("Clôture automatique selon l’emploi du temps activée."));
    QCOMPARE(f.item("teacherPresenceAutoCloseIcon")->property("iconStyle").toString(), QStringLiteral("filled"));

    QVERIFY(f.shown("teacherPresenceQrCard"));
    QCOMPARE(f.text("teacherPresenceQrName"), QStringLiteral("K. Diallo"));
    QQuickItem *image = f.item("teacherPresenceQrImage");
    QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    // The image is shown at its natural size, which is the 40×30 built by pngDataUrl.
    QCOMPARE(image->width(), 40.0);
    QCOMPARE(image->height(), 30.0);

    QVERIFY(f.shown("teacherPresencePayrollCard"));
    QCOMPARE(f.text("teacherPresencePayrollText"), QStringLiteral("12.5 h validées · 87500 FCFA"));

    QCOMPARE(f.texts("teacherPresenceSessionTitle"), (QStringList{"Cours · ", "Maths · 6e A"}));
    QCOMPARE(f.texts("teacherPresenceSessionDetails"), (QStringList{" –  · ", "07:00 – 10:00 · K. Diallo"}));
    QCOMPARE(f.texts("teacherPresenceAttendanceTitle"),
             (QStringList{"A. Kone · SVT", "B. Sow · EPS", "K. Diallo · Maths"}));
    QCOMPARE(f.texts("teacherPresenceStatusText"),
             (QStringList{"Sortie : 10:00 · automatique", "Séance en cours", "Séance en cours"}));
    QCOMPARE(f.visible("teacherPresenceCheckOutButton").size(), 2);
    // The card of the automatically closed row keeps its check-out button hidden.
    QVERIFY(
        !f.buttonOf("teacherPresenceAttendanceCard", QStringLiteral("B. Sow · EPS"), "teacherPresenceCheckOutButton")
             ->isVisible());
    QVERIFY(!f.shown("teacherPresenceNoSession"));
    QVERIFY(!f.shown("teacherPresenceNoCheckIn"));
    // A teacher's board has no settings button.
    QVERIFY(!f.shown("teacherPresenceSettingsButton"));
}

void TeacherPresenceScreenTest::emptyOverviewAndHiddenCards_data()
{
    QTest::addColumn<QString>("overview");
    // Every row has no sessions and no attendance, so both empty states, the closed count and the
    // disabled auto-close line are expected. The QR rows also check that an image which cannot be
    // shown hides the whole QR card. One such image lacks the comma that separates a data URL's
    // header from its payload. The other has a payload that is not base64.
    QTest::newRow("nothing") << R"({})";
    QTest::newRow("QR image without a comma") << R"({"teacher_qr": {"image": "iVBORw0KGgo=", "teacher_name": "X"}})";
    QTest::newRow("QR image not base64") << R"({"teacher_qr": {"image": "data:image/png;base64,%%%"}})";
}

void TeacherPresenceScreenTest::emptyOverviewAndHiddenCards()
{
    QFETCH(QString, overview);
    ScreenFixture f(kTeacher, Json::parse(overview.toStdString()));
    QVERIFY(f.open());
    QVERIFY(f.shown("teacherPresenceNoSession"));
    QCOMPARE(f.item("teacherPresenceNoSession")->findChild<QQuickItem *>("teacherPresenceEmptyText")->property("text"),
             QStringLiteral("Aucune séance prévue aujourd’hui."));
    QVERIFY(f.shown("teacherPresenceNoCheckIn"));
    QCOMPARE(f.item("teacherPresenceNoCheckIn")->findChild<QQuickItem *>("teacherPresenceEmptyText")->property("text"),
             QStringLiteral("Aucun pointage enregistré."));
    QCOMPARE(f.text("teacherPresenceOpenText"), QStringLiteral("Toutes les séances sont clôturées."));
    QCOMPARE(f.text("teacherPresenceAutoCloseText"), QStringLiteral("Clôture automatique désactivée."));
    QCOMPARE(f.item("teacherPresenceAutoCloseIcon")->property("iconStyle").toString(), QStringLiteral("outlined"));
    QVERIFY(!f.shown("teacherPresenceQrCard"));
    QVERIFY(!f.shown("teacherPresencePayrollCard"));
}

void TeacherPresenceScreenTest::manualCheckInDisablesTheButtonsUntilDone()
{
    // The administrator role makes the settings button exist, so the test can check that it stays
    // enabled while a check-in is running.
    ScreenFixture f(kAdmin, Json{{"sessions", Json::array({session(12, "Maths")})}, {"attendance", attendance()}});
    FakeReply slow = FakeReply::ok(Json{{"queued", false}});
    // The 400 ms delay keeps the state busy long enough to observe the disabled buttons.
    slow.delayMs = 400;
    f.server().answer(kCheckIn, slow);
    QVERIFY(f.open());
    QVERIFY(f.harness.click(f.item("teacherPresenceManualButton")));
    QTRY_VERIFY(f.state->busy());
    QVERIFY(f.harness.waitForFrame());
    QVERIFY(!f.item("teacherPresenceManualButton")->isEnabled());
    QVERIFY(!f.item("teacherPresenceScanButton")->isEnabled());
    for (QQuickItem *button : f.visible("teacherPresenceCheckOutButton"))
        QVERIFY(!button->isEnabled());
    QVERIFY(f.item("teacherPresenceSettingsButton")->isEnabled());

    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Présence enregistrée."));
    QVERIFY(f.waitIdle());
    QVERIFY(f.item("teacherPresenceManualButton")->isEnabled());
    QVERIFY(f.item("teacherPresenceScanButton")->isEnabled());
    const QList<RecordedRequest> sent = f.server().requestsTo(kCheckIn);
    QCOMPARE(sent.size(), 1);
    // A manual check-in sends the first session's id and the method, with no scan code.
    QCOMPARE(sent.first().json(), (Json{{"timetable_session_id", 12}, {"method", "manual"}}));
    // A successful check-in reloads the board, which makes two overview requests in all.
    QCOMPARE(f.server().countTo(kOverview), 2);
}

void TeacherPresenceScreenTest::sessionWithoutIdChecksNothingIn()
{
    // Without an id, neither button sends anything or opens the scan dialog. busyChanged never
    // fires, so the buttons were never disabled.
    ScreenFixture f(kTeacher, Json{{"sessions", Json::array({Json{{"subject_name", "Maths"}}})}});
    QVERIFY(f.open());
    QSignalSpy busy(f.state, &TeacherPresenceScreenState::busyChanged);
    QVERIFY(f.harness.click(f.item("teacherPresenceManualButton")));
    QVERIFY(f.harness.click(f.item("teacherPresenceScanButton")));
    // The pause gives any asynchronous request or dialog time to appear before its absence is
    // asserted.
    QTest::qWait(150);
    QCOMPARE(f.harness.dialogs().openCount(), 0);
    QCOMPARE(f.posts(kCheckIn), 0);
    QCOMPARE(busy.count(), 0);
}

void TeacherPresenceScreenTest::scanSendsTheTrimmedCode_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("confirm"); // false: "Annuler"
    QTest::addColumn<QString>("sent"); // empty: nothing sent
    // The code is trimmed before it is sent. A code that trims to nothing sends nothing, and so
    // does pressing Annuler.
    QTest::newRow("code between blanks") << "  QR-ENS-0007 " << true << "QR-ENS-0007";
    QTest::newRow("blanks only") << "   " << true << "";
    QTest::newRow("cancelled") << "QR-ENS-0007" << false << "";
}

void TeacherPresenceScreenTest::scanSendsTheTrimmedCode()
{
    QFETCH(QString, typed);
    QFETCH(bool, confirm);
    QFETCH(QString, sent);
    ScreenFixture f;
    QVERIFY(f.open());
    QSignalSpy busy(f.state, &TeacherPresenceScreenState::busyChanged);
    QVERIFY(f.harness.click(f.item("teacherPresenceScanButton")));
    QTRY_VERIFY(f.shown("teacherPresenceScanDialog"));
    // The text input lives inside the field item, under the child name fieldInput.
    QQuickItem *input = f.item("teacherPresenceScanField")->findChild<QQuickItem *>("fieldInput");
    QTRY_VERIFY(input->hasActiveFocus());
    QVERIFY(f.harness.typeText(input, typed));
    // A scanner that ends its code with Enter does not validate the dialog.
    f.harness.pressKey(Qt::Key_Return);
    QTest::qWait(100);
    // After Return, the dialog is still the one open dialog and nothing has been posted.
    QCOMPARE(f.harness.dialogs().openCount(), 1);
    QCOMPARE(f.posts(kCheckIn), 0);

    QVERIFY(f.harness.click(f.item(confirm ? "teacherPresenceScanConfirm" : "teacherPresenceScanCancel")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    if (sent.isEmpty()) {
        QTest::qWait(150);
        QCOMPARE(f.posts(kCheckIn), 0);
        QCOMPARE(busy.count(), 0); // the buttons never went disabled
        return;
    }
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Présence enregistrée."));
    const QList<RecordedRequest> requests = f.server().requestsTo(kCheckIn);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().json(),
             (Json{{"timetable_session_id", 12}, {"method", "scan"}, {"scan_code", json::toStd(sent)}}));
    QVERIFY(f.waitIdle());
}

void TeacherPresenceScreenTest::checkOutClosesTheRowPressed()
{
    ScreenFixture f(kTeacher, Json{{"attendance", attendance()}});
    // The check-out path embeds the attendance id, here 18, which belongs to the A. Kone row.
    const QString path = QStringLiteral("/api/teacher-presence/18/check-out");
    f.server().answer(path, FakeReply::ok(Json{{"queued", false}}));
    QVERIFY(f.open());
    QVERIFY(f.harness.click(
        f.buttonOf("teacherPresenceAttendanceCard", QStringLiteral("A. Kone · SVT"), "teacherPresenceCheckOutButton")));
    // The check-out triggers exactly one reload of the board.
    QTRY_COMPARE(f.server().countTo(kOverview), 2);
    QVERIFY(f.waitIdle());
    const QList<RecordedRequest> requests = f.server().requestsTo(path);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().json(), (Json{{"method", "manual"}}));
    // The other open row, 17, received no check-out.
    QCOMPARE(f.server().countTo(QStringLiteral("/api/teacher-presence/17/check-out")), 0);
    // A successful check-out raises no snack bar, unlike a check-in.
    QVERIFY(f.harness.snackBars().current().isEmpty());
}

void TeacherPresenceScreenTest::settingsOnlyForAdministrators_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("shown");
    QTest::newRow("administrator") << kAdmin << true;
    QTest::newRow("teacher") << kTeacher << false;
    QTest::newRow("school-life supervisor") << QStringList{"ROLE_SURVEILLANT"} << false;
}

void TeacherPresenceScreenTest::settingsOnlyForAdministrators()
{
    QFETCH(QStringList, roles);
    QFETCH(bool, shown);
    ScreenFixture f(roles);
    QVERIFY(f.open());
    QCOMPARE(f.shown("teacherPresenceSettingsButton"), shown);
}

void TeacherPresenceScreenTest::settingsDialog_data()
{
    QTest::addColumn<bool>("stored");
    QTest::addColumn<bool>("toggle");
    QTest::addColumn<bool>("save");
    // The sent value is stored XOR toggle. For example, stored false and toggled gives true, and
    // stored true and untoggled gives true. The cancelled row must send nothing at all.
    QTest::newRow("saved unchanged") << true << false << true;
    QTest::newRow("switched on and saved") << false << true << true;
    QTest::newRow("switched off and cancelled") << true << true << false;
}

void TeacherPresenceScreenTest::settingsDialog()
{
    QFETCH(bool, stored);
    QFETCH(bool, toggle);
    QFETCH(bool, save);
    ScreenFixture f(kAdmin);
    // The dialog's initial switch state comes from this GET, not from the overview.
    f.server().route("GET", kSettings, [stored](const RecordedRequest &) {
        return FakeReply::ok(Json{{"auto_close_from_timetable", stored}});
    });
    // The PATCH echoes its body back, so the save is answered with the value that was sent.
    f.server().route("PATCH", kSettings, [](const RecordedRequest &request) { return FakeReply::ok(request.json()); });
    QVERIFY(f.open());
    QVERIFY(f.harness.click(f.item("teacherPresenceSettingsButton")));
    QTRY_VERIFY(f.shown("teacherPresenceSettingsDialog"));
    QQuickItem *toggleSwitch = f.item("teacherPresenceAutoCloseSwitch");
    QCOMPARE(toggleSwitch->property("checked").toBool(), stored);
    if (toggle) {
        QVERIFY(f.harness.click(toggleSwitch));
        QTRY_COMPARE(toggleSwitch->property("checked").toBool(), !stored);
    }
    QVERIFY(f.harness.click(f.item(save ? "teacherPresenceSettingsSave" : "teacherPresenceSettingsCancel")));
    QTRY_COMPARE(f.harness.dialogs().openCount(), 0);
    if (!save) {
        QTest::qWait(150);
        QCOMPARE(f.posts(kSettings), 0);
        QVERIFY(f.harness.snackBars().current().isEmpty());
        return;
    }
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Paramètre de clôture automatique enregistré."));
    const QList<RecordedRequest> requests = f.server().requestsTo(kSettings);
    QCOMPARE(requests.last().method, QByteArray("PATCH"));
    // For "switched on and saved", stored is false and toggle is true, so false != true sends
    // auto_close_from_timetable true.
    QCOMPARE(requests.last().json(), (Json{{"auto_close_from_timetable", stored != toggle}}));
    // The board keeps its line until the next load.
    QCOMPARE(f.server().countTo(kOverview), 1);
    // The default overview carries no auto-close flag, so the line still reads "désactivée" even
    // after true was saved.
    QCOMPARE(f.text("teacherPresenceAutoCloseText"), QStringLiteral("Clôture automatique désactivée."));
}

void TeacherPresenceScreenTest::unreadableSettingsOpenNoDialog()
{
    ScreenFixture f(kAdmin);
    // This answer serves the dialog's GET with 403, so the settings never load.
    f.server().answer(kSettings,
                      FakeReply::json(403, Json{{"error", {{"code", "forbidden"}, {"message", "Accès refusé."}}}}));
    QVERIFY(f.open());
    QVERIFY(f.harness.click(f.item("teacherPresenceSettingsButton")));
    QTRY_COMPARE(f.harness.snackBars().current(), QStringLiteral("Accès refusé."));
    // The error message reaches the snack bar, and no dialog is left open.
    QCOMPARE(f.harness.dialogs().openCount(), 0);
}

QTEST_MAIN(TeacherPresenceScreenTest)
#include "test_teacher_presence_screen.moc"
