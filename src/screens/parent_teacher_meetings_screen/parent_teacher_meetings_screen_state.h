#pragma once

#include "quillmar_export.h"
#include "services/json.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>

namespace screens {
class LoadTracker;
}

class SessionController;

// The confirmed parent-teacher meetings of the signed-in user, read only. Loads when its
// properties are set and on every pull; it does not follow the session.
class QUILLMAR_EXPORT ParentTeacherMeetingsScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY contentChanged)
    // The message of the last failed load; empty once a load succeeds.
    Q_PROPERTY(QString error READ error NOTIFY contentChanged)
    // [{title, schedule, student, teacher, status}] in the server's order.
    Q_PROPERTY(QVariantList meetings READ meetings NOTIFY meetingsChanged)
    // The spinner fills the page only while nothing is listed yet.
    Q_PROPERTY(bool showsSpinner READ showsSpinner NOTIFY contentChanged)
    Q_PROPERTY(bool showsEmpty READ showsEmpty NOTIFY contentChanged)
    QML_ELEMENT

public:
    explicit ParentTeacherMeetingsScreenState(QObject *parent = nullptr);
    ~ParentTeacherMeetingsScreenState() override;

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);
    bool loading() const { return m_loading; }
    QString error() const { return m_error.value_or(QString()); }
    QVariantList meetings() const;
    bool showsSpinner() const { return m_loading && m_meetings.isEmpty(); }
    bool showsEmpty() const { return !m_loading && m_meetings.isEmpty(); }
    const QList<Json> &meetingList() const { return m_meetings; }

    // Reloads the list; the task ends with the load (the pull-to-refresh waits for it).
    Q_INVOKABLE QCoro::QmlTask load();
    QCoro::Task<> reload();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void contentChanged();
    void meetingsChanged();

private:
    void setLoading(bool loading);

    QPointer<SessionController> m_session;
    bool m_loading = true;
    // Only the latest load started may change what is shown: an older, slower answer is stale.
    screens::LoadTracker *m_loads;
    std::optional<QString> m_error;
    QList<Json> m_meetings;
};
