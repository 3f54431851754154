/*
 * Backs the batch entry page as a `LoadableScreenState`. `fetch` reads the reference data on the
 * first load only, picks a single teaching by itself, and then reads the chosen class's pupils
 * page by page into the row model. Choosing a teaching clears the rows and reloads. Choosing an
 * evaluation type, a period or a day only changes the indices or the date that `saveFlow` reads.
 * `saveFlow` copies the current entries into a `BatchDraft`, lets `buildBatch` decide, and posts
 * with `m_saving` set so that no second save or teaching change can start.
 */
#include "screens/class_batch_entry_screen/class_batch_entry_screen_state.h"
#include "screens/common/scope_end.h"

#include "controllers/session_controller.h"
#include "models/student_page.h"
#include "screens/class_batch_entry_screen/batch_entry_row_model.h"
#include "screens/common/assign_changed.h"
#include "screens/common/day_time_picking.h"
#include "screens/common/screen_components.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/pupils_api.h"
#include "widgets/dialogs/date_picker_model.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QDateTime>

#include <functional>

namespace {

// -1 stands for "nothing to choose" when the list is empty; otherwise the page starts on the first
// option.
int firstIndex(const QList<batchentry::ReferenceOption> &options)
{
    return options.isEmpty() ? -1 : 0;
}

std::optional<qint64> idAt(const QList<batchentry::ReferenceOption> &options, int index)
{
    // Any index outside the list, -1 included, gives none, as does an option that has no id.
    return index >= 0 && index < options.size() ? options[index].id : std::nullopt;
}

} // namespace

ClassBatchEntryScreenState::ClassBatchEntryScreenState(QObject *parent)
    : LoadableScreenState(parent, {.loadingAtStart = true, .errorClearsAtStart = false})
    , m_rows(new BatchEntryRowModel(this))
{
    // Changes of the load state are signalled through `changed`, like the state's other
    // properties.
    notifyLoadStateThrough(&ClassBatchEntryScreenState::changed);
}

ClassBatchEntryScreenState::~ClassBatchEntryScreenState() = default;

void ClassBatchEntryScreenState::setModuleKey(const QString &key)
{
    if (screens::assignChanged(m_moduleKey, key))
        emit moduleKeyChanged();
}

QStringList ClassBatchEntryScreenState::teachingLabels() const
{
    QStringList labels;
    for (const Json &teaching : m_reference.teachings)
        labels.append(batchentry::pairLabel(teaching));
    return labels;
}

QStringList ClassBatchEntryScreenState::attendanceLabels() const
{
    QStringList labels;
    for (const batchentry::AttendanceState &state : batchentry::attendanceStates())
        labels.append(state.label);
    return labels;
}

QStringList ClassBatchEntryScreenState::labelsOf(const QList<batchentry::ReferenceOption> &options)
{
    QStringList labels;
    for (const batchentry::ReferenceOption &option : options)
        labels.append(option.label);
    return labels;
}

std::optional<qint64> ClassBatchEntryScreenState::evaluationTypeId() const
{
    return idAt(m_reference.evaluationTypes, m_evaluationTypeIndex);
}

std::optional<qint64> ClassBatchEntryScreenState::academicPeriodId() const
{
    return idAt(m_reference.academicPeriods, m_academicPeriodIndex);
}

void ClassBatchEntryScreenState::setSelectedDate(const QDate &date)
{
    // An invalid date is ignored, and only a different day emits.
    if (date.isValid() && screens::assignChanged(m_selectedDate, date))
        emit changed();
}

QCoro::Task<LoadableScreenState::Apply> ClassBatchEntryScreenState::fetch(QPointer<SessionController> session,
                                                                          const screens::LoadTracker::Load &load)
{
    // The reference data is read once. Later loads, after a teaching is chosen, go straight to the
    // pupils.
    if (!m_hasReference) {
        QCoro::Task<Json> request = session->api().pupils().referenceData();
        const Json data = co_await std::move(request);
        // A newer load has started meanwhile, so this data is dropped unread.
        if (!load.current())
            co_return Apply();
        m_reference = batchentry::readReference(data);
        m_hasReference = true;
        // Reset to the first option, or to -1 for an empty list, each time the reference data is
        // read.
        m_evaluationTypeIndex = firstIndex(m_reference.evaluationTypes);
        m_academicPeriodIndex = firstIndex(m_reference.academicPeriods);
        emit changed();
        // Only a teacher with a single teaching is spared the choice; two or more wait for the user.
        if (m_reference.teachings.size() != 1 || !selectTeaching(0))
            co_return Apply();
    }
    // While no teaching is chosen the load ends here and the rows are left as they are.
    const std::optional<qint64> classId = m_teaching ? batchentry::classIdOf(*m_teaching) : std::nullopt;
    if (!classId || !session)
        co_return Apply();
    QList<StudentSummary> students;
    PupilsApi::StudentsQuery query;
    query.classId = *classId;
    query.itemsPerPage = batchentry::kStudentsPerPage;
    for (;;) {
        QCoro::Task<StudentPage> request = session->api().pupils().students(query);
        const StudentPage page = co_await std::move(request);
        // An earlier choice's pages must not replace the pupils of a later one.
        if (!load.current() || !session)
            co_return Apply();
        students.append(page.items);
        // The page counter advances after each page, and the reading stops once it is past the
        // server's `totalPages`.
        ++query.page;
        // An empty page ends the reading too: a page count that overstates the pupils must
        // not keep the page asking forever.
        if (query.page > page.totalPages || page.items.isEmpty())
            break;
    }
    // The rows are replaced only when the returned Apply runs, not here.
    co_return [this, students = std::move(students)] { m_rows->reset(students); };
}

