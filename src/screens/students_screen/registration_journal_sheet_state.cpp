#include "screens/students_screen/registration_journal_sheet_state.h"
#include "screens/common/load_tracker.h"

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
    return decision == RegistrationJournalSheetState::Decision::MergeLocal ? RegistrationConflictStrategy::mergeLocal
                                                                           : RegistrationConflictStrategy::keepServer;
}

void showSnackBar(const QString &text)
{
    SnackBars::instance()->show(text, SnackBars::kDefaultDurationMs);
}

} // namespace

RegistrationJournalSheetState::RegistrationJournalSheetState(QObject *parent)
    : QObject(parent), m_loads(new screens::LoadTracker(this))
{
    connect(m_loads, &screens::LoadTracker::runningChanged, this, &RegistrationJournalSheetState::loadingChanged);
}

bool RegistrationJournalSheetState::loading() const
{
    return m_loads->running();
}

void RegistrationJournalSheetState::setSession(SessionController *session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
    if (m_completed)
        quillmar::startDetached(load());
}

void RegistrationJournalSheetState::componentComplete()
{
    m_completed = true;
    quillmar::startDetached(load());
}

QVariantList RegistrationJournalSheetState::conflictValues() const
{
    QVariantList values;
    values.reserve(m_conflicts.size());
    for (const OfflineConflict &conflict : m_conflicts) {
        values.append(QVariantMap{{QStringLiteral("operationId"), conflict.operationId},
                                  {QStringLiteral("message"), conflict.message},
                                  {QStringLiteral("serverLine"), registrationjournal::serverLine(conflict)},
                                  {QStringLiteral("localLine"), registrationjournal::localLine(conflict)},
                                  {QStringLiteral("deciding"), isDeciding(conflict.operationId)}});
    }
    return values;
}

QString RegistrationJournalSheetState::conflictHeading() const
{
    return registrationjournal::conflictHeading(m_conflicts.size());
}

QVariantList RegistrationJournalSheetState::registrationValues() const
{
    QVariantList values;
    values.reserve(m_registrations.size());
    for (const Json &row : m_registrations) {
        const registrationjournal::SyncStatus status = registrationjournal::syncStatus(row);
        values.append(QVariantMap{{QStringLiteral("title"), registrationjournal::registrationSummary(row)},
                                  {QStringLiteral("subtitle"), registrationjournal::rowSubtitle(row)},
                                  {QStringLiteral("icon"), registrationjournal::statusIcon(status)},
                                  {QStringLiteral("status"), registrationjournal::statusKey(status)},
                                  {QStringLiteral("statusLabel"), registrationjournal::statusLabel(status)}});
    }
    return values;
}

QCoro::QmlTask RegistrationJournalSheetState::refresh()
{
    return load();
}

void RegistrationJournalSheetState::resolve(const QString &operationId, Decision decision)
{
    for (const OfflineConflict &conflict : std::as_const(m_conflicts)) {
        if (conflict.operationId == operationId) {
            quillmar::startDetached(decide(conflict, strategyFor(decision)));
            return;
        }
    }
}

QCoro::Task<> RegistrationJournalSheetState::load()
{
    QCoro::Task<std::optional<QString>> loading = loadLists();
    co_await std::move(loading);
}

QCoro::Task<std::optional<QString>> RegistrationJournalSheetState::loadLists()
{
    const QPointer<SessionController> session = m_session;
    if (!session)
        co_return std::nullopt;
    const auto attempt = m_loads->start();
    setError(std::nullopt);

    ApiClient &api = session->api();
    QCoro::Task<QList<Json>> rowsTask = api.sync().registrations();
    QCoro::Task<QList<OfflineConflict>> conflictsTask = api.sync().registrationConflicts();
    // Both are awaited even after one failed, so that neither outlives the load that started it.
    std::exception_ptr failure;
    QList<Json> rows;
    QList<OfflineConflict> conflicts;
    try {
        rows = co_await std::move(rowsTask);
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        conflicts = co_await std::move(conflictsTask);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
    }
    std::optional<QString> message;
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const ApiException &error) {
            message = error.message();
        } catch (...) {
            // An overtaken load's answer, whatever it is, is dropped with the load.
            if (attempt.current())
                throw;
        }
    }
    if (!attempt.current())
        co_return message;
    if (message) {
        setError(message);
        co_return message;
    }
    m_registrations = std::move(rows);
    m_conflicts = std::move(conflicts);
    emit registrationsChanged();
    emit conflictsChanged();
    co_return std::nullopt;
}

QCoro::Task<> RegistrationJournalSheetState::decide(OfflineConflict conflict, RegistrationConflictStrategy strategy)
{
    const QPointer<RegistrationJournalSheetState> self(this);
    const QPointer<SessionController> session = m_session;
    const QString operationId = conflict.operationId;
    // Two decisions on one conflict would each reach the server; the second might undo the first.
    if (!session || isDeciding(operationId))
        co_return;
    setDeciding(operationId, true);
    ApiClient &api = session->api();
    QCoro::Task<> resolving = api.sync().resolveRegistrationConflict(std::move(conflict), strategy);
    try {
        co_await std::move(resolving);
    } catch (const ApiException &error) {
        if (self) {
            self->setDeciding(operationId, false);
            showSnackBar(error.message());
        }
        co_return;
    }

    // The server has the decision: the replay still runs when the sheet closed meanwhile, and a
    // failed replay must not leave the settled conflict on screen as if it were still open.
    std::optional<QString> syncFailure;
    if (session) {
        try {
            co_await session->syncOfflineChanges();
        } catch (const ApiException &error) {
            syncFailure = error.message();
        }
    }
    if (!self)
        co_return;
    setDeciding(operationId, false);
    QCoro::Task<std::optional<QString>> reloading = loadLists();
    const std::optional<QString> loadFailure = co_await std::move(reloading);
    if (!self)
        co_return;
    // The settled conflict stays on screen when the reload failed: say why instead of a success.
    showSnackBar(syncFailure.value_or(loadFailure.value_or(registrationjournal::successMessage(strategy))));
}

void RegistrationJournalSheetState::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    m_error = std::move(error);
    emit errorChanged();
}

void RegistrationJournalSheetState::setDeciding(const QString &operationId, bool deciding)
{
    const bool changed = deciding ? !m_deciding.contains(operationId) : m_deciding.remove(operationId);
    if (deciding)
        m_deciding.insert(operationId);
    if (changed)
        emit conflictsChanged();
}
