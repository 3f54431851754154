#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace screens {
class LoadTracker;
}

class SessionController;

// A parent's authorization requests for the outings and activities of their children, each
// authorized or refused once through a confirmation dialog. Loads when its properties are set and
// on every pull; it does not follow the session.
class QUILLMAR_EXPORT ActivityAuthorizationsScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged)
    // The message of the last failed load; empty once a load succeeds.
    Q_PROPERTY(QString error READ error NOTIFY contentChanged)
    // [{id, title, student, date, location, reason, deadline, status}] in the server's order;
    // location and deadline are empty when the card leaves their line out, status is statusName's
    // word, id is missing when the request has none.
    Q_PROPERTY(QVariantList requests READ requests NOTIFY requestsChanged)
    // The decisions on their way, {request id as text: authorize}: their card's buttons wait for
    // the answer. Apart from `requests`, so that a send does not rebuild the list under the finger.
    Q_PROPERTY(QVariantMap sendingDecisions READ sendingDecisions NOTIFY sendingChanged)
    // The spinner fills the page only while nothing is listed yet.
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY contentChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY contentChanged)
    QML_ELEMENT

public:
    explicit ActivityAuthorizationsScreenState(QObject *parent = nullptr);
    ~ActivityAuthorizationsScreenState() override;

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    QVariantList requests() const;
    bool showsSpinner() const { return m_loading && m_requests.isEmpty(); }
    bool showsEmpty() const { return !m_loading && m_requests.isEmpty(); }
    const QList<Json> &requestList() const { return m_requests; }
    QVariantMap sendingDecisions() const;
    bool isSending(qint64 requestId) const { return m_sending.contains(requestId); }

    // Reloads the list; the task ends with the load (the pull-to-refresh waits for it).
    Q_INVOKABLE QCoro::QmlTask load();
    // Asks to confirm the decision on the request of that row, then sends it; ignored while a
    // decision on that request is being confirmed or sent.
    Q_INVOKABLE void decide(int row, bool authorize);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> reload();
    QCoro::Task<> decideFlow(Json request, bool authorize);
    // Sends a confirmed decision (never queued offline), reports it and reloads on success. While
    // it runs, another decision on the same request sends nothing.
    QCoro::Task<> sendDecision(Json request, bool authorize, QString comment);

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void contentChanged();
    void requestsChanged();
    void sendingChanged();

private:
    void setLoading(bool loading);

    QPointer<SessionController> m_session;
    bool m_loading = true;
    // Loads may overlap (a pull during the reload after a decision): only the latest one started
    // may change what is shown, or an older answer would bring back a decided request's buttons.
    screens::LoadTracker *m_loads;
    std::optional<QString> m_error;
    QList<Json> m_requests;
    // Requests whose decision dialog is open or whose decision is on its way.
    QSet<qint64> m_deciding;
    // Request id -> authorize, from the send until its answer and the reload after it: the
    // reload is what takes the buttons away, and a tap before it would send a second decision.
    QHash<qint64, bool> m_sending;
};
