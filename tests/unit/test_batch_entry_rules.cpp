// The batch entry page's pure rules: typed grades as numbers, the teaching and pupil texts, the
// reference lists, the rows a class gets, and the one bulk body (or the message that stops it).
#include "models/student_summary.h"
#include "screens/class_batch_entry_screen/batch_entry_row_model.h"
#include "screens/class_batch_entry_screen/batch_entry_rules.h"
#include "services/json.h"

#include <QtTest/QtTest>

using namespace batchentry;

namespace {

// Dereferences the parse result without checking it, so every literal passed in must be valid
// JSON.
Json parsed(const char *text)
{
    return *json::parse(QByteArray(text));
}

// Group class 31, subject 2 and inner class 11: buildBatch expects group_class_id 31 and
// subject_id 2 from it, while classIdOf expects 11, the nested class id, not the group class id.
const char *const kTeaching =
    R"({"group_class": {"id": 31, "name": "6e A", "class": {"id": 11}}, "subject": {"id": 2, "name": "Maths"}})";

// "21=12.5" gives pupil 21 with that grade (grades) or that state (roll call).
QList<EntryRow> rowsOf(Mode mode, const QStringList &specs)
{
    QList<EntryRow> rows;
    for (const QString &spec : specs) {
        // Splitting on '=' gives the id before it and the text after it; a spec without '=' yields
        // one part, and value(1) then gives an empty string instead of reading past the end.
        const QStringList parts = spec.split(QLatin1Char('='));
        // Both text fields start empty and only the one matching the mode is then filled, so a
        // grades row never carries a state and a roll-call row never a score; toLongLong gives 0
        // for a non-numeric id.
        EntryRow row{parts[0].toLongLong(), QString(), QString()};
        (mode == Mode::Grades ? row.score : row.state) = parts.value(1);
        rows.append(row);
    }
    return rows;
}

// The matricule is "M-" followed by the id, which the row model test reads back as "M-22"; passing
// nullopt as first gives a pupil with no first name.
StudentSummary pupil(qint64 id, const QString &last, std::optional<QString> first)
{
    StudentSummary student;
    student.id = id;
    student.lastName = last;
    student.firstName = std::move(first);
    student.matricule = QStringLiteral("M-%1").arg(id);
    return student;
}

} // namespace

// Each *_data slot fills the table that the slot of the same name reads through QFETCH, one run
// per row.
class BatchEntryRulesTest : public QObject {
    Q_OBJECT

private slots:
    void scoreValue_data();
    void scoreValue();
    void pairLabelAndClass_data();
    void pairLabelAndClass();
    void dateTextPadsEveryPart();
    void studentName_data();
    void studentName();
    void referenceListsSkipWhatIsNotAnObject();
    void buildBatch_data();
    void buildBatch();
    void rowsStartPresentAndKeepScoresAcrossBulkStates();
};

void BatchEntryRulesTest::scoreValue_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sent"); // the JSON text of the value, kind included

    // The expected values are dumped JSON texts, so an integer and an equal double differ: "15"
    // must stay an integer and "15.0" a decimal.
    QTest::newRow("whole number is an integer") << "15" << QByteArray("15");
    QTest::newRow("decimal point") << "12.5" << QByteArray("12.5");
    QTest::newRow("surrounding blanks") << "  12.5 " << QByteArray("12.5");
    QTest::newRow("negative") << "-3" << QByteArray("-3");
    QTest::newRow("written fraction stays decimal") << "15.0" << QByteArray("15.0");
    // A leading point is accepted, and the dumped value gains its leading zero.
    QTest::newRow("leading point") << ".5" << QByteArray("0.5");
    // A comma is refused instead of being read as a decimal point; anything unreadable becomes
    // JSON null instead of an error.
    QTest::newRow("comma is no decimal point") << "12,5" << QByteArray("null");
    QTest::newRow("letters") << "abc" << QByteArray("null");
    QTest::newRow("number then letters") << "12a" << QByteArray("null");
    QTest::newRow("not a number word") << "NaN" << QByteArray("null");
    QTest::newRow("infinity word") << "Infinity" << QByteArray("null");
    // A value that overflows a double is refused like the NaN and Infinity words.
    QTest::newRow("overflowing exponent") << "1e400" << QByteArray("null");
    QTest::newRow("hexadecimal") << "0x10" << QByteArray("null");
    // An integer beyond 64 bits is not refused: it is kept as a double and dumped with an
    // exponent.
    QTest::newRow("integer beyond 64 bits") << "123456789012345678901" << QByteArray("1.2345678901234568e+20");
}

