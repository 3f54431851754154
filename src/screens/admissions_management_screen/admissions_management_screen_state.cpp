/*
 * Keeps the whole admissions list from the last applied load and shows the cards of the chosen
 * status chip, each card naming its request by its position in that whole list, which act() takes
 * back. Review and rejection go through actionFlow; a follow-up first opens a dialog on a fresh
 * AdmissionFollowUpDraft in followUpFlow. Both flows mark the request in m_sending before posting
 * and keep the mark through the reload after a success, clearing it with a ScopeEnd guard when the
 * coroutine ends. sendAction turns an ApiException into a snack bar and false.
 */
#include "screens/admissions_management_screen/admissions_management_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "screens/admissions_management_screen/admission_follow_up_draft.h"
#include "screens/common/assign_changed.h"
#include "screens/common/scope_end.h"
#include "screens/common/screen_components.h"
#include "services/academic_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtQml/QQmlEngine>

namespace {

void showSnackBar(const QObject *context, const QString &text)
{
    SnackBars::showFor(context, text, admissions::kSnackBarMs);
}

// Posts one action; false when it failed, with the failure's message shown while the screen is.
QCoro::Task<bool> sendAction(QPointer<SessionController> session, QPointer<QObject> screen, qint64 id, QString action,
                             AcademicApi::AdmissionUpdate update)
{
    // Only ApiException is caught; any other exception reaches the awaiting flow. The callers
    // check the session before calling.
    try {
        QCoro::Task<> sending = session->api().academic().updateAdmission(id, std::move(action), std::move(update));
        co_await std::move(sending);
    } catch (const ApiException &failure) {
        // The screen may be gone by the time the answer arrives; the failure then shows nothing.
        if (screen)
            showSnackBar(screen, failure.message());
        co_return false;
    }
    co_return true;
}

} // namespace

AdmissionsManagementScreenState::AdmissionsManagementScreenState(QObject *parent)
    : LoadableScreenState(parent, {}), m_clock([] { return QDateTime::currentDateTime(); })
{
    notifyLoadStateThrough(&AdmissionsManagementScreenState::changed);
    m_chips.setRows(admissions::statusChips());
    m_actions.setRows(admissions::actionEntries());
}

AdmissionsManagementScreenState::~AdmissionsManagementScreenState() = default;

void AdmissionsManagementScreenState::setClock(admissions::Clock clock)
{
    m_clock = std::move(clock);
}

void AdmissionsManagementScreenState::showCards()
{
    QList<AdmissionCardRow> cards;
    // Cards follow the list's order and requestIndex keeps the position in m_admissions: with
    // statuses nouvelle, rejetee, nouvelle and the chip nouvelle, the cards carry indexes 0 and 2.
    for (const int index : admissions::visibleIndexes(m_admissions, m_filter)) {
        const Json &request = m_admissions[index];
        cards.append(
            {index, admissions::requestId(request), admissions::cardTitle(request), admissions::cardSubtitle(request)});
    }
    m_cards.setRows(std::move(cards));
}

QVariantMap AdmissionsManagementScreenState::sendingActions() const
{
    QVariantMap actions;
    // QVariantMap keys are strings, so id 42 with review on its way becomes {"42": "review"}.
    for (auto sending = m_sending.cbegin(); sending != m_sending.cend(); ++sending)
        actions.insert(QString::number(sending.key()), sending.value());
    return actions;
}

void AdmissionsManagementScreenState::chooseFilter(const QString &value)
{
    bool known = false;
    // Only a value that some chip carries is accepted; anything else leaves the filter and the
    // cards as they are.
    for (const AdmissionChipRow &chip : m_chips.rows())
        known = known || chip.value == value;
    if (known && screens::assignChanged(m_filter, value)) {
        showCards();
        emit changed();
    }
}

void AdmissionsManagementScreenState::act(int index, const QString &action)
{
    if (index < 0 || index >= m_admissions.size())
        return;
    const Json &request = m_admissions[index];
    // A request without an id is not refused here; the flows report it through idOrReport. They
    // take the request by value, so a reload that replaces m_admissions meanwhile does not touch
    // it. Any other action string does nothing.
    if (const std::optional<qint64> id = admissions::requestId(request); id && isSending(*id))
        return;
    if (action == admissions::kFollowUp)
        quillmar::startDetached(followUpFlow(request));
    else if (action == admissions::kReview || action == admissions::kReject)
        quillmar::startDetached(actionFlow(request, action));
}

