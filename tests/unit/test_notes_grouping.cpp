// The grades report: grouping by pupil, subject and period with their orders, the score and date
// texts, the count lines, and the rows the views show, kept from one list of records to the next.
#include "models/qml_values.h"
#include "widgets/notes_by_subject/notes_grouping.h"
#include "widgets/notes_by_subject/notes_report.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// notesOf parses the text, takes an empty Json when parsing fails, and gathers each element of the
// parsed array as one note.
QList<Json> notesOf(const char *text)
{
    QList<Json> notes;
    const Json parsed = json::parse(QByteArray(text)).value_or(Json());
    for (const Json &note : parsed)
        notes.append(note);
    return notes;
}

// typeOf gives a note's evaluation_type as text, or "?" when the note is not an object or has no
// such field.
QString typeOf(const Json &note)
{
    return NotesGrouping::text(note.is_object() && note.contains("evaluation_type") ? note["evaluation_type"] : Json(),
                               QStringLiteral("?"));
}

// "name: type type" per pupil group.
QStringList describe(const QList<NotesGrouping::StudentNotes> &groups)
{
    QStringList lines;
    for (const auto &group : groups) {
        QStringList types;
        for (const Json &note : group.notes)
            types.append(typeOf(note));
        // One line per pupil group, with the notes' types in the group's order, e.g. "name: a b".
        lines.append(group.name + QStringLiteral(": ") + types.join(QLatin1Char(' ')));
    }
    return lines;
}

// "subject | label(position): type type | ..." per subject group.
QStringList describe(const QList<NotesGrouping::SubjectNotes> &subjects)
{
    QStringList lines;
    for (const auto &subject : subjects) {
        QStringList parts{subject.name};
        for (const auto &period : subject.periods) {
            QStringList types;
            for (const Json &note : period.notes)
                types.append(typeOf(note));
            // Each period shows as "label(position): types", e.g. "T1(1): a b"; a period without a
            // position shows 9999.
            parts.append(
                QStringLiteral("%1(%2): %3").arg(period.label).arg(period.position).arg(types.join(QLatin1Char(' '))));
        }
        lines.append(parts.join(QStringLiteral(" | ")));
    }
    return lines;
}

} // namespace

class NotesGroupingTest : public QObject {
    Q_OBJECT

private slots:
    void groupsByStudent_data();
    void groupsByStudent();
    void groupsBySubjectAndPeriod_data();
    void groupsBySubjectAndPeriod();
    void score_data();
    void score();
    void formatDate_data();
    void formatDate();
    void textAndPerson_data();
    void textAndPerson();
    void countLines_data();
    void countLines();
    void reportRows();
    void reportKeepsTheRowsOfKeptKeys();
};

// Pupils with an id are grouped by id and named after their first note; without an id they are
// grouped by name without regard to case; no pupil, a blank name or a pupil that is no object all
// fall into one unnamed group.
void NotesGroupingTest::groupsByStudent_data()
{
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<QStringList>("groups");

    QTest::newRow("same id, different names: named after the first")
        << QByteArray(R"([{"student": {"id": 3, "last_name": "Diop", "first_name": "Awa"}, "evaluation_type": "a"},
                          {"student": {"id": 3, "last_name": "DIOP"}, "evaluation_type": "b"}])")
        << QStringList{QStringLiteral("Diop Awa: a b")};
    QTest::newRow("no id, names differing in case")
        << QByteArray(R"([{"student": {"last_name": "Kone", "first_name": "Ali"}, "evaluation_type": "a"},
                          {"student": {"last_name": "KONE", "first_name": "ali"}, "evaluation_type": "b"}])")
        << QStringList{QStringLiteral("Kone Ali: a b")};
    QTest::newRow("no pupil, blank names or a pupil that is no map fall together")
        << QByteArray(R"([{"evaluation_type": "a"}, {"student": {"last_name": " "}, "evaluation_type": "b"},
                          {"student": "Kone", "evaluation_type": "c"}])")
        << QStringList{QStringLiteral("Élève non renseigné: a b c")};
    QTest::newRow("same name, different ids stay apart")
        << QByteArray(R"([{"student": {"id": 1, "last_name": "Sy"}, "evaluation_type": "a"},
                          {"student": {"id": 2, "last_name": "Sy"}, "evaluation_type": "b"}])")
        << QStringList{QStringLiteral("Sy: a"), QStringLiteral("Sy: b")};
    // Groups are sorted by lower-cased name, and the accented capital sorts after z, so the order
    // is "Ba", "zoe" and then the accented name; the two notes of id 1 still join across the list.
    QTest::newRow("sorted in lower case, accents after z")
        << QByteArray(R"([{"student": {"id": 1, "last_name": "Élodie"}, "evaluation_type": "a"},
                          {"student": {"id": 2, "last_name": "zoe"}, "evaluation_type": "b"},
                          {"student": {"id": 3, "last_name": "Ba"}, "evaluation_type": "c"},
                          {"student": {"id": 1, "last_name": "Élodie"}, "evaluation_type": "d"}])")
        << QStringList{QStringLiteral("Ba: c"), QStringLiteral("zoe: b"), QStringLiteral("Élodie: a d")};
    // An empty list gives no groups at all.
    QTest::newRow("nothing") << QByteArray("[]") << QStringList{};
}

