// How the extracurricular activities read on their cards and what the creation dialog sends.
#include "screens/extracurricular_activity_management_screen/extracurricular_rules.h"

#include <QtTest/QtTest>

#include <ctime>

// Each *_data slot fills rows that QtTest feeds to the slot of the same name, one run per row.
// initTestCase runs once before all of them, so the zone it sets holds for every row.
class ExtracurricularRulesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void kindLabel_data();
    void kindLabel();
    void startLabel_data();
    void startLabel();
    void subtitle_data();
    void subtitle();
    void capacity_data();
    void capacity();
    void createBodyKeepsTheServersOrder();
    void blankTitleSendsNothing();
    void dialogStartIsOneDayLater();
};

void ExtracurricularRulesTest::initTestCase()
{
    // One hour east of UTC all year round: a start with a zone must not come out in local time.
    qputenv("TZ", "WAT-1");
    // qputenv alone does not change the zone that the C time functions already use; tzset makes
    // them read TZ again before any conversion runs.
    tzset();
}

void ExtracurricularRulesTest::kindLabel_data()
{
    // The kind is kept as raw JSON text so that a JSON null and a JSON string both reach kindLabel
    // through the same Json::parse call.
    QTest::addColumn<QByteArray>("kind");
    QTest::addColumn<QString>("label");
    QTest::newRow("club") << QByteArray(R"("club")") << "Club";
    QTest::newRow("outing") << QByteArray(R"("outing")") << "Sortie pédagogique";
    QTest::newRow("cultural day") << QByteArray(R"("cultural_day")") << "Journée culturelle";
    // A kind that is not recognised and a null kind both get the same label as "club", so no card
    // is left without a kind line.
    QTest::newRow("unknown") << QByteArray(R"("concert")") << "Club";
    QTest::newRow("none") << QByteArray("null") << "Club";
}

void ExtracurricularRulesTest::kindLabel()
{
    QFETCH(QByteArray, kind);
    QFETCH(QString, label);
    QCOMPARE(extracurricular::kindLabel(Json::parse(kind.toStdString())), label);
}

void ExtracurricularRulesTest::startLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    // Each label is day/month/year, a middle dot, then hours:minutes. Seconds and fractions are
    // dropped, and a blank may stand in for the T separator.
    QTest::newRow("as written") << "2026-04-02T14:00:00"
                                << "02/04/2026 · 14:00";
    QTest::newRow("blank separator, no seconds") << "2026-04-02 14:05"
                                                 << "02/04/2026 · 14:05";
    QTest::newRow("fraction") << "2026-04-02T14:00:00.250"
                              << "02/04/2026 · 14:00";
    QTest::newRow("UTC stays UTC") << "2026-04-02T14:00:00Z"
                                   << "02/04/2026 · 14:00";
    // 00:30 at +01:00 is 23:30 UTC on the previous day. The process zone is also one hour east, so
    // showing local time would give 00:30 back; 23:30 proves the label stays in UTC.
    QTest::newRow("offset goes to UTC") << "2026-04-02T00:30:00+01:00"
                                        << "01/04/2026 · 23:30";
    // An offset written without a colon is read too: 22:00 at -03:00 plus three hours is 01:00 on
    // the next day.
    QTest::newRow("negative offset") << "2026-04-02T22:00:00-0300"
                                     << "03/04/2026 · 01:00";
    QTest::newRow("date alone") << "2026-04-02"
                                << "02/04/2026 · 00:00";
    // Text that cannot be read as a date, a day that does not exist, and empty text all come back
    // unchanged instead of as a half-built label.
    QTest::newRow("not a date") << "demain matin"
                                << "demain matin";
    QTest::newRow("impossible day") << "2026-02-30T10:00:00"
                                    << "2026-02-30T10:00:00";
    QTest::newRow("empty") << ""
                           << "";
}

void ExtracurricularRulesTest::startLabel()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    QCOMPARE(extracurricular::startLabel(text), label);
}

