/*
 * Adapts the session to the home tab: each getter reads the session's dashboard, user and sync
 * state when asked, so one viewChanged notification refreshes them all. The two row models are the
 * exception; updateRows rebuilds them on each viewChanged, and the constructor connects it before
 * anything can emit. setSession hands the session link to relinkSession with viewChanged as the
 * target, and also listens to syncStateChanged, because the sync indicators move between dashboard
 * notifications. Without a session every getter falls back to an empty or online-and-idle value,
 * and refresh and synchronize start nothing.
 */
#include "screens/dashboard/dashboard_home_state.h"

#include "controllers/session_controller.h"
#include "screens/common/session_link.h"
#include "screens/dashboard/dashboard_home.h"
#include "services/detached_task.h"
#include "services/offline_store.h"

namespace {

// An already finished task, so refresh can give QML something to await even without a session.
QCoro::Task<> nothingToRefresh()
{
    co_return;
}

} // namespace

DashboardHomeState::DashboardHomeState(QObject *parent)
    : QObject(parent)
    , m_metrics(new TypedRowModel<MetricRow>(this))
    , m_quickActions(new TypedRowModel<QuickActionRow>(this))
{
    // Connected first, so that the lists are up to date when the view reads what else changed.
    connect(this, &DashboardHomeState::viewChanged, this, &DashboardHomeState::updateRows);
    // Fills both models once now, since nothing emits viewChanged until a session is set; the
    // metrics stay empty and the quick actions are those for an empty role list.
    updateRows();
}

void DashboardHomeState::setSession(SessionController *session)
{
    // On a false result nothing below runs, so the sync connection and the signals change only
    // when relinking reports a new session.
    if (!screens::relinkSession(m_session, m_sessionConnection, session, this, &DashboardHomeState::viewChanged))
        return;
    // The old session's sync connection goes before one is made to the new session; a null session
    // leaves an empty connection for the next disconnect.
    QObject::disconnect(m_syncConnection);
    m_syncConnection =
        session ? connect(session, &SessionController::syncStateChanged, this, &DashboardHomeState::viewChanged)
                : QMetaObject::Connection();
    emit sessionChanged();
    // Re-reads everything for the new session, the rows included through updateRows.
    emit viewChanged();
}

bool DashboardHomeState::hasDashboard() const
{
    return m_session && m_session->dashboard();
}

QString DashboardHomeState::establishmentLine() const
{
    return DashboardHome::establishmentLine(m_session ? m_session->dashboard() : std::nullopt);
}

int DashboardHomeState::unreadNotifications() const
{
    // The count is narrowed to int; zero while no dashboard has been loaded.
    return hasDashboard() ? static_cast<int>(m_session->dashboard()->unreadNotifications) : 0;
}

void DashboardHomeState::updateRows()
{
    QList<MetricRow> metrics;
    if (hasDashboard()) {
        // metricCards keeps at most kShownMetrics figures, so the model holds up to three rows.
        for (const DashboardHome::MetricCard &card : DashboardHome::metricCards(*m_session->dashboard()))
            metrics.append({card.key, card.label, card.value, card.icon});
    }
    m_metrics->setRows(std::move(metrics));

    QList<QuickActionRow> actions;
    // A missing user gives an empty role list, which quickActions answers with the staff's
    // actions.
    const QStringList roles = m_session && m_session->user() ? m_session->user()->roles : QStringList();
    for (const DashboardHome::QuickAction &action : DashboardHome::quickActions(roles))
        actions.append({action.label, action.icon, action.tab, action.moduleKey});
    m_quickActions->setRows(std::move(actions));
}

QVariantMap DashboardHomeState::statusCard() const
{
    const DashboardHome::StatusCard card =
        m_session ? DashboardHome::statusCard(m_session->offline(), m_session->pendingOperations())
                  : DashboardHome::statusCard(false, 0);
    return {{QStringLiteral("text"), card.text},
            {QStringLiteral("icon"), card.icon},
            {QStringLiteral("offline"), card.offline}};
}

bool DashboardHomeState::showSyncBanner() const
{
    // Any one of four conditions shows the banner; for example online with 0 pending but 2
    // conflicts still shows it.
    return m_session && (m_session->offline() || m_session->pendingOperations() > 0 || m_session->conflictCount() > 0 ||
                         !m_session->syncProgressText().isEmpty());
}

QString DashboardHomeState::syncBannerText() const
{
    if (!m_session)
        return QString();
    // Conflicts wait for the user whatever the last replay or refresh said, and never resolve
    // themselves: they are named until the journal has them decided.
    if (m_session->conflictCount() > 0)
        return SessionController::syncMessageFor(OfflineSyncResult{0, 0, m_session->conflictCount()})
            .value_or(QString());
    return DashboardHome::syncBannerText(m_session->offline(), m_session->pendingOperations(),
                                         m_session->syncMessage());
}

QString DashboardHomeState::greeting(bool wide) const
{
    const QString name = m_session && m_session->user() ? m_session->user()->displayName() : QString();
    return DashboardHome::greeting(wide, name);
}

int DashboardHomeState::gridColumns(bool wide, double gridWidth) const
{
    return DashboardHome::gridColumns(wide, gridWidth);
}

QCoro::QmlTask DashboardHomeState::refresh()
{
    // QML awaits the returned task either way; without a session it completes at once.
    if (!m_session)
        return QCoro::QmlTask(nothingToRefresh());
    return QCoro::QmlTask(m_session->refreshDashboard());
}

void DashboardHomeState::synchronize()
{
    // Started without being awaited, so the banner's button returns before the replay ends.
    if (m_session)
        quillmar::startDetached(m_session->synchronizeNow());
}
