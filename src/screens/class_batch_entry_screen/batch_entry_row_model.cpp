/*
 * Holds one row per pupil, built from the class's `StudentSummary` list, and shows each row to the
 * view through the roles. The setters change one row, or every row, in place and signal only the
 * roles they touched, so the typed grades and states stay in `m_rows`. `entries()` copies these
 * entries out for the save. The state index is not stored: it is worked out from the state's
 * position in `batchentry::attendanceStates()`.
 */
#include "screens/class_batch_entry_screen/batch_entry_row_model.h"

#include "models/student_summary.h"

namespace {

// Position of the state in `attendanceStates()`, which is the order the choice offers: "present"
// gives 0, "retard" gives 2, and any value not in the list gives -1.
int stateIndexOf(const QString &state)
{
    const QList<batchentry::AttendanceState> &states = batchentry::attendanceStates();
    for (qsizetype i = 0; i < states.size(); ++i) {
        if (states[i].value == state)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace

BatchEntryRowModel::BatchEntryRowModel(QObject *parent) : QAbstractListModel(parent) {}

int BatchEntryRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant BatchEntryRowModel::data(const QModelIndex &index, int role) const
{
    // An index outside the rows gets an empty QVariant rather than touching `m_rows`.
    if (!index.isValid() || !valid(index.row()))
        return {};
    const Row &row = m_rows[index.row()];
    switch (role) {
    case StudentIdRole:
        return row.entry.studentId;
    case NameRole:
        return row.name;
    case MatriculeRole:
        return row.matricule;
    case ScoreRole:
        return row.entry.score;
    case StateRole:
        return row.entry.state;
    case StateIndexRole:
        // Derived on every read, so it follows whatever state a row was given, including one set
        // through `setAllStates`.
        return stateIndexOf(row.entry.state);
    default:
        return {};
    }
}

QHash<int, QByteArray> BatchEntryRowModel::roleNames() const
{
    return {{StudentIdRole, "studentId"}, {NameRole, "name"},   {MatriculeRole, "matricule"},
            {ScoreRole, "score"},         {StateRole, "state"}, {StateIndexRole, "stateIndex"}};
}

void BatchEntryRowModel::reset(const QList<StudentSummary> &students)
{
    beginResetModel();
    m_rows.clear();
    for (const StudentSummary &student : students)
        m_rows.append(
            {{student.id, QString(), batchentry::kPresent}, batchentry::studentName(student), student.matricule});
    endResetModel();
    // Emitted after `endResetModel`, so a view reading `count` sees the new rows.
    emit countChanged();
}

void BatchEntryRowModel::clear()
{
    reset({});
}

void BatchEntryRowModel::setScore(int row, const QString &text)
{
    // Typing the same text again emits nothing.
    if (!valid(row) || m_rows[row].entry.score == text)
        return;
    m_rows[row].entry.score = text;
    const QModelIndex at = index(row);
    emit dataChanged(at, at, {ScoreRole});
}

void BatchEntryRowModel::setStateIndex(int row, int index)
{
    const QList<batchentry::AttendanceState> &states = batchentry::attendanceStates();
    // A choice outside the states, or the state the row already has, is ignored.
    if (!valid(row) || index < 0 || index >= states.size() || m_rows[row].entry.state == states[index].value)
        return;
    m_rows[row].entry.state = states[index].value;
    const QModelIndex at = this->index(row);
    // Both roles change, because the index is derived from the state.
    emit dataChanged(at, at, {StateRole, StateIndexRole});
}

void BatchEntryRowModel::setAllStates(const QString &state)
{
    for (Row &row : m_rows)
        row.entry.state = state;
    // With no rows, `index(0)` and `index(count() - 1)` would not name a real range, so nothing is
    // signalled.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(count() - 1), {StateRole, StateIndexRole});
}

QList<batchentry::EntryRow> BatchEntryRowModel::entries() const
{
    QList<batchentry::EntryRow> result;
    result.reserve(m_rows.size());
    for (const Row &row : m_rows)
        result.append(row.entry);
    return result;
}
