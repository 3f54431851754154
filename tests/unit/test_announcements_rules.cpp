// The announcements screen's rules: who manages, the date and audience labels, the card texts,
// the audience suggestions and the bodies of a save and a delete.
#include "screens/announcement_management_screen/announcements_rules.h"

#include <QtTest/QtTest>

Q_DECLARE_METATYPE(Json)

class AnnouncementsRulesTest : public QObject {
    Q_OBJECT

private slots:
    void canManage_data();
    void canManage();
    void targetLabel_data();
    void targetLabel();
    void dateLabel_data();
    void dateLabel();
    void cardTexts_data();
    void cardTexts();
    void suggestions_data();
    void suggestions();
    void saveBody_data();
    void saveBody();
    void blankTitleOrContentSendsNothing_data();
    void blankTitleOrContentSendsNothing();
    void deleteBodyKeepsTheIdAsItCame();
};

// Any one of the admin, surveillant or comptable roles is enough, even next to a teacher role.
// Codes match only in exact case, and an empty list never manages.
void AnnouncementsRulesTest::canManage_data()
{
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("manages");
    QTest::newRow("admin") << QStringList{"ROLE_ADMIN"} << true;
    QTest::newRow("supervisor") << QStringList{"ROLE_SURVEILLANT"} << true;
    QTest::newRow("accountant") << QStringList{"ROLE_COMPTABLE"} << true;
    QTest::newRow("teacher only") << QStringList{"ROLE_ENSEIGNANT"} << false;
    QTest::newRow("parent") << QStringList{"ROLE_PARENT"} << false;
    QTest::newRow("nobody signed in") << QStringList{} << false;
    QTest::newRow("teacher and accountant") << QStringList{"ROLE_ENSEIGNANT", "ROLE_COMPTABLE"} << true;
    QTest::newRow("lower case is another code") << QStringList{"role_admin"} << false;
}

void AnnouncementsRulesTest::canManage()
{
    QFETCH(QStringList, roles);
    QFETCH(bool, manages);
    QCOMPARE(announcements::canManage(roles), manages);
}

// Only the six lower-case, unaccented keys map to labels. Anything else, whether accented,
// capitalised or empty, falls back to "Tous".
void AnnouncementsRulesTest::targetLabel_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("label");
    QTest::newRow("tous") << "tous"
                          << "Tous";
    QTest::newRow("parents") << "parents"
                             << "Parents";
    QTest::newRow("enseignants") << "enseignants"
                                 << "Enseignants";
    QTest::newRow("eleves") << "eleves"
                            << "Élèves";
    QTest::newRow("chauffeurs") << "chauffeurs"
                                << "Chauffeurs";
    QTest::newRow("personnel") << "personnel"
                               << "Personnel";
    QTest::newRow("accented free text") << "élèves"
                                        << "Tous";
    QTest::newRow("upper case is not a key") << "Parents"
                                             << "Tous";
    QTest::newRow("empty") << ""
                           << "Tous";
}

void AnnouncementsRulesTest::targetLabel()
{
    QFETCH(QString, target);
    QFETCH(QString, label);
    QCOMPARE(announcements::targetLabel(target), label);
}

// A time with a zone offset is moved to its UTC day: 00:30 at +01:00 is 23:30 UTC on the day
// before. The year is printed as its plain number, so "0987" shows as 987. Text that fails to
// parse, whether an impossible date, an hour of 25, mixed forms or trailing words, comes back
// unchanged.
void AnnouncementsRulesTest::dateLabel_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("label");
    QTest::newRow("date-time as written") << "2026-03-14T08:00:00"
                                          << "14/03/2026";
    QTest::newRow("zone shifts to the UTC day") << "2026-03-15T00:30:00+01:00"
                                                << "14/03/2026";
    QTest::newRow("negative zone shifts forward") << "2026-12-31T23:30:00-01:00"
                                                  << "01/01/2027";
    QTest::newRow("Z") << "2026-03-14T23:59:59Z"
                       << "14/03/2026";
    QTest::newRow("basic forms") << "20260315T0030+0100"
                                 << "14/03/2026";
    // An offset given in hours alone is accepted: 23:00 at -02 is 01:00 UTC on the next day.
    QTest::newRow("hours-only zone") << "2026-03-01T23:00-02"
                                     << "02/03/2026";
    // A blank in place of the "T" and a six-digit fraction of a second are both accepted.
    QTest::newRow("blank before the time, fraction") << "2026-03-14 08:00:00.123456"
                                                     << "14/03/2026";
    QTest::newRow("date only") << "2026-03-04"
                               << "04/03/2026";
    QTest::newRow("basic date only") << "20260304"
                                     << "04/03/2026";
    QTest::newRow("hour only") << "2026-03-04T08"
                               << "04/03/2026";
    QTest::newRow("leap day") << "2024-02-29"
                              << "29/02/2024";
    QTest::newRow("year as its plain number") << "0987-05-06"
                                              << "06/05/987";
    // An impossible calendar day is returned as typed rather than rolled over into the next month.
    QTest::newRow("no leap day") << "2026-02-29"
                                 << "2026-02-29";
    QTest::newRow("month 13") << "2026-13-01"
                              << "2026-13-01";
    QTest::newRow("hour 25") << "2026-03-14T25:00"
                             << "2026-03-14T25:00";
    // Mixing the extended and basic forms within one date is rejected.
    QTest::newRow("mixed date separators") << "2026-0314"
                                           << "2026-0314";
    QTest::newRow("trailing text") << "2026-03-14T08:00:00 heure"
                                   << "2026-03-14T08:00:00 heure";
    // Day-first text is not parsed; it matches the expected label only because unparsed text is
    // returned unchanged.
    QTest::newRow("day first") << "14/03/2026"
                               << "14/03/2026";
    QTest::newRow("words") << "hier"
                           << "hier";
    QTest::newRow("empty") << ""
                           << "";
}

