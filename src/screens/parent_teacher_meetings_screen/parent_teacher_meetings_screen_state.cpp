#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_screen_state.h"

#include "controllers/session_controller.h"
#include "screens/common/assign_changed.h"
#include "screens/common/scope_end.h"
#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_rules.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"

ParentTeacherMeetingsScreenState::ParentTeacherMeetingsScreenState(QObject *parent) : QObject(parent) {}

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
    const QPointer<ParentTeacherMeetingsScreenState> self(this);
    const QPointer<SessionController> session = m_session;
    if (!session) {
        setLoading(m_runningLoads > 0);
        co_return;
    }
    const quint64 generation = ++m_loadGeneration;
    ++m_runningLoads;
    setLoading(true);
    const screens::ScopeEnd scope([self, this] {
        if (!self)
            return;
        --m_runningLoads;
        setLoading(m_runningLoads > 0);
    });

    try {
        QCoro::Task<QList<Json>> loading = session->api().parentTeacherMeetings();
        QList<Json> answer = co_await std::move(loading);
        if (!self || generation != m_loadGeneration)
            co_return;
        m_meetings = std::move(answer);
        m_error.reset();
        emit meetingsChanged();
    } catch (const ApiException &failure) {
        if (!self || generation != m_loadGeneration)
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