void BatchEntryRulesTest::scoreValue()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, sent);
    // Comparing dumped text instead of Json values makes the number kind part of the check.
    QCOMPARE(json::dump(batchentry::scoreValue(text)), sent);
}

void BatchEntryRulesTest::pairLabelAndClass_data()
{
    QTest::addColumn<QByteArray>("teaching");
    QTest::addColumn<QString>("label");
    QTest::addColumn<qint64>("classId"); // -1: none

    // The label is the group class name, an em dash, then the subject name; the class id comes
    // from group_class.class.id.
    QTest::newRow("complete") << QByteArray(kTeaching) << QStringLiteral("6e A — Maths") << qint64(11);
    // With no subject map, the default subject word is used while the class id is still found.
    QTest::newRow("no subject map") << QByteArray(R"({"group_class": {"name": "CM2", "class": {"id": 4}}})")
                                    << QStringLiteral("CM2 — Matière") << qint64(4);
    // A name that is not a text falls back to the default word, and an id written as 4.0 is still
    // read as the integer 4.
    QTest::newRow("names that are not texts")
        << QByteArray(R"({"group_class": {"name": 5, "class": {"id": 4.0}}, "subject": {"name": null}})")
        << QStringLiteral("Classe — Matière") << qint64(4);
    // Without a class map no class id is given, even though group_class has its own id 3, so the
    // group class id is never the fallback.
    QTest::newRow("group class without class")
        << QByteArray(R"({"group_class": {"id": 3, "name": "CE1"}, "subject": {"name": "Lecture"}})")
        << QStringLiteral("CE1 — Lecture") << qint64(-1);
    QTest::newRow("class without id") << QByteArray(R"({"group_class": {"class": {"name": "x"}}})")
                                      << QStringLiteral("Classe — Matière") << qint64(-1);
    // A group_class that is a text counts as absent: both default words and no id.
    QTest::newRow("group class not a map")
        << QByteArray(R"({"group_class": "6e A"})") << QStringLiteral("Classe — Matière") << qint64(-1);
}

void BatchEntryRulesTest::pairLabelAndClass()
{
    QFETCH(QByteArray, teaching);
    QFETCH(QString, label);
    QFETCH(qint64, classId);
    const Json value = parsed(teaching.constData());
    QCOMPARE(pairLabel(value), label);
    // value_or(-1) turns "no class id" into the -1 the data column uses.
    QCOMPARE(classIdOf(value).value_or(-1), classId);
}

void BatchEntryRulesTest::dateTextPadsEveryPart()
{
    // Month and day are padded to two digits.
    QCOMPARE(dateText(QDate(2024, 3, 7)), QStringLiteral("2024-03-07"));
    // A three-digit year is padded to four digits.
    QCOMPARE(dateText(QDate(987, 11, 25)), QStringLiteral("0987-11-25"));
}

void BatchEntryRulesTest::studentName_data()
{
    QTest::addColumn<QString>("last");
    QTest::addColumn<QVariant>("first"); // invalid: none
    QTest::addColumn<QString>("name");

    QTest::newRow("first then last") << "Kone" << QVariant(QStringLiteral("Awa")) << "Awa Kone";
    QTest::newRow("no first name") << "Diop" << QVariant() << "Diop";
    // An empty first name acts like none, so no leading space appears.
    QTest::newRow("empty first name") << "Diop" << QVariant(QString()) << "Diop";
    // Both parts are trimmed before the first name is placed in front, so no doubled or stray
    // blanks remain.
    QTest::newRow("surrounding blanks") << "Sow " << QVariant(QStringLiteral(" Ali")) << "Ali Sow";
}