void NotesGroupingTest::groupsByStudent()
{
    QFETCH(QByteArray, notes);
    QFETCH(QStringList, groups);
    QCOMPARE(describe(NotesGrouping::groupNotesByStudent(notesOf(notes.constData()))), groups);
}

// Subjects follow the same rules as pupils: an id joins notes whatever their name, names alone
// join without regard to case, the group is named after its first note, a blank name counts as no
// subject, and groups sort by name without regard to case.
void NotesGroupingTest::groupsBySubjectAndPeriod_data()
{
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<QStringList>("subjects");

    QTest::newRow("missing subject")
        << QByteArray(R"([{"evaluation_type": "a"}, {"subject": {"name": "  "}, "evaluation_type": "b"}])")
        << QStringList{QStringLiteral("Matière non renseignée | Période non renseignée(9999): a b")};
    QTest::newRow("name-only subjects join in any case, named after the first")
        << QByteArray(R"([{"subject": {"name": "maths"}, "evaluation_type": "a"},
                          {"subject": {"name": "MATHS"}, "evaluation_type": "b"}])")
        << QStringList{QStringLiteral("maths | Période non renseignée(9999): a b")};
    QTest::newRow("subjects of one id join whatever their name; sorted by name")
        << QByteArray(R"([{"subject": {"id": 4, "name": "Physique"}, "evaluation_type": "a"},
                          {"subject": {"id": 2, "name": "anglais"}, "evaluation_type": "b"},
                          {"subject": {"id": 4, "name": "PC"}, "evaluation_type": "c"}])")
        << QStringList{QStringLiteral("anglais | Période non renseignée(9999): b"),
                       QStringLiteral("Physique | Période non renseignée(9999): a c")};
    // academic_period_id beside the note joins the period of that id built from a map, so the
    // "Autre" period text of the second note is ignored.
    QTest::newRow("period id given beside the map")
        << QByteArray(
               R"([{"subject": {"id": 1, "name": "Maths"}, "academic_period": {"id": 8, "label": "T1", "position": 1},
                           "evaluation_type": "a"},
                          {"subject": {"id": 1, "name": "Maths"}, "academic_period_id": 8, "period": "Autre",
                           "evaluation_type": "b"}])")
        << QStringList{QStringLiteral("Maths | T1(1): a b")};
    // The period of id 8 is made by a note with no map, so it takes that note's trimmed period
    // text and no position (9999); period 9 has neither and is unnamed; with equal positions they
    // sort by label, unnamed first.
    QTest::newRow("a period made by a note without map: its period text, no position")
        << QByteArray(
               R"([{"subject": {"id": 1, "name": "Maths"}, "academic_period_id": 8, "period": " T2 ", "evaluation_type": "a"},
                          {"subject": {"id": 1, "name": "Maths"}, "academic_period_id": 8, "evaluation_type": "b"},
                          {"subject": {"id": 1, "name": "Maths"}, "academic_period_id": 9, "evaluation_type": "c"}])")
        << QStringList{QStringLiteral("Maths | Période non renseignée(9999): c | T2(9999): a b")};
    // An empty label in the map leaves the period unnamed rather than taking the note's period
    // text, and the map's position 1 is kept.
    QTest::newRow("an empty label does not fall back to the period text")
        << QByteArray(R"([{"academic_period": {"label": "", "position": 1}, "period": "T1", "evaluation_type": "a"}])")
        << QStringList{QStringLiteral("Matière non renseignée | Période non renseignée(1): a")};
    // Without ids, a map's label and a note's period text join when they are equal without regard
    // to case, named after the first.
    QTest::newRow("without ids, periods of one label join in any case")
        << QByteArray(R"([{"academic_period": {"label": "Trimestre 1"}, "evaluation_type": "a"},
                          {"period": "TRIMESTRE 1", "evaluation_type": "b"}])")
        << QStringList{QStringLiteral("Matière non renseignée | Trimestre 1(9999): a b")};
    // Periods sort by position, missing last, and equal positions by label without regard to case:
    // "1" as text counts as no position (9999), 1.9 is cut to 1, and B and c both at 2 give B then
    // c.
    QTest::newRow("by position, missing last, equal positions by label; fractions cut")
        << QByteArray(R"([{"academic_period": {"id": 1, "label": "B", "position": 2}, "evaluation_type": "b"},
                          {"academic_period": {"id": 2, "label": "N", "position": "1"}, "evaluation_type": "n"},
                          {"academic_period": {"id": 3, "label": "A", "position": 1.9}, "evaluation_type": "a"},
                          {"academic_period": {"id": 4, "label": "c", "position": 2}, "evaluation_type": "c"}])")
        << QStringList{QStringLiteral("Matière non renseignée | A(1): a | B(2): b | c(2): c | N(9999): n")};
    // Within a period, notes run newest first, and a date with a time still compares by its text
    // ("2024-03-12T08:00:00" before "2024-03-05"); undated and null dates come last in list order.
    QTest::newRow("newest first, undated last")
        << QByteArray(R"([{"evaluation_date": "2024-03-05", "evaluation_type": "five"},
                          {"evaluation_type": "undated"},
                          {"evaluation_date": "2024-03-12T08:00:00", "evaluation_type": "twelve"},
                          {"evaluation_date": null, "evaluation_type": "null"}])")
        << QStringList{
               QStringLiteral("Matière non renseignée | Période non renseignée(9999): twelve five undated null")};
    // The same period id under two subjects makes two separate periods, one in each subject.
    QTest::newRow("periods are per subject")
        << QByteArray(
               R"([{"subject": {"id": 1, "name": "Maths"}, "academic_period": {"id": 8, "label": "T1", "position": 1}, "evaluation_type": "a"},
                          {"subject": {"id": 2, "name": "SVT"}, "academic_period": {"id": 8, "label": "T1", "position": 1}, "evaluation_type": "b"}])")
        << QStringList{QStringLiteral("Maths | T1(1): a"), QStringLiteral("SVT | T1(1): b")};
}