QCoro::Task<LoadableScreenState::Apply> AdmissionsManagementScreenState::fetch(QPointer<SessionController> session,
                                                                               const screens::LoadTracker::Load &)
{
    QCoro::Task<QList<Json>> request = session->api().academic().admissions();
    QList<Json> answer = co_await std::move(request);
    // Nothing changes when the answer arrives; the list, the cards for the current chip and
    // changed all wait until the returned Apply runs.
    co_return [this, answer = std::move(answer)]() mutable {
        m_admissions = std::move(answer);
        showCards();
        emit changed();
    };
}

QCoro::Task<> AdmissionsManagementScreenState::actionFlow(Json request, QString action)
{
    const QPointer<AdmissionsManagementScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return;
    const std::optional<qint64> id = idOrReport(request);
    // A missing id is reported before the busy check, and beginSending fails when an action on
    // this request is already on its way, so a second press sends nothing.
    if (!id || !beginSending(*id, action))
        co_return;
    // Clears the mark however the coroutine ends: a failed send, the screen's deletion, or after
    // the reload, since the reload is awaited inside this scope.
    const screens::ScopeEnd idle([self, sentId = *id] {
        if (self)
            self->endSending(sentId);
    });
    QCoro::Task<bool> sending = sendAction(session, self.data(), *id, std::move(action), {});
    const bool sent = co_await std::move(sending);
    if (!sent || !self)
        co_return;
    co_await reload();
}

QCoro::Task<> AdmissionsManagementScreenState::followUpFlow(Json request)
{
    const QPointer<AdmissionsManagementScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return;
    // Checked before the dialog opens, so that nobody types a follow-up that cannot be sent.
    const std::optional<qint64> id = idOrReport(request);
    if (!id)
        co_return;
    // Parented to the screen and kept in C++ ownership so the QML engine does not delete it; the
    // QPointer tells whether the screen's deletion took it.
    const QPointer<AdmissionFollowUpDraft> draft = new AdmissionFollowUpDraft(m_clock, this);
    QQmlEngine::setObjectOwnership(draft, QQmlEngine::CppOwnership);
    // Later: the dialog's view may still read the draft while it fades out.
    const screens::ScopeEnd release([draft] {
        if (draft) {
            draft->close();
            draft->deleteLater();
        }
    });
    QVariantMap properties{{QStringLiteral("draft"), QVariant::fromValue(static_cast<QObject *>(draft.data()))}};
    QCoro::Task<DialogResult> dialog =
        screens::openDialog(this, QStringLiteral("AdmissionFollowUpDialog"), std::move(properties));
    const DialogResult result = co_await std::move(dialog);
    // The draft goes with the screen: no draft, no screen to plan for.
    if (!self || !session || !draft)
        co_return;
    draft->close();
    // Only a dialog result that converts to the JSON value true counts as a plan; a cancel, an
    // empty result or any other value ends here without sending.
    const Json planned = result ? qmlvalues::toJson(*result) : Json();
    if (!planned.is_boolean() || !planned.get<bool>())
        co_return;

    AcademicApi::AdmissionUpdate update;
    update.scheduledAt = admissions::scheduleIso(draft->scheduledAt());
    update.type = draft->type();
    update.note = draft->note().trimmed();
    // The menu of this request waits too; it was free when the dialog opened, and the dialog
    // keeps every other control out of reach meanwhile.
    const bool marked = beginSending(*id, admissions::kFollowUp);
    const screens::ScopeEnd idle([self, marked, sentId = *id] {
        if (self && marked)
            self->endSending(sentId);
    });
    QCoro::Task<bool> sending = sendAction(session, self.data(), *id, admissions::kFollowUp, std::move(update));
    const bool sent = co_await std::move(sending);
    if (!sent || !self)
        co_return;
    co_await reload();
    // Rechecked because the reload was awaited; the snack bar comes only after the reloaded list.
    if (self)
        showSnackBar(this, QStringLiteral("Suivi planifié."));
}

bool AdmissionsManagementScreenState::beginSending(qint64 id, const QString &action)
{
    if (m_sending.contains(id))
        return false;
    m_sending.insert(id, action);
    emit sendingChanged();
    return true;
}

void AdmissionsManagementScreenState::endSending(qint64 id)
{
    // Emits only when a mark was actually removed, so a second call for the same id stays silent.
    if (m_sending.remove(id))
        emit sendingChanged();
}

std::optional<qint64> AdmissionsManagementScreenState::idOrReport(const Json &request) const
{
    const std::optional<qint64> id = admissions::requestId(request);
    if (!id)
        showSnackBar(this, QStringLiteral("Cette demande n’a pas d’identifiant : elle ne peut pas être modifiée."));
    return id;
}
