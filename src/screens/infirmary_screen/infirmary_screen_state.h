#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>

class SessionController;
namespace screens {
class LoadTracker;
}

// The history of the pupils' visits to the infirmary; the nurse and administrators also record a
// visit and a pupil's health protocol. Loads once its properties are set and on every pull; it
// does not follow the session.
class QUILLMAR_EXPORT InfirmaryScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool canManage READ canManage NOTIFY sessionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged)
    // The message of the last failed load; empty once a load succeeds.
    Q_PROPERTY(QString error READ error NOTIFY contentChanged)
    // [{title, subtitle, threeLines}] in the server's order.
    Q_PROPERTY(QVariantList visits READ visitRows NOTIFY contentChanged)
    // The spinner fills the page only while nothing is listed yet.
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY contentChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY contentChanged)
    QML_ELEMENT

public:
    explicit InfirmaryScreenState(QObject *parent = nullptr);
    ~InfirmaryScreenState() override;

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    bool canManage() const;
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    QVariantList visitRows() const;
    const QList<Json> &visits() const { return m_visits; }
    bool showsSpinner() const { return m_loading && m_visits.isEmpty(); }
    bool showsEmpty() const { return !m_loading && m_visits.isEmpty(); }

    // The task ends with the load (the pull-to-refresh waits for it).
    Q_INVOKABLE QCoro::QmlTask load();
    Q_INVOKABLE void createVisit();
    Q_INVOKABLE void protocol();

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> reload();
    QCoro::Task<> createVisitFlow();
    QCoro::Task<> protocolFlow();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void contentChanged();

private:
    void setLoading(bool loading);
    // Opens the dialog over a fresh pupil list; true when it closed after a save.
    QCoro::Task<bool> runDialog(bool visit);

    QPointer<SessionController> m_session;
    screens::LoadTracker *m_loads = nullptr;
    bool m_loading = true;
    bool m_dialogRunning = false; // one visit or protocol dialog at a time
    std::optional<QString> m_error;
    QList<Json> m_visits;
};