void NotesGroupingTest::groupsBySubjectAndPeriod()
{
    QFETCH(QByteArray, notes);
    QFETCH(QStringList, subjects);
    QCOMPARE(describe(NotesGrouping::groupNotes(notesOf(notes.constData()))), subjects);
}

// A number shows with at most two decimals, rounded and with trailing zeros dropped (12.999 gives
// 13, 12.101 gives 12.1); text is trimmed; empty, blank, null and missing all give a dash.
void NotesGroupingTest::score_data()
{
    QTest::addColumn<QByteArray>("value"); // a JSON value; empty: missing
    QTest::addColumn<QString>("text");

    QTest::newRow("whole") << QByteArray("14") << QStringLiteral("14");
    QTest::newRow("whole float") << QByteArray("15.0") << QStringLiteral("15");
    QTest::newRow("two decimals") << QByteArray("13.75") << QStringLiteral("13.75");
    QTest::newRow("one decimal") << QByteArray("9.5") << QStringLiteral("9.5");
    QTest::newRow("rounded to a whole") << QByteArray("12.999") << QStringLiteral("13");
    QTest::newRow("rounded, trailing zero removed") << QByteArray("12.101") << QStringLiteral("12.1");
    QTest::newRow("zero") << QByteArray("0") << QStringLiteral("0");
    QTest::newRow("text") << QByteArray(R"(" ABS ")") << QStringLiteral("ABS");
    QTest::newRow("empty text") << QByteArray(R"("")") << QStringLiteral("—");
    QTest::newRow("blank text") << QByteArray(R"("  ")") << QStringLiteral("—");
    QTest::newRow("null") << QByteArray("null") << QStringLiteral("—");
    QTest::newRow("missing") << QByteArray() << QStringLiteral("—");
}

