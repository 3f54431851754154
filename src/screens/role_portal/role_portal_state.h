#pragma once

#include "models/student_summary.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "screens/dashboard/dashboard_routes.h"
#include "screens/role_portal/portal_rules.h"
#include "services/json.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <optional>

class QQmlComponent;

// The portal of parents, pupils and teachers: the pupils the user follows, five short module
// lists loaded together, and everything the page shows of them, ready to lay out. It loads once
// when QML has created it; each successful load replaces every list at once, and a failed one
// keeps the previous lists behind the error.
class QUILLMAR_EXPORT RolePortalScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_MOC_INCLUDE(<QtQml / QQmlComponent>)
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
    Q_PROPERTY(QString body READ body NOTIFY bodyChanged)
    QML_ELEMENT

public:
    explicit RolePortalScreenState(QObject *parent = nullptr);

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
    // What follows the header and the selector: "error", "spinner" or "content".
    QString body() const;

    // "Réessayer": the same reload as the pull's, not awaited.
    Q_INVOKABLE void retry();
    // A chip of the child selector, the one already selected included; the newest choice wins.
    Q_INVOKABLE void selectStudent(qint64 id);
    // A quick link or "Tout voir".
    Q_INVOKABLE void openModule(const QString &key);
    Q_INVOKABLE double overviewTileAspect(double gridWidth) const { return portal::overviewTileAspect(gridWidth); }

    // The screen opened for a module key, with its properties besides the session.
    ScreenRoute routeFor(const QString &key) const;
    // The portal's own routing rows, for listings of unbuilt screens.
    static QList<DashboardRoutes::Entry> entries();

signals:
    void viewChanged();
    void shownStudentChanged();
    void bodyChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;
    void sessionReplaced() override;

private:
    struct Loaded {
        QList<StudentSummary> students;
        std::optional<qint64> studentId;
        portal::Lists lists;
    };

    portal::Kind currentKind() const;
    void apply(Loaded loaded);

    QMetaObject::Connection m_sessionConnection;
    QList<StudentSummary> m_students;
    std::optional<qint64> m_studentId;
    // The pupil last chosen on the selector, until a load for them is shown: a pull or a retry
    // that overtakes the choice's load asks for that pupil too, not for the one shown before.
    std::optional<qint64> m_chosenStudentId;
    portal::Lists m_lists;
    bool m_loadedOnce = false;
};
