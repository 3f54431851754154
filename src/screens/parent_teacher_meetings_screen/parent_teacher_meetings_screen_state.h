#pragma once

#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "screens/parent_teacher_meetings_screen/parent_teacher_meetings_rules.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

// The confirmed parent-teacher meetings of the signed-in user, read only. Loads when its
// properties are set and on every pull; it does not follow the session.
class QUILLMAR_EXPORT ParentTeacherMeetingsScreenState : public LoadableScreenState {
    Q_OBJECT
    // parent_teacher_meetings::Card in the server's order.
    Q_PROPERTY(RowListModel *meetings READ meetingModel CONSTANT)
    // The spinner fills the page only while nothing is listed yet.
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY contentChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY contentChanged)
    QML_ELEMENT

public:
    explicit ParentTeacherMeetingsScreenState(QObject *parent = nullptr);
    ~ParentTeacherMeetingsScreenState() override;

    RowListModel *meetingModel() { return &m_cards; }
    const QList<parent_teacher_meetings::Card> &meetings() const { return m_cards.rows(); }
    bool showsSpinner() const { return loading() && m_meetings.isEmpty(); }
    bool showsEmpty() const { return !loading() && m_meetings.isEmpty(); }
    const QList<Json> &meetingList() const { return m_meetings; }

signals:
    void contentChanged();
    void meetingsChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;

private:
    QList<Json> m_meetings;
    TypedRowModel<parent_teacher_meetings::Card> m_cards{this};
};
