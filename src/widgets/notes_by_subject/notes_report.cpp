#include "widgets/notes_by_subject/notes_report.h"

#include "widgets/notes_by_subject/notes_grouping.h"

#include <utility>

namespace {

using StudentRow = NotesReport::StudentRow;
using SubjectRow = NotesReport::SubjectRow;
using PeriodRow = NotesReport::PeriodRow;
using NoteRow = NotesReport::NoteRow;

// A nested list goes later than its row, as the card that shows it may still read it while it
// leaves.
template <typename Row> std::shared_ptr<TypedRowModel<Row>> newList()
{
    return {new TypedRowModel<Row>(), [](QObject *list) { list->deleteLater(); }};
}

// The nested list of the former row of that key, so that a kept card keeps its rows; a new one for
// a new key. Each former list goes to one row at most.
template <typename Row, typename Nested>
std::shared_ptr<TypedRowModel<Nested>> keptList(QList<Row> &previous, const QString &key,
                                                std::shared_ptr<TypedRowModel<Nested>> Row::*list)
{
    for (Row &old : previous) {
        if (old.*list && old.key() == key)
            return std::exchange(old.*list, nullptr);
    }
    return newList<Nested>();
}

void showNotes(TypedRowModel<NoteRow> &model, const QList<Json> &notes)
{
    QList<NoteRow> rows;
    rows.reserve(notes.size());
    for (const Json &note : notes) {
        NotesGrouping::NoteTexts texts = NotesGrouping::noteTexts(note);
        rows.append({std::move(texts.type), std::move(texts.date), std::move(texts.score)});
    }
    model.setRows(std::move(rows));
}

void showPeriods(TypedRowModel<PeriodRow> &model, const QList<NotesGrouping::PeriodNotes> &periods)
{
    QList<PeriodRow> previous = model.rows();
    QList<PeriodRow> rows;
    rows.reserve(periods.size());
    for (const NotesGrouping::PeriodNotes &period : periods) {
        PeriodRow row{period.key, period.label, static_cast<int>(period.notes.size()),
                      keptList(previous, period.key, &PeriodRow::notes)};
        showNotes(*row.notes, period.notes);
        rows.append(std::move(row));
    }
    model.setRows(std::move(rows));
}

void showSubjects(TypedRowModel<SubjectRow> &model, const QList<Json> &notes)
{
    QList<SubjectRow> previous = model.rows();
    QList<SubjectRow> rows;
    for (const NotesGrouping::SubjectNotes &subject : NotesGrouping::groupNotes(notes)) {
        SubjectRow row{subject.key, subject.name, NotesGrouping::subjectSummary(subject),
                       keptList(previous, subject.key, &SubjectRow::periods)};
        showPeriods(*row.periods, subject.periods);
        rows.append(std::move(row));
    }
    model.setRows(std::move(rows));
}

void showStudents(TypedRowModel<StudentRow> &model, const QList<Json> &notes)
{
    QList<StudentRow> previous = model.rows();
    QList<StudentRow> rows;
    for (const NotesGrouping::StudentNotes &student : NotesGrouping::groupNotesByStudent(notes)) {
        StudentRow row{student.key, student.name, NotesGrouping::studentSummary(student.notes),
                       keptList(previous, student.key, &StudentRow::subjects)};
        showSubjects(*row.subjects, student.notes);
        rows.append(std::move(row));
    }
    model.setRows(std::move(rows));
}

} // namespace

void NotesReport::setNotes(const QVariant &notes)
{
    m_notes = notes;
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
    const QList<Json> notes = NotesGrouping::noteList(m_notes);
    if (m_grouping == Grouping::ByStudent) {
        m_subjects.clear();
        showStudents(m_students, notes);
    } else {
        m_students.clear();
        showSubjects(m_subjects, notes);
    }
}
