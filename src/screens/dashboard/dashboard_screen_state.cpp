#include "screens/dashboard/dashboard_screen_state.h"

#include "screens/common/screen_components.h"
#include "screens/common/session_link.h"

#include "screens/dashboard/account_menu.h"
#include "app/open_external_url.h"
#include "controllers/session_controller.h"
#include "screens/dashboard/dashboard_routes.h"
#include "screens/dashboard/dashboard_tabs.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "screens/dashboard/sync_indicators.h"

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

DashboardScreenState::DashboardScreenState(QObject *parent) : QObject(parent) {}

void DashboardScreenState::setSession(SessionController *session)
{
    if (!screens::relinkSession(m_session, m_sessionConnection, session, this, &DashboardScreenState::viewChanged))
        return;
    QObject::disconnect(m_syncConnection);
    m_syncConnection = session ? connect(session, &SessionController::syncStateChanged, this, &DashboardScreenState::viewChanged)
                               : QMetaObject::Connection();
    emit sessionChanged();
    emit viewChanged();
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

QVariantList DashboardScreenState::sidebarItems() const
{
    QVariantList items;
    const DashboardRoles flags = roles();
    for (int tab = 0; tab < DashboardTabs::kCount; ++tab) {
        items.append(QVariantMap{{QStringLiteral("label"), DashboardTabs::title(tab, flags, DashboardTabs::Surface::Sidebar)},
                                 {QStringLiteral("icon"), DashboardTabs::icon(tab, flags)}});
    }
    return items;
}

QVariantList DashboardScreenState::accountMenu() const
{
    QVariantList entries;
    if (!m_session || !m_session->user())
        return entries;
    for (const AccountMenuEntry &entry : AccountMenu::entries(*m_session->user())) {
        entries.append(QVariantMap{{QStringLiteral("kind"), kindName(entry.kind)},
                                   {QStringLiteral("text"), entry.text},
                                   {QStringLiteral("icon"), entry.icon},
                                   {QStringLiteral("value"), entry.value}});
    }
    return entries;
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
        quillmar::startDetached(m_session->syncOfflineChanges());
}

void DashboardScreenState::logout()
{
    if (m_session)
        quillmar::startDetached(m_session->logout());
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
        const QUrl address = co_await session->api().webHandoffUrl();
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
    if (!establishment)
        co_return;
    co_await session->selectEstablishment(*establishment);
}
