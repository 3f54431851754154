/*
 * Loads the establishment's extracurricular activities through LoadableScreenState's fetch hook,
 * keeping the raw JSON plus one card row per activity. Administrators can create an activity
 * through a dialog, and parents can push their authorizations page. Actions start detached
 * coroutines. createFlow builds a form state, opens the dialog, ends the form when the dialog
 * returns, and reloads only when the dialog answers true. Role flags read the session's current
 * user each time they are asked.
 */
#include "screens/extracurricular_activity_management_screen/extracurricular_activity_management_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "screens/common/assign_changed.h"
#include "screens/common/opened_screens.h"
#include "screens/common/screen_components.h"
#include "screens/extracurricular_activity_management_screen/extracurricular_activity_form_state.h"
#include "screens/extracurricular_activity_management_screen/extracurricular_rules.h"
#include "services/academic_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "widgets/snack_bars/snack_bars.h"

namespace {

// A dialog counts as confirmed only when it returns the boolean true. No result, false or any
// other JSON value means cancelled.
bool isTrue(const DialogResult &result)
{
    const Json value = result ? qmlvalues::toJson(*result) : Json();
    return value.is_boolean() && value.get<bool>();
}

ExtracurricularActivityManagementScreenState::Clock &startClock()
{
    // A single clock lives in this function-local static for all instances, so setClock changes
    // the start for every state, including ones created later.
    static ExtracurricularActivityManagementScreenState::Clock now = [] { return QDateTime::currentDateTime(); };
    return now;
}

} // namespace

ExtracurricularActivityManagementScreenState::ExtracurricularActivityManagementScreenState(QObject *parent)
    : LoadableScreenState(parent, {.errorClearsAtStart = true})
{
    notifyLoadStateThrough(&ExtracurricularActivityManagementScreenState::contentChanged);
}

ExtracurricularActivityManagementScreenState::~ExtracurricularActivityManagementScreenState() = default;

bool ExtracurricularActivityManagementScreenState::isParent() const
{
    // False without a session or without a user; otherwise true only when the roles contain
    // ROLE_PARENT.
    return session() && session()->user() && extracurricular::isParent(session()->user()->roles);
}

bool ExtracurricularActivityManagementScreenState::isAdmin() const
{
    return session() && session()->user() && extracurricular::isAdmin(session()->user()->roles);
}

void ExtracurricularActivityManagementScreenState::setClock(Clock now)
{
    startClock() = std::move(now);
}

void ExtracurricularActivityManagementScreenState::create()
{
    // A non-administrator's call does nothing, even if the view offers the action.
    if (isAdmin())
        quillmar::startDetached(createFlow());
}

void ExtracurricularActivityManagementScreenState::openAuthorizations()
{
    if (!session() || !isParent())
        return;
    quillmar::startDetached(openAuthorizationsFlow());
}

QCoro::Task<> ExtracurricularActivityManagementScreenState::openAuthorizationsFlow()
{
    // Nothing is done when that page closes.
    QVariantMap properties{{QStringLiteral("session"), QVariant::fromValue(session())}};
    QString typeName = screens::typeName(screens::Opened::ActivityAuthorizations);
    // The page's result is awaited only so the coroutine lasts until the page closes.
    const QVariant ignored = co_await screens::push(this, std::move(typeName), std::move(properties));
    Q_UNUSED(ignored);
}

QCoro::Task<LoadableScreenState::Apply>
ExtracurricularActivityManagementScreenState::fetch(QPointer<SessionController> session,
                                                    const screens::LoadTracker::Load &)
{
    // The request happens here, while the returned callable does the updates. When that callable
    // runs, the JSON list and its rows are replaced together.
    QCoro::Task<QList<Json>> loading = session->api().academic().extracurricularActivities();
    QList<Json> answer = co_await std::move(loading);
    co_return [this, answer = std::move(answer)]() mutable {
        m_activities = std::move(answer);
        QList<ExtracurricularActivityRow> rows;
        rows.reserve(m_activities.size());
        // Rows keep the server's order, one per activity, so row i describes m_activities[i].
        for (const Json &activity : m_activities)
            rows.append({extracurricular::cardTitle(activity), extracurricular::cardSubtitle(activity),
                         extracurricular::needsParentAuthorization(activity)});
        m_rows.setRows(std::move(rows));
        emit contentChanged();
    };
}

QCoro::Task<> ExtracurricularActivityManagementScreenState::createFlow()
{
    const QPointer<ExtracurricularActivityManagementScreenState> self(this);
    if (!session())
        co_return;
    // The default start is the clock's now plus kDefaultDelaySeconds, which the header describes
    // as one day later.
    const QDateTime start = startClock()().addSecs(extracurricular::kDefaultDelaySeconds);
    // The state is both the form's picker context and its parent, so the form is deleted with the
    // state if the screen goes first.
    auto *form = new ExtracurricularActivityFormState(session(), start, this, this);
    QVariantMap properties{{QStringLiteral("form"), QVariant::fromValue(form)}};
    const QString dialog = QStringLiteral("ExtracurricularActivityDialog");
    const DialogResult result = co_await screens::openDialog(this, dialog, std::move(properties));
    // The form went down with the state when the screen is gone; otherwise it ends with its dialog.
    if (!self)
        co_return;
    // end() comes before deleteLater so a picker or save still pending finds the form ended and
    // touches nothing.
    form->end();
    form->deleteLater();
    if (!isTrue(result))
        co_return;
    // self is checked again after the reload, since the screen may have been destroyed while it
    // ran.
    co_await reload();
    if (self)
        SnackBars::showFor(this, QStringLiteral("Activité créée."), extracurricular::kSnackBarMs);
}