void NotesGroupingTest::score()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    // An empty column value stands for a missing score and is passed as a default Json.
    QCOMPARE(NotesGrouping::score(value.isEmpty() ? Json() : *json::parse(value)), text);
}

// A text that starts with a full year-month-day date, after trimming, shows as day/month/year
// whether or not a time follows; any other shape (short year, one-digit month, cut short, words)
// comes back unchanged, and null gives an empty text.
void NotesGroupingTest::formatDate_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("date and time") << QByteArray(R"("2024-03-05T08:00:00")") << QStringLiteral("05/03/2024");
    QTest::newRow("date") << QByteArray(R"(" 2024-03-05 ")") << QStringLiteral("05/03/2024");
    QTest::newRow("already day first") << QByteArray(R"("05/03/2024")") << QStringLiteral("05/03/2024");
    QTest::newRow("short year") << QByteArray(R"("24-03-05")") << QStringLiteral("24-03-05");
    QTest::newRow("one-digit month") << QByteArray(R"("2024-3-05")") << QStringLiteral("2024-3-05");
    QTest::newRow("cut short") << QByteArray(R"("2024-03-0")") << QStringLiteral("2024-03-0");
    QTest::newRow("text") << QByteArray(R"("mars")") << QStringLiteral("mars");
    QTest::newRow("missing") << QByteArray("null") << QString();
}

void NotesGroupingTest::formatDate()
{
    QFETCH(QByteArray, value);
    QFETCH(QString, text);
    QCOMPARE(NotesGrouping::formatDate(*json::parse(value)), text);
}

// A person shows as last name then first name, each trimmed, with blank parts left out; no names
// or no pupil object gives an empty text.
void NotesGroupingTest::textAndPerson_data()
{
    QTest::addColumn<QByteArray>("pupil");
    QTest::addColumn<QString>("name");

    QTest::newRow("last name first") << QByteArray(R"({"first_name": "Awa", "last_name": "Diop"})")
                                     << QStringLiteral("Diop Awa");
    QTest::newRow("trimmed parts") << QByteArray(R"({"first_name": " Awa ", "last_name": " Diop"})")
                                   << QStringLiteral("Diop Awa");
    QTest::newRow("blank last name left out")
        << QByteArray(R"({"first_name": "Awa", "last_name": "  "})") << QStringLiteral("Awa");
    QTest::newRow("missing first name") << QByteArray(R"({"last_name": "Diop"})") << QStringLiteral("Diop");
    QTest::newRow("no names") << QByteArray(R"({"id": 4})") << QString();
    QTest::newRow("no pupil map") << QByteArray() << QString();
}

void NotesGroupingTest::textAndPerson()
{
    QFETCH(QByteArray, pupil);
    QFETCH(QString, name);
    // An empty column value stands for no pupil object and is passed as nullopt.
    QCOMPARE(NotesGrouping::person(pupil.isEmpty() ? std::nullopt : std::optional<Json>(*json::parse(pupil))), name);

    // The text helper behind every label: the text form, trimmed, or the fallback.
    QCOMPARE(NotesGrouping::text(Json(" Devoir "), QStringLiteral("x")), QStringLiteral("Devoir"));
    // The text helper checks run once per row of this table, with the same result each time; a
    // number is turned into its text form.
    QCOMPARE(NotesGrouping::text(Json(12), QStringLiteral("x")), QStringLiteral("12"));
    QCOMPARE(NotesGrouping::text(Json("  "), QStringLiteral("x")), QStringLiteral("x"));
    QCOMPARE(NotesGrouping::text(Json(), QStringLiteral("x")), QStringLiteral("x"));
}

