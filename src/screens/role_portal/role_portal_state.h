#pragma once

#include "models/student_summary.h"
#include "quillmar_export.h"
#include "screens/dashboard/dashboard_routes.h"
#include "screens/role_portal/portal_rules.h"
#include "services/json.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

#include <optional>

class QQmlComponent;
class SessionController;

// The portal of parents, pupils and teachers: the pupils the user follows, five short module
// lists loaded together, and everything the page shows of them, ready to lay out. It loads once
// when QML has created it; each successful load replaces every list at once, and a failed one
// keeps the previous lists behind the error.
class QUILLMAR_EXPORT RolePortalScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_MOC_INCLUDE(<QtQml / QQmlComponent>)
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged REQUIRED)
    Q_PROPERTY(QString kind READ kind NOTIFY viewChanged)
    Q_PROPERTY(QVariantMap header READ header NOTIFY viewChanged)
    Q_PROPERTY(bool showSelector READ showSelector NOTIFY viewChanged)
    Q_PROPERTY(QVariantList students READ students NOTIFY viewChanged)
    Q_PROPERTY(QVariant selectedStudentId READ selectedStudentId NOTIFY viewChanged)
    Q_PROPERTY(QString shownStudentKey READ shownStudentKey NOTIFY shownStudentChanged)
    Q_PROPERTY(QVariantList counters READ counters NOTIFY viewChanged)
    Q_PROPERTY(QVariantList quickLinks READ quickLinks NOTIFY viewChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY viewChanged)
    Q_PROPERTY(QVariantList notes READ notes NOTIFY viewChanged)
    Q_PROPERTY(QQmlComponent *notesView READ notesView CONSTANT)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString body READ body NOTIFY bodyChanged)
    QML_ELEMENT

public:
    explicit RolePortalScreenState(QObject *parent = nullptr);

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);

    QString kind() const { return portal::kindName(currentKind()); }
    QVariantMap header() const;
    bool showSelector() const;
    // [{id, fullName, initials}] in list order.
    QVariantList students() const;
    // The pupil the lists are for; null for a teacher or before the first load.
    QVariant selectedStudentId() const;
    // Changes whenever the page shows another pupil (the overview grid enters again).
    QString shownStudentKey() const;
    // [{label, value, icon}]
    QVariantList counters() const;
    // [{label, key, icon}]
    QVariantList quickLinks() const;
    // [{title, caption, icon, emptyText, moduleKey, delay, notesByStudent, empty,
    //   rows: [{title, subtitle, trailing, hasTrailing, dot, hasDot}]}]
    QVariantList sections() const;
    // The loaded grades as QML values, for the grades grouped per pupil.
    QVariantList notes() const;
    // The view of the grades grouped per pupil; null while the module has none.
    QQmlComponent *notesView() const;
    bool loading() const { return m_runningLoads > 0; }
    QString error() const { return m_error; }
    // What follows the header and the selector: "error", "spinner" or "content".
    QString body() const;

    void classBegin() override {}
    void componentComplete() override;

    // Pull to refresh: reloads for the current pupil and completes when the load has ended.
    Q_INVOKABLE QCoro::QmlTask load();
    // "Réessayer": the same reload, not awaited.
    Q_INVOKABLE void retry();
    // A chip of the child selector, the one already selected included.
    Q_INVOKABLE void selectStudent(qint64 id);
    // A quick link or "Tout voir".
    Q_INVOKABLE void openModule(const QString &key);
    Q_INVOKABLE double overviewTileAspect(double gridWidth) const { return portal::overviewTileAspect(gridWidth); }

    // The screen opened for a module key, with its properties besides the session.
    ScreenRoute routeFor(const QString &key) const;
    // The portal's own routing rows, for listings of unbuilt screens.
    static QList<DashboardRoutes::Entry> entries();

signals:
    void sessionChanged();
    void viewChanged();
    void shownStudentChanged();
    void loadingChanged();
    void errorChanged();
    void bodyChanged();

private:
    struct Loaded {
        QList<StudentSummary> students;
        std::optional<qint64> studentId;
        portal::Lists lists;
    };

    QCoro::Task<> doLoad(std::optional<qint64> studentId);
    static QCoro::Task<Loaded> fetch(SessionController *session, portal::Kind kind, std::optional<qint64> requested,
                                     std::optional<qint64> current);
    portal::Kind currentKind() const;
    void beginLoad();
    void endLoad();
    void setError(const QString &error);
    void apply(Loaded loaded);

    QPointer<SessionController> m_session;
    QMetaObject::Connection m_sessionConnection;
    QList<StudentSummary> m_students;
    std::optional<qint64> m_studentId;
    portal::Lists m_lists;
    int m_runningLoads = 0;
    QString m_error;
    bool m_completed = false;
    bool m_loadedOnce = false;
};
