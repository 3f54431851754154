#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class SessionController;
namespace screens {
class LoadTracker;
}

// The establishment's clubs, outings and cultural days; administrators create new ones, and
// parents reach their authorizations from here. Loads once its properties are set and on every
// pull; it does not follow the session: the role tests are read whenever the view asks.
class QUILLMAR_EXPORT ExtracurricularActivityManagementScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool parentRole READ isParent NOTIFY sessionChanged)
    Q_PROPERTY(bool adminRole READ isAdmin NOTIFY sessionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged)
    // The message of the last failed load; cleared when a load starts.
    Q_PROPERTY(QString error READ error NOTIFY contentChanged)
    // [{title, subtitle, parentAuthorization}] in the server's order.
    Q_PROPERTY(QVariantList activities READ activityRows NOTIFY contentChanged)
    QML_ELEMENT

public:
    using Clock = std::function<QDateTime()>;

    explicit ExtracurricularActivityManagementScreenState(QObject *parent = nullptr);
    ~ExtracurricularActivityManagementScreenState() override;

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    bool isParent() const;
    bool isAdmin() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    QVariantList activityRows() const;
    const QList<Json> &activities() const { return m_activities; }

    // The local clock unless a test sets its own; a new activity starts one day after it.
    static void setClock(Clock clock);

    // The task ends with the load (the pull-to-refresh waits for it).
    Q_INVOKABLE QCoro::QmlTask load();
    Q_INVOKABLE void create();
    Q_INVOKABLE void openAuthorizations();

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> reload();
    QCoro::Task<> createFlow();
    QCoro::Task<> openAuthorizationsFlow();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void contentChanged();

private:
    void setLoading(bool loading);

    QPointer<SessionController> m_session;
    screens::LoadTracker *m_loads = nullptr;
    bool m_loading = true;
    std::optional<QString> m_error;
    QList<Json> m_activities;
};