// The pupil line counts subjects and notes, and each subject line counts its notes and periods,
// each word taking an s above one; a note with no period still counts as one period.
void NotesGroupingTest::countLines_data()
{
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<QString>("studentLine");
    QTest::addColumn<QStringList>("subjectLines");

    QTest::newRow("one of each") << QByteArray(R"([{"subject": {"id": 1, "name": "Maths"}}])")
                                 << QStringLiteral("1 matière · 1 note")
                                 << QStringList{QStringLiteral("1 note · 1 période")};
    // Subject id 1 joins two names into one subject with periods 1 and 2, and "svt"/"SVT" join by
    // name with one unnamed period, so there are two subjects and four notes, the subject first
    // named "Maths" sorting before "svt".
    QTest::newRow("plurals") << QByteArray(R"([{"subject": {"id": 1, "name": "Maths"}, "academic_period_id": 1},
                          {"subject": {"id": 1, "name": "Algèbre"}, "academic_period_id": 2},
                          {"subject": {"name": "svt"}}, {"subject": {"name": "SVT"}}])")
                             << QStringLiteral("2 matières · 4 notes")
                             << QStringList{QStringLiteral("2 notes · 2 périodes"),
                                            QStringLiteral("2 notes · 1 période")};
}

void NotesGroupingTest::countLines()
{
    QFETCH(QByteArray, notes);
    QFETCH(QString, studentLine);
    QFETCH(QStringList, subjectLines);
    const QList<Json> list = notesOf(notes.constData());
    QCOMPARE(NotesGrouping::studentSummary(list), studentLine);
    QStringList lines;
    for (const auto &subject : NotesGrouping::groupNotes(list))
        lines.append(NotesGrouping::subjectSummary(subject));
    QCOMPARE(lines, subjectLines);
}

namespace {

// "kind title|detail|score" per report row, with " first" for a row with no line above it and
// " last" for the note that closes its card.
QStringList describe(const TypedRowModel<NotesReport::Row> &rows)
{
    // kindOf names each row kind; the final empty return covers a value outside the enum's cases.
    const auto kindOf = [](NotesReport::Kind kind) {
        switch (kind) {
        case NotesReport::Kind::Pupil:
            return QStringLiteral("pupil");
        case NotesReport::Kind::Subject:
            return QStringLiteral("subject");
        case NotesReport::Kind::Period:
            return QStringLiteral("period");
        case NotesReport::Kind::Note:
            return QStringLiteral("note");
        }
        return QString();
    };
    QStringList lines;
    for (const NotesReport::Row &row : rows.rows()) {
        QString line =
            kindOf(row.kind) + QLatin1Char(' ') + QStringList{row.title, row.detail, row.score}.join(QLatin1Char('|'));
        // first marks a row directly under its header, and last marks the note that closes its
        // card.
        if (row.first)
            line += QStringLiteral(" first");
        if (row.last)
            line += QStringLiteral(" last");
        lines.append(line.trimmed());
    }
    return lines;
}

} // namespace

