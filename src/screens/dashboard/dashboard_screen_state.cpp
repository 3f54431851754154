#include "screens/dashboard/dashboard_screen_state.h"

#include "screens/common/screen_components.h"
#include "screens/common/session_link.h"

#include "app/open_external_url.h"
#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "screens/dashboard/account_menu.h"
#include "screens/dashboard/dashboard_routes.h"
#include "screens/dashboard/dashboard_tabs.h"
#include "screens/dashboard/sync_indicators.h"
#include "services/account_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/offline_store.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

namespace {

QVariantMap lookValue(const SyncIndicators::Look &look)
{
    return {{QStringLiteral("icon"), look.icon},
            {QStringLiteral("text"), look.text},
            {QStringLiteral("enabled"), look.enabled},
            {QStringLiteral("highlighted"), look.highlighted}};
}

QString kindName(AccountMenuEntry::Kind kind)
{
    switch (kind) {
    case AccountMenuEntry::Kind::Header:
        return QStringLiteral("header");
    case AccountMenuEntry::Kind::Establishment:
        return QStringLiteral("establishment");
    case AccountMenuEntry::Kind::Divider:
        return QStringLiteral("divider");
    case AccountMenuEntry::Kind::Action:
        break;
    }
    return QStringLiteral("action");
}

} // namespace

DashboardScreenState::DashboardScreenState(QObject *parent)
    : QObject(parent)
    , m_bottomTabs(new TypedRowModel<TabRow>(this))
    , m_sidebarItems(new TypedRowModel<TabRow>(this))
    , m_accountMenu(new TypedRowModel<AccountEntryRow>(this))
{
    // Connected first, so that the lists are up to date when the view reads what else changed.
    connect(this, &DashboardScreenState::viewChanged, this, &DashboardScreenState::updateRows);
    updateRows();
}

void DashboardScreenState::setSession(SessionController *session)
{
    if (!screens::relinkSession(m_session, m_sessionConnection, session, this, &DashboardScreenState::onSessionChanged))
        return;
    m_establishmentId = currentEstablishmentId();
    QObject::disconnect(m_syncConnection);
    m_syncConnection =
        session ? connect(session, &SessionController::syncStateChanged, this, &DashboardScreenState::viewChanged)
                : QMetaObject::Connection();
    emit sessionChanged();
    emit viewChanged();
}

void DashboardScreenState::onSessionChanged()
{
    const std::optional<qint64> establishment = currentEstablishmentId();
    // A signed-in user whose establishment changed: every page still holds the other school's
    // records (and would act on their ids under the new school).
    const bool switched = establishment && m_establishmentId && *establishment != *m_establishmentId;
    if (establishment)
        m_establishmentId = establishment;
    // The routes first, so that the renewed pages are built from the new user's routes.
    emit viewChanged();
    if (switched)
        renewPages();
}

std::optional<qint64> DashboardScreenState::currentEstablishmentId() const
{
    if (m_session && m_session->user() && m_session->user()->establishment)
        return m_session->user()->establishment->id;
    return std::nullopt;
}

void DashboardScreenState::renewPages()
{
    ++m_pageGeneration;
    emit pageGenerationChanged();
}

void DashboardScreenState::setTab(int tab)
{
    if (tab < 0 || tab >= DashboardTabs::kCount || tab == m_tab)
        return;
    m_tab = tab;
    emit tabChanged();
    emit viewChanged();
}

DashboardRoles DashboardScreenState::roles() const
{
    return m_session && m_session->user() ? DashboardRoles::from(m_session->user()->roles) : DashboardRoles();
}

QString DashboardScreenState::title() const
{
    return DashboardTabs::title(m_tab, roles(), DashboardTabs::Surface::AppBar);
}

QStringList DashboardScreenState::bottomLabels() const
{
    QStringList labels;
    const DashboardRoles flags = roles();
    for (int tab = 0; tab < DashboardTabs::kCount; ++tab)
        labels.append(DashboardTabs::title(tab, flags, DashboardTabs::Surface::BottomBar));
    return labels;
}

