/*
 * Lists infirmary visits and opens the visit and protocol dialogs. fetch loads the visits and
 * returns a closure that stores them and rebuilds the row model. contentChanged also carries
 * load-state changes. createVisit and protocol check the role, then run flows that go through
 * runDialog: it fetches the pupils, creates an InfirmaryFormState, opens the named dialog, then
 * ends and deletes the form. A saved visit reloads the list, while a saved protocol only shows a
 * snack bar.
 */
#include "screens/infirmary_screen/infirmary_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "screens/common/screen_components.h"
#include "screens/infirmary_screen/infirmary_form_state.h"
#include "screens/infirmary_screen/infirmary_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "services/school_services_api.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QScopeGuard>

namespace {

bool isTrue(const DialogResult &result)
{
    // Only a JSON boolean true counts as saved; no result, the string "true" or the number 1 all
    // count as not saved.
    const Json value = result ? qmlvalues::toJson(*result) : Json();
    return value.is_boolean() && value.get<bool>();
}

void showSnackBar(const QObject *context, const QString &text)
{
    SnackBars::showFor(context, text, infirmary::kSnackBarMs);
}

} // namespace

InfirmaryScreenState::InfirmaryScreenState(QObject *parent) : LoadableScreenState(parent, {})
{
    // Load-state changes are signalled through contentChanged, which drives showsSpinner and
    // showsEmpty.
    notifyLoadStateThrough(&InfirmaryScreenState::contentChanged);
}

InfirmaryScreenState::~InfirmaryScreenState() = default;

bool InfirmaryScreenState::canManage() const
{
    // False with no session or no user, so the two actions below do nothing when nobody is signed
    // in.
    return session() && session()->user() && infirmary::canManage(session()->user()->roles);
}

void InfirmaryScreenState::createVisit()
{
    // The role is checked again here, not only through the bound canManage property.
    if (canManage())
        quillmar::startDetached(createVisitFlow());
}

void InfirmaryScreenState::protocol()
{
    if (canManage())
        quillmar::startDetached(protocolFlow());
}

QCoro::Task<LoadableScreenState::Apply> InfirmaryScreenState::fetch(QPointer<SessionController> session,
                                                                    const screens::LoadTracker::Load &)
{
    QCoro::Task<QList<Json>> loading = session->api().schoolServices().infirmaryVisits();
    QList<Json> answer = co_await std::move(loading);
    // Nothing is stored while fetching: the returned closure replaces the visits and rows only
    // when it is invoked.
    co_return [this, answer = std::move(answer)]() mutable {
        m_visits = std::move(answer);
        QList<InfirmaryVisitRow> rows;
        rows.reserve(m_visits.size());
        for (const Json &visit : m_visits) {
            QString subtitle = infirmary::visitSubtitle(visit);
            // True when the subtitle gained a care or incident line, that is, when it contains a
            // newline.
            const bool threeLines = subtitle.contains(u'\n');
            rows.append({infirmary::visitTitle(visit), std::move(subtitle), threeLines});
        }
        // The visits and the rows are replaced together, so visits() and visitRows() share
        // indices.
        m_rows.setRows(std::move(rows));
        emit contentChanged();
    };
}

QCoro::Task<bool> InfirmaryScreenState::runDialog(bool visit)
{
    const QPointer<InfirmaryScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    // A second press while the pupils load or the dialog is open would stack a second dialog.
    if (!session || m_dialogRunning)
        co_return false;
    // Clears the flag on every exit, including a failed pupil fetch, and is skipped when the state
    // is already gone.
    m_dialogRunning = true;
    const auto running = qScopeGuard([self] {
        if (self)
            self->m_dialogRunning = false;
    });
    QList<StudentSummary> students;
    try {
        QCoro::Task<QList<StudentSummary>> fetching = session->api().schoolServices().infirmaryStudents();
        // The pupil list is fetched again for each opening instead of being kept between dialogs.
        students = co_await std::move(fetching);
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(this,
                         infirmary::failureText(QStringLiteral("Liste des élèves indisponible"), failure.message()));
        co_return false;
    }
    // The state may have been destroyed during the fetch, and nothing below may touch it in that
    // case.
    if (!self)
        co_return false;
    const auto kind = visit ? InfirmaryFormState::Kind::Visit : InfirmaryFormState::Kind::Protocol;
    // Parented to this state, so if the screen goes away while the dialog is open, the form is
    // destroyed with it.
    auto *form = new InfirmaryFormState(session, kind, std::move(students), this);
    QVariantMap properties{{QStringLiteral("form"), QVariant::fromValue(form)}};
    const QString dialog = visit ? QStringLiteral("InfirmaryVisitDialog") : QStringLiteral("InfirmaryProtocolDialog");
    const DialogResult result = co_await screens::openDialog(this, dialog, std::move(properties));
    // The form went down with the state when the screen is gone; otherwise it ends with its dialog.
    if (!self)
        co_return false;
    // The form is ended before deleteLater, so a save still in flight stops touching it once the
    // dialog has closed. deleteLater leaves the actual deletion to the event loop.
    form->end();
    form->deleteLater();
    co_return isTrue(result);
}

QCoro::Task<> InfirmaryScreenState::createVisitFlow()
{
    const QPointer<InfirmaryScreenState> self(this);
    QCoro::Task<bool> dialog = runDialog(true);
    const bool saved = co_await std::move(dialog);
    // Reloads only after a save; a cancelled dialog leaves the list as it was.
    if (self && saved)
        co_await reload();
}

QCoro::Task<> InfirmaryScreenState::protocolFlow()
{
    const QPointer<InfirmaryScreenState> self(this);
    QCoro::Task<bool> dialog = runDialog(false);
    const bool saved = co_await std::move(dialog);
    // Protocols are not listed on this screen, so there is nothing to reload and the snack bar is
    // the only confirmation.
    if (self && saved)
        showSnackBar(this, QStringLiteral("Protocole enregistré."));
}
