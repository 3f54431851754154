// The grades report: grouping by pupil, subject and period with their orders, the score and date
// texts, the count lines, and the rows the views show, kept from one list of records to the next.
#include "models/qml_values.h"
#include "widgets/notes_by_subject/notes_grouping.h"
#include "widgets/notes_by_subject/notes_report.h"

#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

QList<Json> notesOf(const char *text)
{
    QList<Json> notes;
    const Json parsed = json::parse(QByteArray(text)).value_or(Json());
    for (const Json &note : parsed)
        notes.append(note);
    return notes;
}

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
    void reportKeepsTheListsOfKeptRows();
};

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
    QTest::newRow("sorted in lower case, accents after z")
        << QByteArray(R"([{"student": {"id": 1, "last_name": "Élodie"}, "evaluation_type": "a"},
                          {"student": {"id": 2, "last_name": "zoe"}, "evaluation_type": "b"},
                          {"student": {"id": 3, "last_name": "Ba"}, "evaluation_type": "c"},
                          {"student": {"id": 1, "last_name": "Élodie"}, "evaluation_type": "d"}])")
        << QStringList{QStringLiteral("Ba: c"), QStringLiteral("zoe: b"), QStringLiteral("Élodie: a d")};
    QTest::newRow("nothing") << QByteArray("[]") << QStringList{};
}

void NotesGroupingTest::groupsByStudent()
{
    QFETCH(QByteArray, notes);
    QFETCH(QStringList, groups);
    QCOMPARE(describe(NotesGrouping::groupNotesByStudent(notesOf(notes.constData()))), groups);
}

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
    QTest::newRow("period id given beside the map")
        << QByteArray(
               R"([{"subject": {"id": 1, "name": "Maths"}, "academic_period": {"id": 8, "label": "T1", "position": 1},
                           "evaluation_type": "a"},
                          {"subject": {"id": 1, "name": "Maths"}, "academic_period_id": 8, "period": "Autre",
                           "evaluation_type": "b"}])")
        << QStringList{QStringLiteral("Maths | T1(1): a b")};
    QTest::newRow("a period made by a note without map: its period text, no position")
        << QByteArray(
               R"([{"subject": {"id": 1, "name": "Maths"}, "academic_period_id": 8, "period": " T2 ", "evaluation_type": "a"},
                          {"subject": {"id": 1, "name": "Maths"}, "academic_period_id": 8, "evaluation_type": "b"},
                          {"subject": {"id": 1, "name": "Maths"}, "academic_period_id": 9, "evaluation_type": "c"}])")
        << QStringList{QStringLiteral("Maths | Période non renseignée(9999): c | T2(9999): a b")};
    QTest::newRow("an empty label does not fall back to the period text")
        << QByteArray(R"([{"academic_period": {"label": "", "position": 1}, "period": "T1", "evaluation_type": "a"}])")
        << QStringList{QStringLiteral("Matière non renseignée | Période non renseignée(1): a")};
    QTest::newRow("without ids, periods of one label join in any case")
        << QByteArray(R"([{"academic_period": {"label": "Trimestre 1"}, "evaluation_type": "a"},
                          {"period": "TRIMESTRE 1", "evaluation_type": "b"}])")
        << QStringList{QStringLiteral("Matière non renseignée | Trimestre 1(9999): a b")};
    QTest::newRow("by position, missing last, equal positions by label; fractions cut")
        << QByteArray(R"([{"academic_period": {"id": 1, "label": "B", "position": 2}, "evaluation_type": "b"},
                          {"academic_period": {"id": 2, "label": "N", "position": "1"}, "evaluation_type": "n"},
                          {"academic_period": {"id": 3, "label": "A", "position": 1.9}, "evaluation_type": "a"},
                          {"academic_period": {"id": 4, "label": "c", "position": 2}, "evaluation_type": "c"}])")
        << QStringList{QStringLiteral("Matière non renseignée | A(1): a | B(2): b | c(2): c | N(9999): n")};
    QTest::newRow("newest first, undated last")
        << QByteArray(R"([{"evaluation_date": "2024-03-05", "evaluation_type": "five"},
                          {"evaluation_type": "undated"},
                          {"evaluation_date": "2024-03-12T08:00:00", "evaluation_type": "twelve"},
                          {"evaluation_date": null, "evaluation_type": "null"}])")
        << QStringList{
               QStringLiteral("Matière non renseignée | Période non renseignée(9999): twelve five undated null")};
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
    QCOMPARE(NotesGrouping::score(value.isEmpty() ? Json() : *json::parse(value)), text);
}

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
    QCOMPARE(NotesGrouping::person(pupil.isEmpty() ? std::nullopt : std::optional<Json>(*json::parse(pupil))), name);

    // The text helper behind every label: the text form, trimmed, or the fallback.
    QCOMPARE(NotesGrouping::text(Json(" Devoir "), QStringLiteral("x")), QStringLiteral("Devoir"));
    QCOMPARE(NotesGrouping::text(Json(12), QStringLiteral("x")), QStringLiteral("12"));
    QCOMPARE(NotesGrouping::text(Json("  "), QStringLiteral("x")), QStringLiteral("x"));
    QCOMPARE(NotesGrouping::text(Json(), QStringLiteral("x")), QStringLiteral("x"));
}

