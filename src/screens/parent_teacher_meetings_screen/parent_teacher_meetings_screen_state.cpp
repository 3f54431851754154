/*
 * Loads the signed-in user's parent-teacher meetings and shows them as cards. fetch awaits the
 * list and returns a closure that replaces the kept meetings, rebuilds every card through
 * parent_teacher_meetings::cardOf and announces both changes.
 */
#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_screen_state.h"

#include "controllers/session_controller.h"
#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_rules.h"
#include "services/academic_api.h"
#include "services/api_client.h"

ParentTeacherMeetingsScreenState::ParentTeacherMeetingsScreenState(QObject *parent) : LoadableScreenState(parent, {})
{
    // Load-state changes reach showsSpinner and showsEmpty through contentChanged, since both read
    // loading().
    notifyLoadStateThrough(&ParentTeacherMeetingsScreenState::contentChanged);
}

ParentTeacherMeetingsScreenState::~ParentTeacherMeetingsScreenState() = default;

QCoro::Task<LoadableScreenState::Apply> ParentTeacherMeetingsScreenState::fetch(QPointer<SessionController> session,
                                                                                const screens::LoadTracker::Load &)
{
    QCoro::Task<QList<Json>> loading = session->api().academic().parentTeacherMeetings();
    // A failed request throws out of the coroutine here, so no closure is returned and this code
    // leaves the kept meetings untouched.
    QList<Json> answer = co_await std::move(loading);
    co_return [this, answer = std::move(answer)]() mutable {
        m_meetings = std::move(answer);
        QList<parent_teacher_meetings::Card> cards;
        cards.reserve(m_meetings.size());
        for (const Json &meeting : m_meetings)
            cards.append(parent_teacher_meetings::cardOf(meeting));
        m_cards.setRows(std::move(cards));
        emit meetingsChanged();
        emit contentChanged();
    };
}
