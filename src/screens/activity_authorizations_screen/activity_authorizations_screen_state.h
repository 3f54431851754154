#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "services/json.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

// A request's card. `location` and `deadline` are empty when the card leaves their line out,
// `status` is statusName's word.
struct ActivityAuthorizationRow {
    std::optional<qint64> id;
    QString title;
    QString student;
    QString date;
    QString location;
    QString reason;
    QString deadline;
    QString status;

    // Null without an id.
    QVariant requestId() const { return id ? QVariant::fromValue(*id) : QVariant(); }
    // A request without an id is known by what its card shows, its status aside.
    QVariant key() const
    {
        return id ? QVariant::fromValue(*id) : QVariant(QStringList{title, student, date, location, reason, deadline});
    }
    static QList<RowRole<ActivityAuthorizationRow>> roles()
    {
        return {{"requestId", &ActivityAuthorizationRow::requestId}, {"title", &ActivityAuthorizationRow::title},
                {"student", &ActivityAuthorizationRow::student},     {"date", &ActivityAuthorizationRow::date},
                {"location", &ActivityAuthorizationRow::location},   {"reason", &ActivityAuthorizationRow::reason},
                {"deadline", &ActivityAuthorizationRow::deadline},   {"status", &ActivityAuthorizationRow::status}};
    }
};

// A parent's authorization requests for the outings and activities of their children, each
// authorized or refused once through a confirmation dialog. Loads when its properties are set and
// on every pull; it does not follow the session.
class QUILLMAR_EXPORT ActivityAuthorizationsScreenState : public LoadableScreenState {
    Q_OBJECT
    // ActivityAuthorizationRow in the server's order.
    Q_PROPERTY(RowListModel *requests READ requestModel CONSTANT)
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

    RowListModel *requestModel() { return &m_rows; }
    const QList<ActivityAuthorizationRow> &requests() const { return m_rows.rows(); }
    bool showsSpinner() const { return loading() && m_requests.isEmpty(); }
    bool showsEmpty() const { return !loading() && m_requests.isEmpty(); }
    const QList<Json> &requestList() const { return m_requests; }
    QVariantMap sendingDecisions() const;
    bool isSending(qint64 requestId) const { return m_sending.contains(requestId); }

    // Asks to confirm the decision on the request of that row, then sends it; ignored while a
    // decision on that request is being confirmed or sent.
    Q_INVOKABLE void decide(int row, bool authorize);

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> decideFlow(Json request, bool authorize);
    // Sends a confirmed decision (never queued offline), reports it and reloads on success. While
    // it runs, another decision on the same request sends nothing.
    QCoro::Task<> sendDecision(Json request, bool authorize, QString comment);

signals:
    void contentChanged();
    void requestsChanged();
    void sendingChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;

private:
    // Loads may overlap (a pull during the reload after a decision): the newest wins, or an older
    // answer would bring back a decided request's buttons.
    QList<Json> m_requests;
    // Requests whose decision dialog is open or whose decision is on its way.
    QSet<qint64> m_deciding;
    // Request id -> authorize, from the send until its answer and the reload after it: the
    // reload is what takes the buttons away, and a tap before it would send a second decision.
    QHash<qint64, bool> m_sending;
    TypedRowModel<ActivityAuthorizationRow> m_rows{this};
};
