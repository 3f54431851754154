#pragma once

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
    Q_PROPERTY(QVariantList metrics READ metrics NOTIFY viewChanged)
    Q_PROPERTY(QVariantList quickActions READ quickActions NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap statusCard READ statusCard NOTIFY viewChanged)
    Q_PROPERTY(bool showSyncBanner READ showSyncBanner NOTIFY viewChanged)
    Q_PROPERTY(QString syncBannerText READ syncBannerText NOTIFY viewChanged)
    QML_ELEMENT

public:
    explicit DashboardHomeState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);

    bool hasDashboard() const;
    QString establishmentLine() const;
    int unreadNotifications() const;
    // The first three figures: [{key, label, value, icon}]
    QVariantList metrics() const;
    // [{label, icon, tab (-1 for a module), moduleKey}]
    QVariantList quickActions() const;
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
    QPointer<SessionController> m_session;
    QMetaObject::Connection m_sessionConnection;
    // The sync indicators also change between the session's notifications.
    QMetaObject::Connection m_syncConnection;
};