// The rows handed to the views, from notes as a view holds them (maps, doubles for numbers): the
// headers and notes in order, each card closed by its last note.
void NotesGroupingTest::reportRows()
{
    // The values take the shapes a view holds: ids and the position may come as doubles (9.0,
    // 1.0), and scores come as doubles.
    const QVariantMap maths{{QStringLiteral("id"), 1}, {QStringLiteral("name"), QStringLiteral("Maths")}};
    const QVariantMap term{{QStringLiteral("id"), 5},
                           {QStringLiteral("label"), QStringLiteral("Trimestre 1")},
                           {QStringLiteral("position"), 1.0}};
    const QVariantMap pupil{{QStringLiteral("id"), 9.0},
                            {QStringLiteral("last_name"), QStringLiteral("Diop")},
                            {QStringLiteral("first_name"), QStringLiteral("Awa")}};
    const QVariantList notes{QVariantMap{{QStringLiteral("student"), pupil},
                                         {QStringLiteral("subject"), maths},
                                         {QStringLiteral("academic_period"), term},
                                         {QStringLiteral("evaluation_type"), QStringLiteral("Devoir")},
                                         {QStringLiteral("evaluation_date"), QStringLiteral("2024-03-05")},
                                         {QStringLiteral("score"), 15.0}},
                             QVariantMap{{QStringLiteral("student"), pupil},
                                         {QStringLiteral("subject"), maths},
                                         {QStringLiteral("academic_period"), term},
                                         {QStringLiteral("score"), 12.5}},
                             QVariantMap{{QStringLiteral("student"), pupil},
                                         {QStringLiteral("subject"), maths},
                                         {QStringLiteral("period"), QStringLiteral("Trimestre 2")},
                                         {QStringLiteral("score"), 9.0}}};

    NotesReport report;
    report.setNotes(notes);
    // Periods run by position, so the mapped term (1) comes before the one made from period text
    // (9999); period details count their notes (2, then 1); notes without a type are titled
    // "Évaluation"; 15.0 shows as 15 and 9.0 as 9.
    const QStringList card{QStringLiteral("subject Maths|3 notes · 2 périodes|"),
                           QStringLiteral("period Trimestre 1|2| first"),
                           QStringLiteral("note Devoir|05/03/2024|15 first"),
                           QStringLiteral("note Évaluation||12.5"),
                           QStringLiteral("period Trimestre 2|1|"),
                           QStringLiteral("note Évaluation||9 first last")};
    // Grouped by pupil, as the report is before any setGrouping call, the card sits under a pupil
    // row counting 1 subject and 3 notes.
    QCOMPARE(describe(report.rows()), QStringList{QStringLiteral("pupil Diop Awa|1 matière · 3 notes|")} + card);

    // Grouped by subject, the same records make the same card without a pupil above it.
    report.setGrouping(NotesReport::Grouping::BySubject);
    QCOMPARE(describe(report.rows()), card);

    // Nothing for an empty list or for anything that is no list of records.
    for (const QVariant &none : {QVariant(QVariantList{}), QVariant(), QVariant(QStringLiteral("Devoir"))}) {
        report.setNotes(notes);
        report.setNotes(none);
        QCOMPARE(report.rows().count(), 0);
    }
}