void BatchEntryRulesTest::studentName()
{
    QFETCH(QString, last);
    QFETCH(QVariant, first);
    QFETCH(QString, name);
    // An invalid QVariant stands for no first name and becomes nullopt; any valid one, even an
    // empty text, becomes a present optional.
    QCOMPARE(batchentry::studentName(pupil(1, last, first.isValid() ? std::optional(first.toString()) : std::nullopt)),
             name);
}

void BatchEntryRulesTest::referenceListsSkipWhatIsNotAnObject()
{
    // Within each list only object entries are kept, and a list key holding something other than
    // an array yields an empty list.
    const ReferenceLists lists = readReference(parsed(R"({
        "teachings": [{"id": 1}, "x", 3, {"id": 2}],
        "evaluation_types": [{"label": "Sans id"}, {"id": 4.9, "label": "Devoir"}, null],
        "academic_periods": "none"})"));
    QCOMPARE(lists.teachings.size(), 2);
    // An entry without id is still kept, since being an object is enough: both evaluation types
    // count.
    QCOMPARE(lists.evaluationTypes.size(), 2);
    // The id 4.9 comes back as 4.
    QCOMPARE(lists.evaluationTypes[1].id.value_or(-1), qint64(4));
    QCOMPARE(lists.evaluationTypes[1].label, QStringLiteral("Devoir"));
    QVERIFY(lists.academicPeriods.isEmpty());
    // The first item decides the starting choice, even when it has no id.
    QVERIFY(!firstId(lists.evaluationTypes));
    // An empty list gives no starting id either.
    QVERIFY(!firstId(lists.academicPeriods));
    // When every item has an id, the first one (7) is chosen over later ones.
    QCOMPARE(
        firstId(readReference(parsed(R"({"academic_periods": [{"id": 7}, {"id": 8}]})")).academicPeriods).value_or(-1),
        qint64(7));
    // A null document gives empty lists instead of failing.
    QVERIFY(readReference(Json()).teachings.isEmpty());
}

void BatchEntryRulesTest::buildBatch_data()
{
    QTest::addColumn<bool>("grades");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<bool>("configured"); // evaluation type 3 and period 1, else no evaluation type
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body"); // expected JSON text, keys in order; empty when stopped
    QTest::addColumn<QString>("message");

    // Empty and whitespace-only scores are skipped, so only pupils 21 and 23 are sent, with " 12.5
    // " trimmed first; date and evaluation_date both carry the draft date.
    QTest::newRow("grades of some pupils only")
        << true << QStringList{"21=15", "22=", "23= 12.5 ", "24=   "} << true << "/api/notes/bulk"
        << QByteArray(R"({"group_class_id":31,"subject_id":2,"date":"2024-03-07","evaluation_date":"2024-03-07",)"
                      R"("evaluation_type_id":3,"academic_period_id":1,)"
                      R"("grades":[{"student_id":21,"score":15},{"student_id":23,"score":12.5}]})")
        << QString();
    // One unreadable grade stops the whole batch with the invalid-grade message, so nothing is
    // sent for the valid rows.
    QTest::newRow("a comma blocks the whole batch")
        << true << QStringList{"21=15", "22=12,5"} << true << QString() << QByteArray() << kInvalidGradeText;
    // With every score blank there is nothing to send, and that is reported with the invalid-grade
    // message too.
    QTest::newRow("every grade blank") << true << QStringList{"21=", "22= "} << true << QString() << QByteArray()
                                       << kInvalidGradeText;
    // The missing evaluation type is reported only once every grade reads.
    QTest::newRow("valid grades, no evaluation type")
        << true << QStringList{"21=15"} << false << QString() << QByteArray() << kConfigurationText;
    // Grades are checked first: a bad grade gives its own message even when the configuration is
    // missing as well.
    QTest::newRow("invalid grade wins over missing configuration")
        << true << QStringList{"21=x"} << false << QString() << QByteArray() << kInvalidGradeText;
    // Roll call needs no evaluation type (configured is false here) and sends every row with its
    // state under "records", without evaluation or period keys.
    QTest::newRow("roll call sends every pupil")
        << false << QStringList{"21=present", "22=retard", "23=absent"} << false << "/api/attendance/bulk"
        << QByteArray(R"({"group_class_id":31,"subject_id":2,"date":"2024-03-07","records":[)"
                      R"({"student_id":21,"state":"present"},{"student_id":22,"state":"retard"},)"
                      R"({"student_id":23,"state":"absent"}]})")
        << QString();
    // An empty roll call is refused with the same invalid-grade message the grade batch uses.
    QTest::newRow("roll call of a class without pupils")
        << false << QStringList{} << true << QString() << QByteArray() << kInvalidGradeText;
}