QStringList DashboardScreenState::tabIcons() const
{
    QStringList icons;
    const DashboardRoles flags = roles();
    for (int tab = 0; tab < DashboardTabs::kCount; ++tab)
        icons.append(DashboardTabs::icon(tab, flags));
    return icons;
}

void DashboardScreenState::updateRows()
{
    const DashboardRoles flags = roles();
    QList<TabRow> bottom;
    QList<TabRow> sidebar;
    for (int tab = 0; tab < DashboardTabs::kCount; ++tab) {
        const QString icon = DashboardTabs::icon(tab, flags);
        bottom.append({DashboardTabs::title(tab, flags, DashboardTabs::Surface::BottomBar), icon});
        sidebar.append({DashboardTabs::title(tab, flags, DashboardTabs::Surface::Sidebar), icon});
    }
    m_bottomTabs->setRows(std::move(bottom));
    m_sidebarItems->setRows(std::move(sidebar));

    QList<AccountEntryRow> entries;
    if (m_session && m_session->user()) {
        for (const AccountMenuEntry &entry : AccountMenu::entries(*m_session->user()))
            entries.append({kindName(entry.kind), entry.text, entry.icon, entry.value});
    }
    m_accountMenu->setRows(std::move(entries));
}

QVariantMap DashboardScreenState::syncButton() const
{
    if (!m_session)
        return lookValue(SyncIndicators::appBarButton(false, 0, true));
    SyncIndicators::Look look =
        SyncIndicators::appBarButton(m_session->offline(), m_session->pendingOperations(), m_session->busy());
    // A long replay says how far it has got wherever it was started from.
    if (const QString progress = m_session->syncProgressText(); !progress.isEmpty())
        look.text = progress;
    return lookValue(look);
}

QVariantMap DashboardScreenState::sidebarSync() const
{
    if (!m_session)
        return lookValue(SyncIndicators::sidebarAction(false, 0, true));
    SyncIndicators::Look look =
        SyncIndicators::sidebarAction(m_session->offline(), m_session->pendingOperations(), m_session->syncing());
    if (const QString progress = m_session->syncProgressText(); !progress.isEmpty())
        look.text = progress;
    return lookValue(look);
}

QString DashboardScreenState::establishmentName() const
{
    if (m_session && m_session->user() && m_session->user()->establishment)
        return m_session->user()->establishment->name;
    return QStringLiteral("Quillmar");
}

QVariantList DashboardScreenState::tabPages() const
{
    QVariantList pages;
    const DashboardRoles flags = roles();
    for (int tab = 0; tab < DashboardTabs::kCount; ++tab) {
        const ScreenRoute route = DashboardRoutes::forTab(tab, flags);
        pages.append(routeValue(route.typeName, route.properties));
    }
    return pages;
}

QVariantMap DashboardScreenState::moduleRoute(const QString &key)
{
    const ScreenRoute route = DashboardRoutes::forModule(key);
    return routeValue(route.typeName, route.properties);
}

QVariantMap DashboardScreenState::routeValue(const QString &typeName, const QVariantMap &properties) const
{
    return {{QStringLiteral("typeName"), typeName},
            {QStringLiteral("properties"), properties},
            {QStringLiteral("component"), QVariant::fromValue(static_cast<QObject *>(componentFor(typeName)))}};
}

QQmlComponent *DashboardScreenState::componentFor(const QString &typeName) const
{
    return screens::componentFor(qmlEngine(this), typeName);
}

void DashboardScreenState::refresh()
{
    if (m_session)
        quillmar::startDetached(m_session->refreshDashboard());
}

void DashboardScreenState::synchronize()
{
    if (m_session)
        quillmar::startDetached(m_session->synchronizeNow());
}

void DashboardScreenState::logout()
{
    if (m_session)
        quillmar::startDetached(doLogout());
}

