#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>

class SessionController;

// What the home tab shows of the session, re-read whenever it notifies, and the home's two
// actions: pull to refresh and the sync banner's button.
class QUILLMAR_EXPORT DashboardHomeState : public QObject {
    Q_OBJECT
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged REQUIRED)
    Q_PROPERTY(bool hasDashboard READ hasDashboard NOTIFY viewChanged)
    Q_PROPERTY(QString establishmentLine READ establishmentLine NOTIFY viewChanged)
    Q_PROPERTY(int unreadNotifications READ unreadNotifications NOTIFY viewChanged)
    // MetricRow: the first three figures.
    Q_PROPERTY(RowListModel *metrics READ metrics CONSTANT)
    // QuickActionRow, in the role's order.
    Q_PROPERTY(RowListModel *quickActions READ quickActions CONSTANT)
    Q_PROPERTY(QVariantMap statusCard READ statusCard NOTIFY viewChanged)
    Q_PROPERTY(bool showSyncBanner READ showSyncBanner NOTIFY viewChanged)
    Q_PROPERTY(QString syncBannerText READ syncBannerText NOTIFY viewChanged)
    QML_ELEMENT

public:
    // A figure's card stays on screen while its value changes: it is told apart by its key.
    struct MetricRow {
        QString metricKey;
        QString label;
        QString value;
        QString icon;
        QString key() const { return metricKey; }
        static QList<RowRole<MetricRow>> roles()
        {
            return {{"metricKey", &MetricRow::metricKey},
                    {"label", &MetricRow::label},
                    {"value", &MetricRow::value},
                    {"icon", &MetricRow::icon}};
        }
    };
    struct QuickActionRow {
        QString label;
        QString icon;
        // The tab it selects; -1 for an action that opens `moduleKey`.
        int tab = -1;
        QString moduleKey;
        static QList<RowRole<QuickActionRow>> roles()
        {
            return {{"label", &QuickActionRow::label},
                    {"icon", &QuickActionRow::icon},
                    {"tab", &QuickActionRow::tab},
                    {"moduleKey", &QuickActionRow::moduleKey}};
        }
    };

    explicit DashboardHomeState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);

    bool hasDashboard() const;
    QString establishmentLine() const;
    int unreadNotifications() const;
    RowListModel *metrics() const { return m_metrics; }
    RowListModel *quickActions() const { return m_quickActions; }
    // {text, icon, offline}
    QVariantMap statusCard() const;
    bool showSyncBanner() const;
    QString syncBannerText() const;

    Q_INVOKABLE QString greeting(bool wide) const;
    Q_INVOKABLE int gridColumns(bool wide, double gridWidth) const;
    // Pull to refresh: completes when the dashboard refresh has ended.
    Q_INVOKABLE QCoro::QmlTask refresh();
    Q_INVOKABLE void synchronize();

signals:
    void sessionChanged();
    void viewChanged();

private:
    // Brings the figures and the actions to the session's dashboard and roles of now.
    void updateRows();

    QPointer<SessionController> m_session;
    TypedRowModel<MetricRow> *m_metrics;
    TypedRowModel<QuickActionRow> *m_quickActions;
    QMetaObject::Connection m_sessionConnection;
    // The sync indicators also change between the session's notifications.
    QMetaObject::Connection m_syncConnection;
};