void ExtracurricularRulesTest::subtitle_data()
{
    // One activity object drives three checks at once: the card title, the multi-line subtitle,
    // and the parent-authorization flag.
    QTest::addColumn<QByteArray>("activity");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::addColumn<bool>("authorization");
    QTest::newRow("everything")
        << QByteArray(R"({"title": "Chorale", "kind": "club", "starts_at": "2026-04-02T14:00:00", "location": "Salle 3",
                          "capacity": 25, "parent_authorization": true})")
        << "Chorale"
        << "Club\n02/04/2026 · 14:00 · Salle 3\nCapacité : 25" << true;
    QTest::newRow("cultural day, no place or capacity")
        << QByteArray(R"({"title": "Fête", "kind": "cultural_day", "starts_at": "2026-04-02T14:00:00"})") << "Fête"
        << "Journée culturelle\n02/04/2026 · 14:00" << false;
    // With no title the card falls back to "Activité". An empty location adds no segment, but a
    // capacity of 0 still gets its line. Only a JSON true sets the authorization, so the string
    // "oui" counts as false.
    QTest::newRow("empty place adds nothing, capacity 0 shows")
        << QByteArray(R"({"kind": "outing", "starts_at": "2026-04-02T14:00:00", "location": "", "capacity": 0,
                          "parent_authorization": "oui"})")
        << "Activité"
        << "Sortie pédagogique\n02/04/2026 · 14:00\nCapacité : 0" << false;
    // With no starts_at the start label is empty, but the location is still joined after " · ".
    // The kind defaults to the club label.
    QTest::newRow("no start") << QByteArray(R"({"title": "Échecs", "location": "CDI"})") << "Échecs"
                              << "Club\n · CDI" << false;
}

void ExtracurricularRulesTest::subtitle()
{
    QFETCH(QByteArray, activity);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QFETCH(bool, authorization);
    const Json parsed = Json::parse(activity.toStdString());
    QCOMPARE(extracurricular::cardTitle(parsed), title);
    QCOMPARE(extracurricular::cardSubtitle(parsed), subtitle);
    QCOMPARE(extracurricular::needsParentAuthorization(parsed), authorization);
}

void ExtracurricularRulesTest::capacity_data()
{
    QTest::addColumn<QString>("text");
    // The expected value is the JSON text of what capacityValue returns: a bare integer, or null
    // when the text is refused.
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("25") << "25" << QByteArray("25");
    QTest::newRow("surrounding blanks") << "  25 " << QByteArray("25");
    // A leading plus is accepted and dropped, and a negative is kept as it is. Decimals, blanks
    // inside the number, words, and a value too large to hold all give null.
    QTest::newRow("signed") << "+7" << QByteArray("7");
    QTest::newRow("negative") << "-3" << QByteArray("-3");
    QTest::newRow("empty") << "" << QByteArray("null");
    QTest::newRow("words") << "vingt" << QByteArray("null");
    QTest::newRow("decimal") << "12.5" << QByteArray("null");
    QTest::newRow("inner blank") << "1 000" << QByteArray("null");
    QTest::newRow("too large") << "99999999999999999999" << QByteArray("null");
}

void ExtracurricularRulesTest::capacity()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, sent);
    QCOMPARE(json::dump(extracurricular::capacityValue(text)), sent);
}

// The body is compared as dumped text, so key order matters as well as values. Title and
// description are trimmed, a blank location becomes an empty string, " 30 " becomes the number 30,
// and starts_at keeps its milliseconds.
void ExtracurricularRulesTest::createBodyKeepsTheServersOrder()
{
    const extracurricular::Draft draft{QStringLiteral("outing"),
                                       QStringLiteral("  Musée  "),
                                       QDateTime(QDate(2026, 3, 15), QTime(9, 5, 0, 120)),
                                       QStringLiteral("   "),
                                       QStringLiteral(" 30 "),
                                       QStringLiteral(" Prévoir un goûter "),
                                       true};
    const std::optional<Json> body = extracurricular::createBody(draft);
    QVERIFY(body);
    QCOMPARE(json::dump(*body),
             QByteArray(R"({"kind":"outing","title":"Musée","starts_at":"2026-03-15T09:05:00.120","location":"",)"
                        R"("capacity":30,"description":"Prévoir un goûter","parent_authorization":true})"));
}

// A title of only spaces and a tab is blank once trimmed, so createBody returns no body at all
// instead of one with an empty title.
void ExtracurricularRulesTest::blankTitleSendsNothing()
{
    extracurricular::Draft draft;
    draft.kind = QStringLiteral("club");
    draft.title = QStringLiteral(" \t ");
    draft.start = QDateTime(QDate(2026, 3, 15), QTime(9, 5));
    QVERIFY(!extracurricular::createBody(draft));
}

void ExtracurricularRulesTest::dialogStartIsOneDayLater()
{
    // Adding kDefaultDelaySeconds to the opening time lands on the next day at the same 09:05. The
    // dialog label uses " à " between day and time, not the card's middle dot.
    const QDateTime opened(QDate(2026, 3, 14), QTime(9, 5));
    QCOMPARE(extracurricular::dialogStartLabel(opened.addSecs(extracurricular::kDefaultDelaySeconds)),
             QStringLiteral("15/03/2026 à 09:05"));
    // pickedStart joins the picked date, hour and minute into one QDateTime with zero seconds.
    QCOMPARE(extracurricular::pickedStart(QDate(2026, 5, 1), 7, 45), QDateTime(QDate(2026, 5, 1), QTime(7, 45)));
}

QTEST_MAIN(ExtracurricularRulesTest)
#include "test_extracurricular_rules.moc"
