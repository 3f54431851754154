#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_screen_state.h"

#include "controllers/session_controller.h"
#include "screens/common/assign_changed.h"
#include "screens/common/load_tracker.h"
#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"

ParentTeacherMeetingsScreenState::ParentTeacherMeetingsScreenState(QObject *parent)
    : QObject(parent), m_loads(new screens::LoadTracker(this))
{
    connect(m_loads, &screens::LoadTracker::runningChanged, this, &ParentTeacherMeetingsScreenState::setLoading);
}

ParentTeacherMeetingsScreenState::~ParentTeacherMeetingsScreenState() = default;

void ParentTeacherMeetingsScreenState::setSession(SessionController *session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
}

QVariantList ParentTeacherMeetingsScreenState::meetings() const
{
    QVariantList rows;
    rows.reserve(m_meetings.size());
    for (const Json &meeting : m_meetings) {
        const parent_teacher_meetings::Card card = parent_teacher_meetings::cardOf(meeting);
        rows.append(QVariantMap{{QStringLiteral("title"), card.title},
                                {QStringLiteral("schedule"), card.schedule},
                                {QStringLiteral("student"), card.student},
                                {QStringLiteral("teacher"), card.teacher},
                                {QStringLiteral("status"), card.status}});
    }
    return rows;
}

void ParentTeacherMeetingsScreenState::componentComplete()
{
    quillmar::startDetached(reload());
}

QCoro::QmlTask ParentTeacherMeetingsScreenState::load()
{
    return reload();
}

QCoro::Task<> ParentTeacherMeetingsScreenState::reload()
{
    const QPointer<SessionController> session = m_session;
    if (!session) {
        setLoading(m_loads->running());
        co_return;
    }
    const auto load = m_loads->start();

    try {
        QCoro::Task<QList<Json>> loading = session->api().parentTeacherMeetings();
        QList<Json> answer = co_await std::move(loading);
        if (!load.current())
            co_return;
        m_meetings = std::move(answer);
        m_error.reset();
        emit meetingsChanged();
    } catch (const ApiException &failure) {
        if (!load.current())
            co_return;
        m_error = failure.message();
    }
    emit contentChanged();
}

void ParentTeacherMeetingsScreenState::setLoading(bool loading)
{
    if (screens::assignChanged(m_loading, loading))
        emit contentChanged();
}
