// The meetings' card texts and the screen's state against a loopback server.
#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_rules.h"
#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_screen_state.h"
#include "support/session_fixture.h"
#include "support/wait_for.h"

#include <QtTest/QtTest>

#include <ctime>

namespace {

// Route for the meetings list, answered and counted by the fake server.
const QString kList = QStringLiteral("/api/parent-teacher-meetings");

// Puts the card's five texts in the order the table's "lines" column uses, so a whole card is
// compared at once.
QStringList linesOf(const parent_teacher_meetings::Card &card)
{
    return {card.title, card.schedule, card.student, card.teacher, card.status};
}

} // namespace

class ParentTeacherMeetingsLogicTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void dateText_data();
    void dateText();
    void card_data();
    void card();
    void loadKeepsTheListThroughAFailure();
};

void ParentTeacherMeetingsLogicTest::initTestCase()
{
    // One hour east of UTC all year round, so that local times differ from the server's UTC.
    qputenv("TZ", "WAT-1");
    // The C library reads TZ again only when tzset is called, so without this call the new zone
    // would not affect conversions in this already running process.
    tzset();
}

// Only strings that hold a date and time are formatted. With the zone one hour ahead, 16:30Z shows
// as 17:30 and 23:10Z on 31 March rolls over to 00:10 on 1 April. 16:30 at -01:00 is 17:30 UTC, so
// it shows 18:30. A time with no offset is shown unchanged, and null, a number or free text gives
// "—".
void ParentTeacherMeetingsLogicTest::dateText_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing") << QByteArray("null") << "—";
    QTest::newRow("not a date") << QByteArray(R"("après les cours")") << "—";
    QTest::newRow("a number") << QByteArray("1700000000") << "—";
    QTest::newRow("UTC shown in local time") << QByteArray(R"("2026-03-10T16:30:00Z")") << "10/03/2026 17:30";
    QTest::newRow("UTC late evening is the next local day")
        << QByteArray(R"("2026-03-31T23:10:00Z")") << "01/04/2026 00:10";
    QTest::newRow("own offset") << QByteArray(R"("2026-03-10T16:30:00-01:00")") << "10/03/2026 18:30";
    QTest::newRow("no offset is local already") << QByteArray(R"("2026-03-02T08:05:00")") << "02/03/2026 08:05";
}

void ParentTeacherMeetingsLogicTest::dateText()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    // Each table value is parsed as JSON first, so "null" and 1700000000 reach dateText as JSON
    // null and a JSON number, not as strings.
    QCOMPARE(parent_teacher_meetings::dateText(Json::parse(value.toStdString())), expected);
}

// The fallbacks: title "Rendez-vous" when the subject is missing or blank, 20 min when the
// duration is missing or null, "—" for an unknown date or name, and an empty status when it is
// missing or null.
void ParentTeacherMeetingsLogicTest::card_data()
{
    QTest::addColumn<QByteArray>("meeting");
    QTest::addColumn<QStringList>("lines"); // title, schedule, student, teacher, status
    QTest::newRow("complete") << QByteArray(
                                     R"({"subject": "Suivi en mathématiques", "scheduled_at": "2026-03-10T16:30:00Z",
                          "duration_minutes": 45, "student": {"name": "Awa Kone"},
                          "teacher": {"name": "M. Traore"}, "status": "confirmé"})")
                              << QStringList{"Suivi en mathématiques", "10/03/2026 17:30 · 45 min", "Élève : Awa Kone",
                                             "Enseignant : M. Traore", "confirmé"};
    QTest::newRow("bare meeting: every fallback")
        << QByteArray("{}") << QStringList{"Rendez-vous", "— · 20 min", "Élève : —", "Enseignant : —", ""};
    // The schedule is "— · 20 min" because "lundi" is not a date and the duration is null. The
    // teacher is "—" because the teacher map has no name.
    QTest::newRow("null duration and status, blank subject, nameless teacher")
        << QByteArray(R"({"subject": " ", "scheduled_at": "lundi", "duration_minutes": null, "status": null,
                          "student": {"name": "Awa Kone"}, "teacher": {}})")
        << QStringList{"Rendez-vous", "— · 20 min", "Élève : Awa Kone", "Enseignant : —", ""};
    // A teacher given as a plain string rather than a map still reads "—"; a fractional duration
    // and an untranslated status are shown as they come.
    QTest::newRow("duration and status as they come")
        << QByteArray(R"({"duration_minutes": 7.5, "status": "scheduled", "teacher": "M. Traore"})")
        << QStringList{"Rendez-vous", "— · 7.5 min", "Élève : —", "Enseignant : —", "scheduled"};
}

void ParentTeacherMeetingsLogicTest::card()
{
    QFETCH(QByteArray, meeting);
    QFETCH(QStringList, lines);
    QCOMPARE(linesOf(parent_teacher_meetings::cardOf(Json::parse(meeting.toStdString()))), lines);
}

// An empty answer shows the empty state and two meetings fill the list. A 500 keeps both meetings
// and sets the error with loading off, and the reload after it clears the error.
void ParentTeacherMeetingsLogicTest::loadKeepsTheListThroughAFailure()
{
    SessionFixture s(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_PARENT")});
    ParentTeacherMeetingsScreenState state;
    state.setSession(&s.session);
    QVERIFY(state.showsSpinner()); // the first load is due as soon as the screen opens
    s.fixture.server.answer(kList, FakeReply::ok(Json::array()));
    test::waitFor(state.reload());
    QVERIFY(state.showsEmpty());
    QVERIFY(!state.showsSpinner());

    s.fixture.server.answer(kList,
                            FakeReply::ok(Json::array({Json{{"subject", "Bilan"}}, Json{{"subject", "Lecture"}}})));
    test::waitFor(state.reload());
    QCOMPARE(state.meetings().size(), 2);
    QCOMPARE(state.meetings().first().title, QStringLiteral("Bilan"));

    // Queued for one request only; the reload at the end is served by the standing two-meeting
    // answer again.
    s.fixture.server.answerNext(
        kList, FakeReply::json(500, Json{{"error", {{"code", "api_error"}, {"message", "Serveur indisponible."}}}}));
    test::waitFor(state.reload());
    QCOMPARE(state.error(), QStringLiteral("Serveur indisponible."));
    QCOMPARE(state.meetings().size(), 2);
    QVERIFY(!state.loading());

    // No new answer is set here, so the list of two comes from the standing answer, and the
    // success clears the earlier error.
    test::waitFor(state.reload());
    QCOMPARE(state.error(), QString());
    QCOMPARE(state.meetings().size(), 2);
}

// QTEST_MAIN creates the application object before the test slots run.
QTEST_MAIN(ParentTeacherMeetingsLogicTest)
#include "test_parent_teacher_meetings_logic.moc"
