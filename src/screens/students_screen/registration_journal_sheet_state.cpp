/*
 * Holds the state of the registration journal sheet. A load fetches the registrations and the open
 * conflicts and replaces both at once. The signals connected in the constructor then rebuild the
 * two row models from them. Resolving a conflict sends the decision, replays the offline changes
 * through the session, reloads and reports the outcome in a snack bar. The set of conflicts being
 * decided marks their cards busy and keeps a second decision on the same card from being sent.
 */
#include "screens/students_screen/registration_journal_sheet_state.h"

#include "controllers/session_controller.h"
#include "screens/students_screen/registration_journal_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/registration_conflict.h"
#include "services/sync_api.h"
#include "widgets/snack_bars/snack_bars.h"

#include <exception>
#include <functional>
#include <utility>

namespace {

RegistrationConflictStrategy strategyFor(RegistrationJournalSheetState::Decision decision)
{
    // Any decision other than MergeLocal keeps the server's version.
    return decision == RegistrationJournalSheetState::Decision::MergeLocal ? RegistrationConflictStrategy::mergeLocal
                                                                           : RegistrationConflictStrategy::keepServer;
}

void showSnackBar(const QObject *context, const QString &text)
{
    SnackBars::showFor(context, text, SnackBars::kDefaultDurationMs);
}

} // namespace

RegistrationJournalSheetState::RegistrationJournalSheetState(QObject *parent)
    : LoadableScreenState(parent, {.loadingAtStart = false, .errorClearsAtStart = true})
    , m_conflictRows(new TypedRowModel<ConflictRow>(this))
    , m_registrationRows(new TypedRowModel<RegistrationRow>(this))
{
    // setDeciding also emits conflictsChanged, so a card's busy flag is rebuilt along with the
    // conflict list.
    connect(this, &RegistrationJournalSheetState::conflictsChanged, this,
            &RegistrationJournalSheetState::updateConflictRows);
    connect(this, &RegistrationJournalSheetState::registrationsChanged, this,
            &RegistrationJournalSheetState::updateRegistrationRows);
}

void RegistrationJournalSheetState::sessionReplaced()
{
    // Before component completion no reload is started from here.
    if (completed())
        quillmar::startDetached(reload());
}

void RegistrationJournalSheetState::updateConflictRows()
{
    QList<ConflictRow> rows;
    rows.reserve(m_conflicts.size());
    for (const OfflineConflict &conflict : std::as_const(m_conflicts))
        rows.append({conflict.operationId, conflict.message, registrationjournal::serverLine(conflict),
                     registrationjournal::localLine(conflict), isDeciding(conflict.operationId)});
    m_conflictRows->setRows(std::move(rows));
}

QString RegistrationJournalSheetState::conflictHeading() const
{
    return registrationjournal::conflictHeading(m_conflicts.size());
}

void RegistrationJournalSheetState::updateRegistrationRows()
{
    QList<RegistrationRow> rows;
    rows.reserve(m_registrations.size());
    for (const Json &row : std::as_const(m_registrations)) {
        const registrationjournal::SyncStatus status = registrationjournal::syncStatus(row);
        rows.append({registrationjournal::registrationSummary(row), registrationjournal::rowSubtitle(row),
                     registrationjournal::statusIcon(status), registrationjournal::statusKey(status),
                     registrationjournal::statusLabel(status)});
    }
    m_registrationRows->setRows(std::move(rows));
}

QCoro::QmlTask RegistrationJournalSheetState::refresh()
{
    // The load is returned as a QML task so that QML can await the refresh.
    return load();
}

void RegistrationJournalSheetState::resolve(const QString &operationId, Decision decision)
{
    // An id that matches no conflict does nothing, and only the first match is decided.
    for (const OfflineConflict &conflict : std::as_const(m_conflicts)) {
        if (conflict.operationId == operationId) {
            quillmar::startDetached(decide(conflict, strategyFor(decision)));
            return;
        }
    }
}

