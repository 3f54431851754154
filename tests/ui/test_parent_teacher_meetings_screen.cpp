// The meetings screen as a real view over a loopback server: the list and its lines, and a failed
// load above the list.
#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_screen_state.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/test_waits.h"

#include <QtTest/QtTest>

#include <ctime>

namespace {

// The meetings list path, answered in the constructor and counted in the retry test.
const QString kList = QStringLiteral("/api/parent-teacher-meetings");

// The second meeting has no subject, duration, teacher or status, and its scheduled_at is not a
// date. The card test expects the fallbacks "Rendez-vous", "—" and 20 min for it.
const Json kMeetings = Json::parse(R"([
  {"id": 2101, "subject": "Suivi en mathématiques", "scheduled_at": "2026-03-10T16:30:00Z", "duration_minutes": 45,
   "student": {"name": "Awa Kone"}, "teacher": {"name": "M. Traore"}, "status": "confirmé"},
  {"id": 2102, "scheduled_at": "bientôt", "student": {"name": "Yao Kone"}}
])");

struct ScreenFixture {
    explicit ScreenFixture(Json meetings = kMeetings)
        : s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_PARENT")}), harness(QSize(1000, 900))
    {
        // This answer keeps serving later requests, so the third load in the retry test succeeds
        // after the one-off 500.
        server().answer(kList, FakeReply::ok(meetings));
    }

    FakeServer &server() { return s.fixture.server; }

    bool open()
    {
        screen = harness.createScreen(QStringLiteral("ParentTeacherMeetingsScreen"),
                                      {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
        state = harness.find<ParentTeacherMeetingsScreenState>(QStringLiteral("parentTeacherMeetingsState"));
        return screen && state && waitIdle();
    }
    bool waitIdle()
    {
        return QTest::qWaitFor([this] { return !state->loading(); }, test::kWaitMs) && harness.waitForFrame();
    }

    QQuickItem *item(const char *name) const { return harness.find(QLatin1String(name)); }
    bool shown(const char *name) const { return item(name) && item(name)->isVisible(); }
    QString text(const char *name) const { return item(name) ? item(name)->property("text").toString() : QString(); }
    int cardCount() const
    {
        return static_cast<int>(harness.findAll(QStringLiteral("parentTeacherMeetingCard")).size());
    }
    // Every card's lines (title, schedule, pupil, teacher, status), sorted: delegates are not found
    // in list order.
    QList<QStringList> cards() const
    {
        QList<QStringList> found;
        for (QObject *card : harness.findAll(QStringLiteral("parentTeacherMeetingCard"))) {
            QStringList lines;
            for (const char *name :
                 {"meetingTitle", "meetingSchedule", "meetingStudent", "meetingTeacher", "meetingStatus"}) {
                auto *label = card->findChild<QQuickItem *>(QLatin1String(name));
                // Hidden labels are recorded as "<hidden>", so a hidden label differs from a
                // visible empty one. The second card's status is expected as "", visible but
                // empty.
                lines.append(label && label->isVisible() ? label->property("text").toString()
                                                         : QStringLiteral("<hidden>"));
            }
            found.append(lines);
        }
        // Sorting the line lists makes the order independent of how delegates are found.
        // "Rendez-vous" sorts before "Suivi en mathématiques".
        std::sort(found.begin(), found.end());
        return found;
    }

    SessionFixture s;
    QmlHarness harness;
    QQuickItem *screen = nullptr;
    ParentTeacherMeetingsScreenState *state = nullptr;
};

} // namespace

class ParentTeacherMeetingsScreenTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void emptyAnswerShowsIntroAndEmptyText();
    void cardsShowTheirLines();
    void failedLoadKeepsTheCardsAndAPullRetries();
};

void ParentTeacherMeetingsScreenTest::initTestCase()
{
    // One hour east of UTC all year round, so that local times differ from the server's UTC.
    qputenv("TZ", "WAT-1");
    // tzset makes the C library read the new TZ value now rather than keep the zone it had.
    tzset();
}

void ParentTeacherMeetingsScreenTest::cleanup()
{
    // Runs after each test function, so a warning collected by the harness fails that test.
    QmlHarness::verifyNoWarnings();
}

void ParentTeacherMeetingsScreenTest::emptyAnswerShowsIntroAndEmptyText()
{
    // An empty array should still show the title and intro, plus the empty text, with no spinner,
    // error or card.
    ScreenFixture f(Json::array());
    QVERIFY(f.open());
    QCOMPARE(f.text("parentTeacherMeetingsTitle"), QStringLiteral("Rendez-vous parents–enseignants"));
    QVERIFY(f.shown("parentTeacherMeetingsIntro"));
    QCOMPARE(f.text("parentTeacherMeetingsIntro"), QStringLiteral("Vos rendez-vous confirmés et leur sujet."));
    QTRY_VERIFY(f.shown("parentTeacherMeetingsEmpty"));
    QCOMPARE(f.text("parentTeacherMeetingsEmpty"), QStringLiteral("Aucun rendez-vous programmé."));
    QVERIFY(!f.shown("parentTeacherMeetingsSpinner"));
    QVERIFY(!f.shown("parentTeacherMeetingsError"));
    QCOMPARE(f.cardCount(), 0);
}

void ParentTeacherMeetingsScreenTest::cardsShowTheirLines()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.cardCount(), 2);
    QVERIFY(!f.shown("parentTeacherMeetingsEmpty"));
    // 16:30 UTC shows as 17:30 local under the zone set in initTestCase. The lists are in the
    // order that cards() sorts to.
    const QList<QStringList> expected{
        {"Rendez-vous", "— · 20 min", "Élève : Yao Kone", "Enseignant : —", ""},
        {"Suivi en mathématiques", "10/03/2026 17:30 · 45 min", "Élève : Awa Kone", "Enseignant : M. Traore",
         "confirmé"},
    };
    QCOMPARE(f.cards(), expected);
}

void ParentTeacherMeetingsScreenTest::failedLoadKeepsTheCardsAndAPullRetries()
{
    ScreenFixture f;
    QVERIFY(f.open());
    QTRY_COMPARE(f.cardCount(), 2);
    f.server().answerNext(
        kList, FakeReply::json(500, Json{{"error", {{"code", "api_error"}, {"message", "Serveur indisponible."}}}}));
    // Calls the list's refresh method directly, the action a pull starts.
    QVERIFY(QMetaObject::invokeMethod(f.item("parentTeacherMeetingsList"), "refresh"));
    // Two requests means the initial load plus this refresh.
    QTRY_COMPARE(f.server().countTo(kList), 2);
    QVERIFY(f.waitIdle());
    QTRY_VERIFY(f.shown("parentTeacherMeetingsError"));
    QCOMPARE(f.text("parentTeacherMeetingsError"), QStringLiteral("Serveur indisponible."));
    // The failed refresh keeps the two cards from the first load.
    QCOMPARE(f.cardCount(), 2);

    QVERIFY(QMetaObject::invokeMethod(f.item("parentTeacherMeetingsList"), "refresh"));
    // The third request gets the standing answer again, so the error is expected to disappear with
    // the cards unchanged.
    QTRY_COMPARE(f.server().countTo(kList), 3);
    QVERIFY(f.waitIdle());
    QTRY_VERIFY(!f.shown("parentTeacherMeetingsError"));
    QCOMPARE(f.cardCount(), 2);
}

QTEST_MAIN(ParentTeacherMeetingsScreenTest)
#include "test_parent_teacher_meetings_screen.moc"