// A new list of records finds its rows again by their keys: they stay in the model, moved where
// need be, and only the roles that differ are told; the rows of what left go.
void NotesGroupingTest::reportKeepsTheRowsOfKeptKeys()
{
    // records parses the text and converts it to the values a view would pass, via
    // qmlvalues::fromJson.
    const auto records = [](const char *text) { return qmlvalues::fromJson(*json::parse(QByteArray(text))); };
    NotesReport report;
    report.setNotes(records(R"([
        {"student": {"id": 1, "last_name": "Diop"}, "subject": {"id": 4, "name": "Maths"},
         "academic_period": {"id": 8, "label": "T1"}, "id": 70, "evaluation_type": "Devoir", "score": 12},
        {"student": {"last_name": "Sy"}, "subject": {"name": "svt"}, "period": "T2", "score": 9},
        {"student": {"last_name": "Sy"}, "subject": {"name": "svt"}, "period": "T2", "score": 9},
        {"student": {"id": 3, "last_name": "Ba"}, "subject": {"id": 4, "name": "Maths"}, "score": 11}])"));
    const TypedRowModel<NotesReport::Row> &rows = report.rows();
    // Thirteen rows: the id-3 pupil with subject, unnamed period and note (4); the id-1 pupil with
    // Maths, T1 and the note of id 70 (4); the name-only pupil with svt, T2 and two equal notes
    // (5), pupils sorted by name.
    QCOMPARE(rows.count(), 13);
    // Persistent indexes follow their rows through moves and become invalid when a row is removed,
    // which shows where each former row went.
    QList<QPersistentModelIndex> before;
    QStringList titles;
    for (int row = 0; row < rows.count(); ++row) {
        before.append(QPersistentModelIndex(rows.index(row)));
        titles.append(rows.at(row).title);
    }
    // The update must never reset the model; rows are kept, moved, inserted or removed in place.
    QSignalSpy reset(&rows, &QAbstractItemModel::modelReset);
    QStringList changes;
    // Each dataChanged is recorded as the row's new title and the names of the roles reported, so
    // the check can show that only differing roles are told.
    connect(&rows, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &topLeft, const QModelIndex &, const QList<int> &roles) {
        QStringList names;
        for (const int role : roles)
            names.append(QString::fromUtf8(rows.roleNames().value(role)));
        changes.append(rows.at(topLeft.row()).title + QLatin1Char(':') + names.join(QLatin1Char(',')));
    });

    // Diop's note of id 70 is corrected and he gets a second subject; Sy, known by his name alone,
    // and his subject and period are written in other cases, and one of his two equal notes goes;
    // Ba leaves.
    report.setNotes(records(R"([
        {"student": {"id": 1, "last_name": "Diop"}, "subject": {"id": 4, "name": "Maths"},
         "academic_period": {"id": 8, "label": "T1"}, "id": 70, "evaluation_type": "Devoir", "score": 14},
        {"student": {"id": 1, "last_name": "Diop"}, "subject": {"id": 6, "name": "Anglais"}, "score": 10},
        {"student": {"last_name": "SY"}, "subject": {"name": "SVT"}, "period": "t2", "score": 9}])"));

    // No reset: the new list was applied by matching rows by key.
    QCOMPARE(reset.count(), 0);
    // The pupil of id 1 now has two subjects, the new one sorting before Maths; the name-only
    // pupil is matched without regard to case and takes the new spelling from the first note;
    // eleven rows remain.
    QCOMPARE(describe(rows),
             (QStringList{QStringLiteral("pupil Diop|2 matières · 2 notes|"),
                          QStringLiteral("subject Anglais|1 note · 1 période|"),
                          QStringLiteral("period Période non renseignée|1| first"),
                          QStringLiteral("note Évaluation||10 first last"),
                          QStringLiteral("subject Maths|1 note · 1 période|"), QStringLiteral("period T1|1| first"),
                          QStringLiteral("note Devoir||14 first last"), QStringLiteral("pupil SY|1 matière · 1 note|"),
                          QStringLiteral("subject SVT|1 note · 1 période|"), QStringLiteral("period t2|1| first"),
                          QStringLiteral("note Évaluation||9 first last")}));
    // Where each former row is now: Ba's card and Sy's second note are gone, Diop's Maths card
    // and all of Sy's other rows kept.
    QStringList kept;
    // Each former row shows as its old title and its new row number, or "-" when it was removed.
    for (int row = 0; row < before.size(); ++row)
        kept.append(titles.at(row) + QLatin1Char('>') +
                    (before.at(row).isValid() ? QString::number(before.at(row).row()) : QStringLiteral("-")));
    // All four rows of the pupil who left are gone; the Maths rows move from 5–7 to 4–6 because
    // the new subject's three rows come in above them; the name-only pupil's rows shift up by one,
    // and the second of his equal notes is removed. Changes expected: the pupil's detail, the
    // corrected score, the renamed pupil, subject and period (title and count), and the remaining
    // note's last flag.
    QCOMPARE(kept,
             (QStringList{QStringLiteral("Ba>-"), QStringLiteral("Maths>-"), QStringLiteral("Période non renseignée>-"),
                          QStringLiteral("Évaluation>-"), QStringLiteral("Diop>0"), QStringLiteral("Maths>4"),
                          QStringLiteral("T1>5"), QStringLiteral("Devoir>6"), QStringLiteral("Sy>7"),
                          QStringLiteral("svt>8"), QStringLiteral("T2>9"), QStringLiteral("Évaluation>10"),
                          QStringLiteral("Évaluation>-")}));
    // Each kept row tells only the roles that differ: Sy's note left is now the one that closes
    // his card.
    QCOMPARE(changes, (QStringList{QStringLiteral("Diop:detail"), QStringLiteral("Devoir:score"),
                                   QStringLiteral("SY:title,detail"), QStringLiteral("SVT:title,detail"),
                                   QStringLiteral("t2:title,detail"), QStringLiteral("Évaluation:last")}));
}

// No widgets are needed, so the checks run without a GUI application.
QTEST_GUILESS_MAIN(NotesGroupingTest)
#include "test_notes_grouping.moc"