QString DashboardScreenState::signOutWarning(int unsent)
{
    if (unsent == 1)
        return QStringLiteral("1 modification n’a pas encore été envoyée au serveur. Si vous vous déconnectez "
                              "maintenant, elle sera supprimée de cet ordinateur.");
    return QStringLiteral("%1 modifications n’ont pas encore été envoyées au serveur. Si vous vous "
                          "déconnectez maintenant, elles seront supprimées de cet ordinateur.")
        .arg(unsent);
}

QCoro::Task<> DashboardScreenState::doLogout()
{
    const QPointer<DashboardScreenState> self(this);
    const QPointer<SessionController> session = m_session;
    // Signing out empties the outbox: whatever it holds (waiting, in backoff or in conflict) has
    // never reached the server and would be lost, so the user decides first. Asked again after a
    // synchronisation that left something behind.
    // Only what the dialog counted goes: a change queued while it is open stays for this account.
    QSet<QString> counted;
    for (;;) {
        const QList<OfflineMutation> unsent = co_await session->unsentChanges();
        if (!self || !session)
            co_return;
        counted.clear();
        for (const OfflineMutation &entry : unsent)
            counted.insert(entry.id);
        if (unsent.isEmpty())
            break;
        QVariantMap properties{{QStringLiteral("text"), signOutWarning(static_cast<int>(unsent.size()))},
                               {QStringLiteral("canSynchronize"), !session->offline()}};
        const QString dialog = QStringLiteral("SignOutDialog");
        const DialogResult choice = co_await screens::openDialog(this, dialog, properties);
        if (!self || !session)
            co_return;
        // "logout" and "sync" are the answers; "Annuler" gives false and a dismissal nothing.
        const Json picked = choice ? qmlvalues::toJson(*choice) : Json();
        const QString answer = picked.is_string() ? json::toQString(picked.get<std::string>()) : QString();
        if (answer == QLatin1String("logout"))
            break;
        if (answer != QLatin1String("sync"))
            co_return; // cancelled or dismissed: everything stays
        co_await session->synchronizeNow();
        if (!self || !session)
            co_return;
    }
    co_await session->logout(counted);
}

void DashboardScreenState::openWebPortal()
{
    if (m_session)
        quillmar::startDetached(doOpenWebPortal());
}

void DashboardScreenState::chooseAccountEntry(const QString &value)
{
    if (value == QLatin1String("logout"))
        logout();
    else if (value == QLatin1String("web"))
        openWebPortal();
    else if (value.startsWith(QLatin1String("establishment:")) && m_session)
        quillmar::startDetached(doSelectEstablishment(value));
}

QCoro::Task<> DashboardScreenState::doOpenWebPortal()
{
    const QPointer<DashboardScreenState> self(this);
    const QPointer<SessionController> session = m_session;
    bool opened = false;
    try {
        const QUrl address = co_await session->api().account().webHandoffUrl();
        if (!self)
            co_return;
        const QString text = address.toString();
        opened = co_await quillmar::openExternalUrl(text);
    } catch (const ApiException &) {
        // The server's own message stays unsaid: the one hand-off message covers every cause.
    } catch (const std::exception &) {
        // A hand-off address the client rejects, or a launcher that failed: the same failure.
    }
    if (self && !opened)
        emit self->snackBarRequested(kWebFailureMessage, kWebFailureSnackBarMs);
}

QCoro::Task<> DashboardScreenState::doSelectEstablishment(QString value)
{
    const QPointer<SessionController> session = m_session;
    if (!session || !session->user())
        co_return;
    const std::optional<ApiEstablishment> establishment = AccountMenu::establishmentFor(*session->user(), value);
    // A busy session ignores the switch: nothing changed, nothing to read again.
    if (!establishment || session->busy())
        co_return;
    const QPointer<DashboardScreenState> self(this);
    co_await session->selectEstablishment(*establishment);
    // A switch that failed after the server took it (the user or the dashboard could not be read
    // back) leaves requests going out under the new establishment while the session still shows
    // the old one: the pages read again, so none keeps acting on records of a school that may no
    // longer be the active one. A switch that landed has already renewed them.
    if (self && session && currentEstablishmentId() != establishment->id)
        renewPages();
}
