// How the infirmary's visits read and what its protocol dialog sends.
#include "screens/infirmary_screen/infirmary_rules.h"

#include <QtTest/QtTest>

#include <ctime>

class InfirmaryRulesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void canManage_data();
    void canManage();
    void visitDate_data();
    void visitDate();
    void card_data();
    void card();
    void visitReady_data();
    void visitReady();
    void protocolBodyKeepsTheTextsAsTyped();
};

// Runs once before every other slot. `tzset()` makes the C library re-read `TZ`. Every expected
// string in `visitDate_data` assumes this UTC+1 reading, so rows with a zone only pass once it is
// set.
void InfirmaryRulesTest::initTestCase()
{
    // One hour east of UTC all year round, so that a zoned time differs from its local reading.
    qputenv("TZ", "WAT-1");
    tzset();
}

// Only the nurse and admin roles grant management. Other roles, even several together, and an
// empty list all give false.
void InfirmaryRulesTest::canManage_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("expected");
    QTest::newRow("nurse") << QStringList{"ROLE_INFIRMIER"} << true;
    QTest::newRow("admin") << QStringList{"ROLE_ADMIN"} << true;
    QTest::newRow("parent") << QStringList{"ROLE_PARENT"} << false;
    QTest::newRow("accountant and supervisor") << QStringList{"ROLE_COMPTABLE", "ROLE_SURVEILLANT"} << false;
    QTest::newRow("nobody") << QStringList{} << false;
}

void InfirmaryRulesTest::canManage()
{
    QFETCH(QStringList, roles);
    QFETCH(bool, expected);
    QCOMPARE(infirmary::canManage(roles), expected);
}

// Worked rows at UTC+1: 09:05 at +03:00 is 06:05 UTC, shown as 07:05. 23:30Z becomes 00:30 and
// rolls onto the next day. A date alone reads as midnight. Text that is not a date, a JSON number
// and null all give the dash.
void InfirmaryRulesTest::visitDate_data()
{
    // The column holds raw JSON text, so the string rows keep their quotes. The number and null
    // rows are not strings at all.
    QTest::addColumn<QByteArray>("value"); // JSON
    QTest::addColumn<QString>("expected");
    QTest::newRow("local, no zone") << QByteArray(R"("2026-03-14T09:05:00")") << "14/03/2026 09:05";
    QTest::newRow("blank instead of T") << QByteArray(R"("2026-03-14 09:05")") << "14/03/2026 09:05";
    QTest::newRow("UTC becomes local") << QByteArray(R"("2026-03-14T23:30:00Z")") << "15/03/2026 00:30";
    QTest::newRow("offset") << QByteArray(R"("2026-03-14T09:05:00+03:00")") << "14/03/2026 07:05";
    QTest::newRow("date alone") << QByteArray(R"("2026-03-04")") << "04/03/2026 00:00";
    QTest::newRow("not a date") << QByteArray(R"("hier")") << "—";
    QTest::newRow("number") << QByteArray("20260314") << "—";
    QTest::newRow("null") << QByteArray("null") << "—";
}

void InfirmaryRulesTest::visitDate()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, expected);
    // `Json::parse` turns each row's text into the value that `visitDate` reads.
    QCOMPARE(infirmary::visitDate(Json::parse(value.toStdString())), expected);
}

// The title is the pupil's name and the reason, joined by a middle dot. A missing student or name
// falls back to "Élève", and a missing reason to an empty text. The subtitle starts with the date
// line, adds "Soins" when `care_provided` is a string and "Incident" when `incident` is not null.
void InfirmaryRulesTest::card_data()
{
    QTest::addColumn<QByteArray>("visit");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("everything")
        << QByteArray(R"({"student": {"name": "Awa Kone"}, "reason": "Chute", "visited_at": "2026-03-14T09:05:00",
                          "care_provided": "Pansement", "incident": "Écorchure"})")
        << "Awa Kone · Chute"
        << "14/03/2026 09:05\nSoins : Pansement\nIncident : Écorchure";
    QTest::newRow("care only")
        << QByteArray(R"({"student": {"name": "Awa Kone"}, "reason": "Fièvre", "visited_at": "2026-03-14T09:05:00",
                          "care_provided": "Repos", "incident": null})")
        << "Awa Kone · Fièvre"
        << "14/03/2026 09:05\nSoins : Repos";
    // An empty `care_provided` still gives its "Soins : " line, so the line depends on the field
    // being there, not on it having text. A missing `visited_at` gives the dash.
    QTest::newRow("incident only, empty care kept")
        << QByteArray(
               R"({"student": {"name": "Awa Kone"}, "reason": "Chute", "care_provided": "", "incident": "Bosse"})")
        << "Awa Kone · Chute"
        << "—\nSoins : \nIncident : Bosse";
    // "plus tard" does not parse as a date. With no care or incident fields, the subtitle is only
    // the dash.
    QTest::newRow("no pupil, no reason") << QByteArray(R"({"visited_at": "plus tard"})") << "Élève · "
                                         << "—";
    QTest::newRow("pupil without name") << QByteArray(R"({"student": {"id": 4}, "reason": "Toux"})") << "Élève · Toux"
                                        << "—";
}

void InfirmaryRulesTest::card()
{
    QFETCH(QByteArray, visit);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    const Json parsed = Json::parse(visit.toStdString());
    QCOMPARE(infirmary::visitTitle(parsed), title);
    QCOMPARE(infirmary::visitSubtitle(parsed), subtitle);
}

// A visit is ready only with a pupil and a reason holding some non-blank character. Spaces and a
// tab alone count as blank.
void InfirmaryRulesTest::visitReady_data()
{
    QTest::addColumn<bool>("hasStudent");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<bool>("expected");
    QTest::newRow("pupil and reason") << true << "Fièvre" << true;
    QTest::newRow("blank reason") << true << "  \t" << false;
    QTest::newRow("no pupil") << false << "Fièvre" << false;
}

void InfirmaryRulesTest::visitReady()
{
    QFETCH(bool, hasStudent);
    QFETCH(QString, reason);
    QFETCH(bool, expected);
    // `hasStudent` picks between an optional holding an id and `nullopt`.
    QCOMPARE(infirmary::visitReady(hasStudent ? std::optional<qint64>(3) : std::nullopt, reason), expected);
}

// Spaces around the protocol are sent as typed. A null `QString` for the review date is dumped as
// an empty JSON string, not as null.
void InfirmaryRulesTest::protocolBodyKeepsTheTextsAsTyped()
{
    QCOMPARE(json::dump(infirmary::protocolBody(12, QStringLiteral(" Ventoline "), QString())),
             QByteArray(R"({"student_id":12,"protocol":" Ventoline ","review_due_at":""})"));
}

// `QTEST_MAIN` generates `main()`, creating the application object and running each private slot.
// The moc include is needed because the `Q_OBJECT` class is declared in this .cpp.
QTEST_MAIN(InfirmaryRulesTest)
#include "test_infirmary_rules.moc"