void AnnouncementsRulesTest::dateLabel()
{
    QFETCH(QString, text);
    QFETCH(QString, label);
    QCOMPARE(announcements::dateLabel(text), label);
}

// The title falls back to "Annonce". The subtitle is the content, a line break, then the date
// through dateLabel and the audience through targetLabel, joined by " · ". Missing content and a
// missing date leave those parts empty.
void AnnouncementsRulesTest::cardTexts_data()
{
    QTest::addColumn<Json>("announcement");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("subtitle");
    QTest::newRow("full") << Json{{"title", "Sortie"},
                                  {"content", "Au musée."},
                                  {"published_at", "2026-03-14T08:00:00"},
                                  {"target", "parents"}}
                          << "Sortie"
                          << "Au musée.\n14/03/2026 · Parents";
    QTest::newRow("nothing but an id") << Json{{"id", 1}} << "Annonce"
                                       << "\n · Tous";
    QTest::newRow("nulls count as absent")
        << Json{{"title", nullptr}, {"content", nullptr}, {"published_at", nullptr}, {"target", nullptr}} << "Annonce"
        << "\n · Tous";
    // Numbers are shown in their text form, 2026 as "2026" and 1.5 as "1.5". "élèves" is not a
    // key, so the audience label is "Tous".
    QTest::newRow("numbers in their text form")
        << Json{{"title", 2026}, {"content", 1.5}, {"target", "élèves"}} << "2026"
        << "1.5\n · Tous";
    // A date that does not parse is shown as given, next to the fallback audience.
    QTest::newRow("date that does not parse") << Json{{"content", "x"}, {"published_at", "demain"}} << "Annonce"
                                              << "x\ndemain · Tous";
}

void AnnouncementsRulesTest::cardTexts()
{
    QFETCH(Json, announcement);
    QFETCH(QString, title);
    QFETCH(QString, subtitle);
    QCOMPARE(announcements::cardTitle(announcement), title);
    QCOMPARE(announcements::cardSubtitle(announcement), subtitle);
}

// The typed text is trimmed and lower-cased and then searched for inside each key, not each label,
// in the order of audiences(). "nt" hits both parents and enseignants, and "élè" matches nothing
// because no key has an accent.
void AnnouncementsRulesTest::suggestions_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("labels");
    const QStringList all{"Tous", "Parents", "Enseignants", "Élèves", "Chauffeurs", "Personnel"};
    QTest::newRow("empty offers all six in order") << "" << all;
    QTest::newRow("blanks count as empty") << "   " << all;
    QTest::newRow("ens") << "ens" << QStringList{"Enseignants"};
    QTest::newRow("trimmed and lower-cased") << " PAR " << QStringList{"Parents"};
    QTest::newRow("inside a key") << "eur" << QStringList{"Chauffeurs"};
    QTest::newRow("matched on keys, not labels") << "élè" << QStringList{};
    QTest::newRow("several") << "nt" << QStringList{"Parents", "Enseignants"};
}

void AnnouncementsRulesTest::suggestions()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, labels);
    QStringList offered;
    // suggestionIndices returns positions in audiences(), turned into labels here so the rows can
    // be written as display texts.
    for (const int index : announcements::suggestionIndices(typed))
        offered.append(announcements::audiences().at(index).label);
    QCOMPARE(offered, labels);
}

