#include "screens/extracurricular_activity_management_screen/extracurricular_activity_management_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "screens/common/assign_changed.h"
#include "screens/common/load_tracker.h"
#include "screens/common/opened_screens.h"
#include "screens/common/screen_components.h"
#include "screens/extracurricular_activity_management_screen/extracurricular_activity_form_state.h"
#include "screens/extracurricular_activity_management_screen/extracurricular_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "widgets/snack_bars/snack_bars.h"

namespace {

bool isTrue(const QVariant &result)
{
    const Json value = qmlvalues::toJson(result);
    return value.is_boolean() && value.get<bool>();
}

ExtracurricularActivityManagementScreenState::Clock &startClock()
{
    static ExtracurricularActivityManagementScreenState::Clock now = [] { return QDateTime::currentDateTime(); };
    return now;
}

} // namespace

ExtracurricularActivityManagementScreenState::ExtracurricularActivityManagementScreenState(QObject *parent)
    : QObject(parent), m_loads(new screens::LoadTracker(this))
{
    connect(m_loads, &screens::LoadTracker::runningChanged, this,
            &ExtracurricularActivityManagementScreenState::setLoading);
}

ExtracurricularActivityManagementScreenState::~ExtracurricularActivityManagementScreenState() = default;

void ExtracurricularActivityManagementScreenState::setSession(SessionController *session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

bool ExtracurricularActivityManagementScreenState::isParent() const
{
    return m_session && m_session->user() && extracurricular::isParent(m_session->user()->roles);
}

bool ExtracurricularActivityManagementScreenState::isAdmin() const
{
    return m_session && m_session->user() && extracurricular::isAdmin(m_session->user()->roles);
}

QVariantList ExtracurricularActivityManagementScreenState::activityRows() const
{
    QVariantList rows;
    rows.reserve(m_activities.size());
    for (const Json &activity : m_activities)
        rows.append(
            QVariantMap{{QStringLiteral("title"), extracurricular::cardTitle(activity)},
                        {QStringLiteral("subtitle"), extracurricular::cardSubtitle(activity)},
                        {QStringLiteral("parentAuthorization"), extracurricular::needsParentAuthorization(activity)}});
    return rows;
}

void ExtracurricularActivityManagementScreenState::setClock(Clock now)
{
    startClock() = std::move(now);
}

void ExtracurricularActivityManagementScreenState::componentComplete()
{
    quillmar::startDetached(reload());
}

QCoro::QmlTask ExtracurricularActivityManagementScreenState::load()
{
    return reload();
}

void ExtracurricularActivityManagementScreenState::create()
{
    if (isAdmin())
        quillmar::startDetached(createFlow());
}

void ExtracurricularActivityManagementScreenState::openAuthorizations()
{
    if (!m_session || !isParent())
        return;
    quillmar::startDetached(openAuthorizationsFlow());
}

QCoro::Task<> ExtracurricularActivityManagementScreenState::openAuthorizationsFlow()
{
    // Nothing is done when that page closes.
    QVariantMap properties{{QStringLiteral("session"), QVariant::fromValue(m_session.data())}};
    QString typeName = screens::typeName(screens::Opened::ActivityAuthorizations);
    const QVariant ignored = co_await screens::push(this, std::move(typeName), std::move(properties));
    Q_UNUSED(ignored);
}

QCoro::Task<> ExtracurricularActivityManagementScreenState::reload()
{
    const QPointer<SessionController> session = m_session;
    if (!session) {
        setLoading(m_loads->running());
        co_return;
    }
    auto load = m_loads->start();
    if (screens::assignChanged(m_error, std::nullopt))
        emit contentChanged();
    try {
        QCoro::Task<QList<Json>> loading = session->api().extracurricularActivities();
        QList<Json> answer = co_await std::move(loading);
        if (!load.current())
            co_return;
        m_activities = std::move(answer);
    } catch (const ApiException &failure) {
        if (!load.current())
            co_return;
        m_error = failure.message();
    }
    emit contentChanged();
}

QCoro::Task<> ExtracurricularActivityManagementScreenState::createFlow()
{
    const QPointer<ExtracurricularActivityManagementScreenState> self(this);
    if (!m_session)
        co_return;
    const QDateTime start = startClock()().addSecs(extracurricular::kDefaultDelaySeconds);
    auto *form = new ExtracurricularActivityFormState(m_session, start, this, this);
    QVariantMap properties{{QStringLiteral("form"), QVariant::fromValue(form)}};
    const QString dialog = QStringLiteral("ExtracurricularActivityDialog");
    const QVariant result = co_await screens::openDialog(this, dialog, std::move(properties));
    // The form went down with the state when the screen is gone; otherwise it ends with its dialog.
    if (!self)
        co_return;
    form->end();
    form->deleteLater();
    if (!isTrue(result))
        co_return;
    co_await reload();
    if (self)
        SnackBars::instance()->show(QStringLiteral("Activité créée."), extracurricular::kSnackBarMs);
}

void ExtracurricularActivityManagementScreenState::setLoading(bool loading)
{
    if (screens::assignChanged(m_loading, loading))
        emit contentChanged();
}
