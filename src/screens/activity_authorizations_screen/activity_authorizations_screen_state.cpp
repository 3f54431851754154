/*
 * Backs the parents' activity authorization screen: it loads the requests, turns each one into a
 * list row and runs the authorize or refuse flow for a tapped row. decide starts a detached flow
 * that opens the confirmation dialog and then sends the decision. m_deciding keeps a second flow
 * for the same request id from starting while one is under way. m_sending marks the ids whose
 * decision is on its way, and sendingDecisions shows them to QML. Once a decision is saved the
 * screen reloads, and that reload replaces the requests and the rows in one step.
 */
#include "screens/activity_authorizations_screen/activity_authorizations_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "models/record_fields.h"
#include "screens/activity_authorizations_screen/activity_authorizations_rules.h"
#include "screens/common/assign_changed.h"
#include "screens/common/scope_end.h"
#include "screens/common/screen_components.h"
#include "services/academic_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "widgets/snack_bars/snack_bars.h"

namespace {

ActivityAuthorizationRow cardRow(const Json &request)
{
    const activity_authorizations::Card card = activity_authorizations::cardOf(request);
    // The id stays absent when the request has no numeric id, and the card's absent location or
    // deadline becomes empty text in the row.
    return {record_fields::wholeNumber(request, "id"),
            card.title,
            card.student,
            card.date,
            card.location.value_or(QString()),
            card.reason,
            card.deadline.value_or(QString()),
            activity_authorizations::statusName(card.status)};
}

void showSnackBar(const QObject *context, const QString &text)
{
    SnackBars::showFor(context, text, activity_authorizations::kSnackBarMs);
}

} // namespace

ActivityAuthorizationsScreenState::ActivityAuthorizationsScreenState(QObject *parent) : LoadableScreenState(parent, {})
{
    notifyLoadStateThrough(&ActivityAuthorizationsScreenState::contentChanged);
}

ActivityAuthorizationsScreenState::~ActivityAuthorizationsScreenState() = default;

QVariantMap ActivityAuthorizationsScreenState::sendingDecisions() const
{
    QVariantMap decisions;
    for (auto sending = m_sending.cbegin(); sending != m_sending.cend(); ++sending)
        decisions.insert(QString::number(sending.key()), sending.value());
    return decisions;
}

void ActivityAuthorizationsScreenState::decide(int row, bool authorize)
{
    // Row indexes follow m_requests, because fetch builds the rows in the order of m_requests and
    // replaces both together.
    if (row < 0 || row >= m_requests.size())
        return;
    // The request is passed by value, so the flow keeps its own copy even if a reload replaces
    // m_requests while the dialog is open.
    quillmar::startDetached(decideFlow(m_requests.at(row), authorize));
}

QCoro::Task<LoadableScreenState::Apply> ActivityAuthorizationsScreenState::fetch(QPointer<SessionController> session,
                                                                                 const screens::LoadTracker::Load &)
{
    QCoro::Task<QList<Json>> loading = session->api().academic().activityAuthorizations();
    QList<Json> answer = co_await std::move(loading);
    // The answer is stored only when the returned function runs. At that point the requests and
    // the rows are replaced together, so they stay index-aligned.
    co_return [this, answer = std::move(answer)]() mutable {
        m_requests = std::move(answer);
        QList<ActivityAuthorizationRow> rows;
        rows.reserve(m_requests.size());
        for (const Json &request : m_requests)
            rows.append(cardRow(request));
        m_rows.setRows(std::move(rows));
        emit requestsChanged();
        emit contentChanged();
    };
}

QCoro::Task<> ActivityAuthorizationsScreenState::decideFlow(Json request, bool authorize)
{
    const QPointer<ActivityAuthorizationsScreenState> self(this);
    // A second tap while the dialog is open or the decision on its way opens nothing.
    const std::optional<qint64> requestId = record_fields::wholeNumber(request, "id");
    // A request with no id is never blocked here; sendDecision later refuses to send it.
    if (requestId) {
        if (m_deciding.contains(*requestId))
            co_return;
        m_deciding.insert(*requestId);
    }
    // The id is released however the flow ends, including the early returns, and self guards
    // against a state destroyed while the dialog was open.
    const screens::ScopeEnd decided([self, requestId] {
        if (self && requestId)
            self->m_deciding.remove(*requestId);
    });
    const QString dialog = QStringLiteral("ActivityAuthorizationDialog");
    QVariantMap properties{{QStringLiteral("authorize"), authorize}};
    const DialogResult result = co_await screens::openDialog(this, dialog, std::move(properties));
    // Only the confirming button gives an object; "Annuler" gives false and a dismissal nothing.
    const Json choice = result ? qmlvalues::toJson(*result) : Json();
    // self is checked again after the await, because the state may have been destroyed while the
    // dialog was open.
    if (!self || !choice.is_object())
        co_return;
    QString comment = json::stringMember(choice, "comment").value_or(QString());
    QCoro::Task<> sending = sendDecision(std::move(request), authorize, std::move(comment));
    co_await std::move(sending);
}

QCoro::Task<> ActivityAuthorizationsScreenState::sendDecision(Json request, bool authorize, QString comment)
{
    const QPointer<ActivityAuthorizationsScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    const std::optional<qint64> requestId = record_fields::wholeNumber(request, "id");
    // Nothing is sent without a session or an id, or while a decision for the same id is already
    // on its way.
    if (!session || !requestId || m_sending.contains(*requestId))
        co_return;
    m_sending.insert(*requestId, authorize);
    emit sendingChanged();
    // The id is captured by value, so the cleanup does not need the request, and sendingChanged is
    // emitted only if the id was still marked.
    const screens::ScopeEnd sent([self, id = *requestId] {
        if (self && self->m_sending.remove(id))
            emit self->sendingChanged();
    });
    try {
        QCoro::Task<Json> sending =
            session->api().academic().decideActivityAuthorization(authorize, comment, *requestId);
        co_await std::move(sending);
    } catch (const ApiException &failure) {
        // A failure shows the server's message and skips the reload; the cleanup still clears the
        // sending mark.
        if (self)
            showSnackBar(this, failure.message());
        co_return;
    }
    if (!self)
        co_return;
    showSnackBar(this, activity_authorizations::decisionSavedText(authorize));
    // The reload fetches the card's new status from the server instead of editing the row here.
    co_await reload();
}