void NotesGroupingTest::countLines_data()
{
    QTest::addColumn<QByteArray>("notes");
    QTest::addColumn<QString>("studentLine");
    QTest::addColumn<QStringList>("subjectLines");

    QTest::newRow("one of each") << QByteArray(R"([{"subject": {"id": 1, "name": "Maths"}}])")
                                 << QStringLiteral("1 matière · 1 note")
                                 << QStringList{QStringLiteral("1 note · 1 période")};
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

// The rows handed to the views, from notes as a view holds them (maps, doubles for numbers).
void NotesGroupingTest::reportRows()
{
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
                                         {QStringLiteral("score"), 12.5}}};

    NotesReport report;
    report.setNotes(notes);
    QCOMPARE(report.students().count(), 1);
    QCOMPARE(report.subjects().count(), 0);
    const NotesReport::StudentRow &block = report.students().at(0);
    QCOMPARE(block.name, QStringLiteral("Diop Awa"));
    QCOMPARE(block.summary, QStringLiteral("1 matière · 2 notes"));

    // Grouped by subject, the same records make the same cards without a pupil around them.
    const auto cards = [](const TypedRowModel<NotesReport::SubjectRow> &subjects) {
        QStringList lines;
        for (const NotesReport::SubjectRow &subject : subjects.rows()) {
            QStringList parts{subject.name, subject.summary};
            for (const NotesReport::PeriodRow &period : subject.periods->rows()) {
                parts.append(QStringLiteral("%1 (%2)").arg(period.label).arg(period.count));
                for (const NotesReport::NoteRow &note : period.notes->rows())
                    parts.append(QStringList{note.type, note.date, note.score}.join(QLatin1Char('|')));
            }
            lines.append(parts.join(QStringLiteral(" / ")));
        }
        return lines;
    };
    const QStringList expected{
        QStringLiteral("Maths / 2 notes · 1 période / Trimestre 1 (2) / Devoir|05/03/2024|15 / Évaluation||12.5")};
    QCOMPARE(cards(*block.subjects), expected);
    report.setGrouping(NotesReport::Grouping::BySubject);
    QCOMPARE(report.students().count(), 0);
    QCOMPARE(cards(report.subjects()), expected);

    report.setNotes(QVariantList{});
    QCOMPARE(report.subjects().count(), 0);
    report.setNotes(notes);
    report.setNotes(QVariant());
    QCOMPARE(report.subjects().count(), 0);
    report.setNotes(QStringLiteral("Devoir"));
    QCOMPARE(report.subjects().count(), 0);
}

