#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "screens/dashboard/dashboard_roles.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <qcoro/qcorotask.h>

class QQmlComponent;
class SessionController;

// The dashboard frame's state: the selected tab and everything the frame shows of the session
// (tab texts and icons, sidebar items, account menu, synchronise controls), re-read whenever the
// session notifies; plus the actions of the app bar, the account menu and the sidebar.
class QUILLMAR_EXPORT DashboardScreenState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged REQUIRED)
    Q_PROPERTY(int tab READ tab WRITE setTab NOTIFY tabChanged)
    Q_PROPERTY(QString title READ title NOTIFY viewChanged)
    // TabRow in tab order, with the bottom bar's titles, then with the sidebar's.
    Q_PROPERTY(RowListModel *bottomTabs READ bottomTabs CONSTANT)
    Q_PROPERTY(RowListModel *sidebarItems READ sidebarItems CONSTANT)
    // AccountEntryRow in the menu's order.
    Q_PROPERTY(RowListModel *accountMenu READ accountMenu CONSTANT)
    Q_PROPERTY(QVariantMap syncButton READ syncButton NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap sidebarSync READ sidebarSync NOTIFY viewChanged)
    Q_PROPERTY(QString establishmentName READ establishmentName NOTIFY viewChanged)
    Q_PROPERTY(QVariantList tabPages READ tabPages NOTIFY viewChanged)
    Q_PROPERTY(int pageGeneration READ pageGeneration NOTIFY pageGenerationChanged)
    QML_ELEMENT

public:
    static constexpr int kWebFailureSnackBarMs = 4000;
    static inline const QString kWebFailureMessage =
        QStringLiteral("Impossible d’ouvrir le portail web. Vérifiez votre connexion.");

    struct TabRow {
        QString label;
        QString iconName;
        static QList<RowRole<TabRow>> roles() { return {{"label", &TabRow::label}, {"iconName", &TabRow::iconName}}; }
    };
    struct AccountEntryRow {
        // "header", "establishment", "divider" or "action".
        QString kind;
        QString label;
        QString iconName;
        // What chooseAccountEntry() is handed.
        QString value;
        static QList<RowRole<AccountEntryRow>> roles()
        {
            return {{"kind", &AccountEntryRow::kind},
                    {"label", &AccountEntryRow::label},
                    {"iconName", &AccountEntryRow::iconName},
                    {"value", &AccountEntryRow::value}};
        }
    };

    explicit DashboardScreenState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    int tab() const { return m_tab; }
    // The page view reports the page on screen; nothing else changes the tab.
    void setTab(int tab);

    DashboardRoles roles() const;
    QString title() const;
    QStringList bottomLabels() const;
    QStringList tabIcons() const;
    RowListModel *bottomTabs() const { return m_bottomTabs; }
    RowListModel *sidebarItems() const { return m_sidebarItems; }
    RowListModel *accountMenu() const { return m_accountMenu; }
    const QList<AccountEntryRow> &accountEntries() const { return m_accountMenu->rows(); }
    // {icon, text, enabled, highlighted}
    QVariantMap syncButton() const;
    QVariantMap sidebarSync() const;
    // The current establishment's name; "Quillmar" without one.
    QString establishmentName() const;
    // The four pages: [{typeName, properties, component (null while the screen is not built)}]
    QVariantList tabPages() const;
    // Grows whenever the tab pages must be built again although their routes stay: the pages
    // read the establishment's records when they are made, so another establishment needs new
    // pages.
    int pageGeneration() const { return m_pageGeneration; }

    // {typeName, properties, component}: the screen a module key opens; no component when that
    // screen is not in the module, and the view then opens nothing.
    Q_INVOKABLE QVariantMap moduleRoute(const QString &key);

    // The question asked before a sign-out that would delete `unsent` queued changes.
    static QString signOutWarning(int unsent);

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void synchronize();
    // Asks first when changes wait in the outbox: signing out deletes them.
    Q_INVOKABLE void logout();
    Q_INVOKABLE void openWebPortal();
    // An account menu entry's value: "logout", "web" or "establishment:<id>".
    Q_INVOKABLE void chooseAccountEntry(const QString &value);

signals:
    void sessionChanged();
    void tabChanged();
    // Anything the frame shows of the session may have changed.
    void viewChanged();
    void pageGenerationChanged();
    void snackBarRequested(const QString &text, int durationMs);

private:
    QCoro::Task<> doLogout();
    QCoro::Task<> doOpenWebPortal();
    QCoro::Task<> doSelectEstablishment(QString value);
    void onSessionChanged();
    // Brings the tabs, the sidebar and the account menu to the session's user of now.
    void updateRows();
    std::optional<qint64> currentEstablishmentId() const;
    void renewPages();
    QVariantMap routeValue(const QString &typeName, const QVariantMap &properties) const;
    QQmlComponent *componentFor(const QString &typeName) const;

    QPointer<SessionController> m_session;
    TypedRowModel<TabRow> *m_bottomTabs;
    TypedRowModel<TabRow> *m_sidebarItems;
    TypedRowModel<AccountEntryRow> *m_accountMenu;
    QMetaObject::Connection m_sessionConnection;
    // The sync indicators also change between the session's notifications.
    QMetaObject::Connection m_syncConnection;
    int m_tab = 0;
    int m_pageGeneration = 0;
    std::optional<qint64> m_establishmentId;
};