// Title and content are trimmed: "  Titre " gives "Titre" and "\nTexte\t" gives "Texte". The
// audience is trimmed and lower-cased but keeps its accents, and a blank one becomes "". An edit
// places the existing id right after the action, in the type it came in.
void AnnouncementsRulesTest::saveBody_data()
{
    QTest::addColumn<bool>("editing");
    QTest::addColumn<Json>("announcement");
    QTest::addColumn<QString>("target");
    QTest::addColumn<Json>("body");
    // A null Json; it is never read, because a row that is not editing passes no existing
    // announcement.
    const Json none;
    QTest::newRow("create sends no id") << false << none << "tous"
                                        << Json{{"action", "create"},
                                                {"title", "Titre"},
                                                {"content", "Texte"},
                                                {"target", "tous"}};
    QTest::newRow("typed audience trimmed and lower-cased")
        << false << none << "  Parents  "
        << Json{{"action", "create"}, {"title", "Titre"}, {"content", "Texte"}, {"target", "parents"}};
    QTest::newRow("accents kept") << false << none << "élèves"
                                  << Json{{"action", "create"},
                                          {"title", "Titre"},
                                          {"content", "Texte"},
                                          {"target", "élèves"}};
    QTest::newRow("edit with a numeric id")
        << true << Json{{"id", 42}, {"title", "Ancien"}} << "eleves"
        << Json{{"action", "update"}, {"id", 42}, {"title", "Titre"}, {"content", "Texte"}, {"target", "eleves"}};
    QTest::newRow("edit keeps a text id")
        << true << Json{{"id", "a-7"}} << "tous"
        << Json{{"action", "update"}, {"id", "a-7"}, {"title", "Titre"}, {"content", "Texte"}, {"target", "tous"}};
    QTest::newRow("edit keeps a float id")
        << true << Json{{"id", 7.0}} << "tous"
        << Json{{"action", "update"}, {"id", 7.0}, {"title", "Titre"}, {"content", "Texte"}, {"target", "tous"}};
    QTest::newRow("empty audience")
        << false << none << " " << Json{{"action", "create"}, {"title", "Titre"}, {"content", "Texte"}, {"target", ""}};
}

void AnnouncementsRulesTest::saveBody()
{
    QFETCH(bool, editing);
    QFETCH(Json, announcement);
    QFETCH(QString, target);
    QFETCH(Json, body);
    // Passing no announcement asks for a create body; passing the row's announcement asks for an
    // update that carries its id.
    const std::optional<Json> existing = editing ? std::optional<Json>(announcement) : std::nullopt;
    const std::optional<Json> sent =
        announcements::saveBody(existing, QStringLiteral("  Titre "), QStringLiteral("\nTexte\t"), target);
    QVERIFY(sent);
    // Compared as text so that the order of the keys and the kind of each number count too.
    QCOMPARE(QString::fromStdString(sent->dump()), QString::fromStdString(body.dump()));
}

// A title or content made only of blanks or line breaks, or left empty, gives no body at all,
// whether for a create or an edit.
void AnnouncementsRulesTest::blankTitleOrContentSendsNothing_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("content");
    QTest::newRow("title of blanks") << "   "
                                     << "Texte";
    QTest::newRow("empty content") << "Titre"
                                   << "";
    QTest::newRow("content of line breaks") << "Titre"
                                            << "\n\n";
}

void AnnouncementsRulesTest::blankTitleOrContentSendsNothing()
{
    QFETCH(QString, title);
    QFETCH(QString, content);
    QVERIFY(!announcements::saveBody(std::nullopt, title, content, QStringLiteral("tous")));
    QVERIFY(!announcements::saveBody(Json{{"id", 1}}, title, content, QStringLiteral("tous")));
}

// The delete body holds only the action and the id, copied in the type it came in; every other
// key, such as title, is dropped.
void AnnouncementsRulesTest::deleteBodyKeepsTheIdAsItCame()
{
    QCOMPARE(QString::fromStdString(announcements::deleteBody(Json{{"title", "x"}, {"id", "a-7"}}).dump()),
             QStringLiteral(R"({"action":"delete","id":"a-7"})"));
    QCOMPARE(QString::fromStdString(announcements::deleteBody(Json{{"id", 9}}).dump()),
             QStringLiteral(R"({"action":"delete","id":9})"));
}

// The tests run without an application object, since every check calls the rules directly.
QTEST_APPLESS_MAIN(AnnouncementsRulesTest)
#include "test_announcements_rules.moc"