QCoro::Task<LoadableScreenState::Apply> RegistrationJournalSheetState::fetch(QPointer<SessionController> session,
                                                                             const screens::LoadTracker::Load &)
{
    ApiClient &api = session->api();
    QCoro::Task<QList<Json>> rowsTask = api.sync().registrations();
    QCoro::Task<QList<OfflineConflict>> conflictsTask = api.sync().registrationConflicts();
    // Both are awaited even after one failed, so that neither outlives the load that started it.
    std::exception_ptr failure;
    QList<Json> rows;
    QList<OfflineConflict> conflicts;
    try {
        // Both requests were created above, before either is awaited.
        rows = co_await std::move(rowsTask);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        conflicts = co_await std::move(conflictsTask);
    } catch (...) {
        // The first failure is the one rethrown; a later one is dropped.
        if (!failure)
            failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    // Both lists are assigned before either signal fires, so each rebuild reads the new data.
    co_return [this, rows = std::move(rows), conflicts = std::move(conflicts)]() mutable {
        m_registrations = std::move(rows);
        m_conflicts = std::move(conflicts);
        emit registrationsChanged();
        emit conflictsChanged();
    };
}

QCoro::Task<> RegistrationJournalSheetState::decide(OfflineConflict conflict, RegistrationConflictStrategy strategy)
{
    // Taken before the first suspension, because the sheet may be destroyed while the calls are
    // awaited.
    const QPointer<RegistrationJournalSheetState> self(this);
    const QPointer<SessionController> session = this->session();
    const QString operationId = conflict.operationId;
    // Two decisions on one conflict would each reach the server; the second might undo the first.
    if (!session || isDeciding(operationId))
        co_return;
    setDeciding(operationId, true);
    ApiClient &api = session->api();
    // The conflict is moved into the call, which is why its id was copied above.
    QCoro::Task<> resolving = api.sync().resolveRegistrationConflict(std::move(conflict), strategy);
    try {
        co_await std::move(resolving);
    } catch (const ApiException &error) {
        if (self) {
            self->setDeciding(operationId, false);
            // Only an ApiException is shown to the user; the card becomes decidable again.
            showSnackBar(this, error.message());
        }
        co_return;
    } catch (...) {
        // Whatever stopped it, the decision was not taken: the card can be decided again.
        if (self)
            self->setDeciding(operationId, false);
        throw;
    }

    // The server has the decision: the replay still runs when the sheet closed meanwhile, and a
    // failed replay must not leave the settled conflict on screen as if it were still open.
    std::optional<QString> syncFailure;
    // The guarded session may be gone after the await; then there is no replay and no sync failure
    // to report.
    if (session) {
        try {
            co_await session->syncOfflineChanges();
        } catch (const ApiException &error) {
            // A failed replay does not stop the reload; its message is kept for the snack bar.
            syncFailure = error.message();
        } catch (...) {
            if (self)
                self->setDeciding(operationId, false);
            throw;
        }
    }
    if (!self)
        co_return;
    // Unmarked before the reload, so the rebuilt rows show the card as no longer busy.
    setDeciding(operationId, false);
    QCoro::Task<> reloading = reload();
    co_await std::move(reloading);
    if (!self)
        co_return;
    // The settled conflict stays on screen when the newest load failed: say why instead of a
    // success.
    const std::optional<QString> loadFailure = hasError() ? std::optional<QString>(error()) : std::nullopt;
    // The message chosen comes first from a sync failure, then from an error left by the reload,
    // then from the success text for the strategy.
    showSnackBar(this, syncFailure.value_or(loadFailure.value_or(registrationjournal::successMessage(strategy))));
}

void RegistrationJournalSheetState::setDeciding(const QString &operationId, bool deciding)
{
    // Inserting an id that is already there, or removing one that is absent, emits nothing.
    const bool changed = deciding ? !m_deciding.contains(operationId) : m_deciding.remove(operationId);
    if (deciding)
        m_deciding.insert(operationId);
    if (changed)
        emit conflictsChanged();
}
