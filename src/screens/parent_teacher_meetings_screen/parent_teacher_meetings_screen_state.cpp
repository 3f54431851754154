#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_screen_state.h"

#include "controllers/session_controller.h"
#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_rules.h"
#include "services/academic_api.h"
#include "services/api_client.h"

ParentTeacherMeetingsScreenState::ParentTeacherMeetingsScreenState(QObject *parent) : LoadableScreenState(parent, {})
{
    notifyLoadStateThrough(&ParentTeacherMeetingsScreenState::contentChanged);
}

ParentTeacherMeetingsScreenState::~ParentTeacherMeetingsScreenState() = default;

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

QCoro::Task<LoadableScreenState::Apply> ParentTeacherMeetingsScreenState::fetch(QPointer<SessionController> session,
                                                                                const screens::LoadTracker::Load &)
{
    QCoro::Task<QList<Json>> loading = session->api().academic().parentTeacherMeetings();
    QList<Json> answer = co_await std::move(loading);
    co_return [this, answer = std::move(answer)]() mutable {
        m_meetings = std::move(answer);
        emit meetingsChanged();
        emit contentChanged();
    };
}