// A new list of records finds its pupils, subjects and periods again by their keys: their rows
// stay, with the nested lists they had, and only what differs is told.
void NotesGroupingTest::reportKeepsTheListsOfKeptRows()
{
    const auto records = [](const char *text) { return qmlvalues::fromJson(*json::parse(QByteArray(text))); };
    NotesReport report;
    report.setNotes(records(R"([
        {"student": {"id": 1, "last_name": "Diop"}, "subject": {"id": 4, "name": "Maths"},
         "academic_period": {"id": 8, "label": "T1"}, "evaluation_type": "Devoir", "score": 12},
        {"student": {"last_name": "Sy"}, "subject": {"name": "svt"}, "period": "T2", "score": 9},
        {"student": {"id": 3, "last_name": "Ba"}, "subject": {"id": 4, "name": "Maths"}, "score": 11}])"));
    const TypedRowModel<NotesReport::StudentRow> &students = report.students();
    QCOMPARE(students.count(), 3);
    QCOMPARE(students.at(1).name, QStringLiteral("Diop"));
    const std::shared_ptr<TypedRowModel<NotesReport::SubjectRow>> diop = students.at(1).subjects;
    const std::shared_ptr<TypedRowModel<NotesReport::SubjectRow>> sy = students.at(2).subjects;
    const std::shared_ptr<TypedRowModel<NotesReport::PeriodRow>> diopMaths = diop->at(0).periods;
    const std::shared_ptr<TypedRowModel<NotesReport::NoteRow>> diopTerm = diopMaths->at(0).notes;
    const std::shared_ptr<TypedRowModel<NotesReport::PeriodRow>> syScience = sy->at(0).periods;
    QSignalSpy removed(&students, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(&students, &QAbstractItemModel::modelReset);

    QStringList changes;
    connect(&students, &QAbstractItemModel::dataChanged, this,
            [&](const QModelIndex &topLeft, const QModelIndex &, const QList<int> &roles) {
        QStringList names;
        for (const int role : roles)
            names.append(QString::fromUtf8(students.roleNames().value(role)));
        changes.append(students.at(topLeft.row()).name + QLatin1Char(':') + names.join(QLatin1Char(',')));
    });

    // Diop's score changes and he gets a second subject; Sy, known by his name alone, and his
    // subject and period are written in other cases; Ba leaves.
    report.setNotes(records(R"([
        {"student": {"id": 1, "last_name": "Diop"}, "subject": {"id": 4, "name": "Maths"},
         "academic_period": {"id": 8, "label": "T1"}, "evaluation_type": "Devoir", "score": 14},
        {"student": {"id": 1, "last_name": "Diop"}, "subject": {"id": 6, "name": "Anglais"}, "score": 10},
        {"student": {"last_name": "SY"}, "subject": {"name": "SVT"}, "period": "t2", "score": 9}])"));

    QCOMPARE(reset.count(), 0);
    QCOMPARE(removed.count(), 1);
    QCOMPARE(students.count(), 2);
    QCOMPARE(students.at(0).summary, QStringLiteral("2 matières · 2 notes"));
    QCOMPARE(students.at(0).subjects, diop);
    QCOMPARE(students.at(1).name, QStringLiteral("SY"));
    QCOMPARE(students.at(1).subjects, sy);
    // Each kept row tells only the role that differs; its nested list is the same object.
    QCOMPARE(changes, (QStringList{QStringLiteral("Diop:summary"), QStringLiteral("SY:name")}));

    QCOMPARE(diop->count(), 2);
    QCOMPARE(diop->at(0).name, QStringLiteral("Anglais"));
    QCOMPARE(diop->at(1).periods, diopMaths);
    QCOMPARE(diopMaths->at(0).notes, diopTerm);
    QCOMPARE(diopTerm->at(0).score, QStringLiteral("14"));
    QCOMPARE(sy->at(0).name, QStringLiteral("SVT"));
    QCOMPARE(sy->at(0).periods, syScience);
    QCOMPARE(syScience->at(0).label, QStringLiteral("t2"));
}

QTEST_GUILESS_MAIN(NotesGroupingTest)
#include "test_notes_grouping.moc"