void BatchEntryRulesTest::buildBatch()
{
    QFETCH(bool, grades);
    QFETCH(QStringList, rows);
    QFETCH(bool, configured);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);

    BatchDraft draft;
    draft.mode = grades ? Mode::Grades : Mode::RollCall;
    draft.teaching = parsed(kTeaching);
    draft.date = QDate(2024, 3, 7);
    // Only the evaluation type follows the configured column; the period is 1 in every row.
    draft.evaluationTypeId = configured ? std::optional<qint64>(3) : std::nullopt;
    draft.academicPeriodId = 1;
    // Rows are built for the draft's mode, so grade rows carry only scores and roll-call rows only
    // states.
    draft.rows = rowsOf(draft.mode, rows);
    const BatchOutcome outcome = batchentry::buildBatch(draft);
    QCOMPARE(outcome.message, message);
    // ready() must hold exactly when there is no message; path and body are compared only in that
    // case.
    QCOMPARE(outcome.ready(), message.isEmpty());
    if (outcome.ready()) {
        QCOMPARE(outcome.path, path);
        QCOMPARE(json::dump(outcome.body), body);
    }
}

void BatchEntryRulesTest::rowsStartPresentAndKeepScoresAcrossBulkStates()
{
    BatchEntryRowModel model;
    // reset replaces the rows with one per pupil, in the order given.
    model.reset({pupil(21, QStringLiteral("Kone"), QStringLiteral("Awa")),
                 pupil(22, QStringLiteral("Diop"), std::nullopt),
                 pupil(23, QStringLiteral("Sow"), QStringLiteral("Ali"))});
    QCOMPARE(model.count(), 3);
    // The second pupil has no first name, so the name role gives the last name alone.
    QCOMPARE(model.data(model.index(1), BatchEntryRowModel::NameRole).toString(), QStringLiteral("Diop"));
    QCOMPARE(model.data(model.index(1), BatchEntryRowModel::MatriculeRole).toString(), QStringLiteral("M-22"));

    // The score and the state are separate fields of a row: setting every state afterwards leaves
    // this score in place.
    model.setScore(0, QStringLiteral("14"));
    model.setAllStates(kAbsent);
    // The index picks from a fixed list of states; index 2 gives the text "retard".
    model.setStateIndex(1, 2);
    model.setStateIndex(2, 9); // out of range: ignored
    const QList<EntryRow> entries = model.entries();
    QCOMPARE(entries[0].score, QStringLiteral("14"));
    QCOMPARE(entries[0].state, QStringLiteral("absent"));
    QCOMPARE(entries[1].state, QStringLiteral("retard"));
    QCOMPARE(entries[2].state, QStringLiteral("absent"));
    // The state index role reads back the index that was set, not the state text.
    QCOMPARE(model.data(model.index(1), BatchEntryRowModel::StateIndexRole).toInt(), 2);

    // A new class starts over: nothing typed for the earlier one survives.
    model.reset({pupil(21, QStringLiteral("Kone"), QStringLiteral("Awa"))});
    // After reset every score is empty and every state is "present" again.
    QCOMPARE(model.entries().front().score, QString());
    QCOMPARE(model.entries().front().state, QStringLiteral("present"));
}

QTEST_GUILESS_MAIN(BatchEntryRulesTest)
#include "test_batch_entry_rules.moc"