void ClassBatchEntryScreenState::loadFailed(const ApiException &failure)
{
    showSnackBar(failure.message());
}

void ClassBatchEntryScreenState::chooseTeaching(int index)
{
    // Ignored during a save: choosing would clear the rows while they are being posted.
    if (!m_saving)
        quillmar::startDetached(chooseTeachingFlow(index));
}

QCoro::Task<> ClassBatchEntryScreenState::chooseTeachingFlow(int index)
{
    // An index out of range, or a teaching without a class, changes nothing and loads nothing.
    if (!session() || !selectTeaching(index))
        co_return;
    QCoro::Task<> loading = reload();
    co_await std::move(loading);
}

bool ClassBatchEntryScreenState::selectTeaching(int index)
{
    if (index < 0 || index >= m_reference.teachings.size())
        return false;
    const Json teaching = m_reference.teachings[index];
    // Without a class id the pupils could not be read, so such a teaching cannot be chosen.
    if (!batchentry::classIdOf(teaching))
        return false;
    m_teaching = teaching;
    m_teachingIndex = index;
    // The previous class's entries are dropped at once, so that they cannot be saved against the
    // new teaching.
    m_rows->clear();
    emit changed();
    return true;
}

void ClassBatchEntryScreenState::selectEvaluationType(int index)
{
    // An index out of range is ignored, and choosing the current option again emits nothing.
    if (index >= 0 && index < m_reference.evaluationTypes.size() &&
        screens::assignChanged(m_evaluationTypeIndex, index))
        emit changed();
}

void ClassBatchEntryScreenState::selectAcademicPeriod(int index)
{
    if (index >= 0 && index < m_reference.academicPeriods.size() &&
        screens::assignChanged(m_academicPeriodIndex, index))
        emit changed();
}

void ClassBatchEntryScreenState::markAllPresent()
{
    // Overwrites every state typed so far, and the row model signals the change itself.
    m_rows->setAllStates(batchentry::kPresent);
}

void ClassBatchEntryScreenState::markAllAbsent()
{
    m_rows->setAllStates(batchentry::kAbsent);
}

void ClassBatchEntryScreenState::pickDate()
{
    quillmar::startDetached(pickDateFlow());
}

QCoro::Task<> ClassBatchEntryScreenState::pickDateFlow()
{
    // The state may be destroyed while the picker is open; `self` tells the flow that it was.
    const QPointer<ClassBatchEntryScreenState> self(this);
    // Local midnight: a bare date would reach the view as midnight UTC, the day before in the west.
    QCoro::Task<std::optional<QDate>> picker = screens::pickDate(this, m_selectedDate, kFirstDate, kLastDate);
    const std::optional<QDate> picked = co_await std::move(picker);
    // A cancelled picker gives no date and leaves the day as it was.
    if (!self || !picked)
        co_return;
    setSelectedDate(*picked);
}

void ClassBatchEntryScreenState::save()
{
    if (canSave())
        quillmar::startDetached(saveFlow());
}

QCoro::Task<> ClassBatchEntryScreenState::saveFlow()
{
    const QPointer<ClassBatchEntryScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    // Checked again here, since the flow can be awaited without going through `save()`.
    if (!session || !m_teaching || m_saving)
        co_return;
    batchentry::BatchDraft draft;
    draft.mode = mode();
    draft.teaching = *m_teaching;
    draft.date = m_selectedDate;
    draft.evaluationTypeId = evaluationTypeId();
    draft.academicPeriodId = academicPeriodId();
    draft.rows = m_rows->entries();
    // The draft holds a copy of the entries, so edits made during the post do not change what is
    // sent.
    batchentry::BatchOutcome outcome = batchentry::buildBatch(draft);
    // A refused batch only shows its message: nothing is posted and `saving` is never set.
    if (!outcome.ready()) {
        showSnackBar(outcome.message);
        co_return;
    }
    setSaving(true);
    // Clears `saving` on every way out of the flow, whether return or exception, unless the state
    // is already gone.
    const screens::ScopeEnd scope([self] {
        if (self)
            self->setSaving(false);
    });
    try {
        // Named first: temporaries inside a co_await expression are destroyed twice by GCC 12.
        QCoro::Task<MutationOutcome> request =
            session->api().pupils().createModuleRecord(outcome.path, std::move(outcome.body));
        const MutationOutcome sent = co_await std::move(request);
        if (!self)
            co_return;
        emit saved(sent.queued);
    } catch (const ApiException &failure) {
        // The entries stay as typed, so that the same batch can be sent again.
        if (self)
            showSnackBar(failure.message());
    }
}

void ClassBatchEntryScreenState::setSaving(bool saving)
{
    // Emits only on a real change. `canSave` and the choices depend on this flag.
    if (screens::assignChanged(m_saving, saving))
        emit changed();
}

void ClassBatchEntryScreenState::showSnackBar(const QString &text) const
{
    SnackBars::showFor(this, text, batchentry::kSnackBarMs);
}
