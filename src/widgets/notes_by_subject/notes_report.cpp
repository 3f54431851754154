#include "widgets/notes_by_subject/notes_report.h"

#include "models/qml_values.h"
#include "widgets/notes_by_subject/notes_grouping.h"

#include <QtCore/QHash>

#include <utility>

namespace {

using Row = NotesReport::Row;
using Kind = NotesReport::Kind;

// A row's key: what it is, then the keys of the groups it lies in, outermost first. A list of
// texts rather than one text joined, so that no name can pass for two keys run together.
QStringList keyOf(const char *kind, const QStringList &path)
{
    return QStringList{QLatin1String(kind)} + path;
}

void appendNotes(QList<Row> &rows, const QStringList &period, const QList<Json> &notes)
{
    // A note with an id keeps its row when its score is corrected; one without is known by what
    // it shows, and two equal ones of a period are interchangeable.
    QHash<QStringList, int> seen;
    for (qsizetype i = 0; i < notes.size(); ++i) {
        NotesGrouping::NoteTexts texts = NotesGrouping::noteTexts(notes.at(i));
        const QString record = NotesGrouping::recordKey(notes.at(i));
        const QStringList identity =
            record.isEmpty() ? QStringList{texts.type, texts.date, texts.score} : QStringList{record};
        QStringList key = keyOf("note", period + identity);
        key.append(QString::number(seen[identity]++));
        rows.append(
            {std::move(key), Kind::Note, std::move(texts.type), std::move(texts.date), std::move(texts.score), i == 0});
    }
}

// The cards of `notes` by subject; `pupil` is the key path of the pupil they belong to, if any.
void appendSubjects(QList<Row> &rows, const QStringList &pupil, QList<Json> notes)
{
    for (const NotesGrouping::SubjectNotes &subject : NotesGrouping::groupNotes(std::move(notes))) {
        const QStringList card = pupil + QStringList{subject.key};
        rows.append({keyOf("subject", card), Kind::Subject, subject.name, NotesGrouping::subjectSummary(subject),
                     QString(), false, false});
        for (qsizetype i = 0; i < subject.periods.size(); ++i) {
            const NotesGrouping::PeriodNotes &period = subject.periods.at(i);
            const QStringList path = card + QStringList{period.key};
            rows.append({keyOf("period", path), Kind::Period, period.label, QString::number(period.notes.size()),
                         QString(), i == 0, false});
            appendNotes(rows, path, period.notes);
        }
        // A subject has a period only for a note of it: its card always ends with a note.
        rows.last().last = true;
    }
}

} // namespace

QList<RowRole<Row>> Row::roles()
{
    return {{"kind", [](const Row &row) { return static_cast<int>(row.kind); }},
            {"title", &Row::title},
            {"detail", &Row::detail},
            {"score", &Row::score},
            {"first", &Row::first},
            {"last", &Row::last}};
}

QVariant NotesReport::notes() const
{
    QVariantList notes;
    notes.reserve(m_records.size());
    for (const Json &record : m_records)
        notes.append(qmlvalues::fromJson(record));
    return notes;
}

void NotesReport::setNotes(const QVariant &notes)
{
    setRecords(NotesGrouping::noteList(notes));
}

void NotesReport::setRecords(QList<Json> records)
{
    m_records = std::move(records);
    refresh();
    emit notesChanged();
}

void NotesReport::setGrouping(Grouping grouping)
{
    if (grouping == m_grouping)
        return;
    m_grouping = grouping;
    refresh();
    emit groupingChanged();
}

void NotesReport::componentComplete()
{
    m_building = false;
    refresh();
}

void NotesReport::refresh()
{
    if (m_building)
        return;
    QList<Row> rows;
    if (m_grouping == Grouping::ByStudent) {
        QList<NotesGrouping::StudentNotes> students = NotesGrouping::groupNotesByStudent(m_records);
        for (NotesGrouping::StudentNotes &student : students) {
            const QStringList pupil{student.key};
            rows.append({keyOf("pupil", pupil), Kind::Pupil, student.name, NotesGrouping::studentSummary(student.notes),
                         QString(), false, false});
            appendSubjects(rows, pupil, std::move(student.notes));
        }
    } else {
        appendSubjects(rows, {}, m_records);
    }
    m_rows.setRows(std::move(rows));
}
