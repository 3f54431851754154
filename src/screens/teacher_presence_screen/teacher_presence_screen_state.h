#pragma once

#include "models/row_list_model.h"
#include "quillmar_export.h"
#include "screens/common/loadable_screen_state.h"
#include "services/api_request.h"
#include "services/json.h"

#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

class ApiClient;
class SessionController;

// The teachers' check-in board: today's planned sessions with a check-in by scanned code or by
// hand, the check-ins with a manual check-out of the open ones, the teacher's own QR code, the
// part-time payroll summary and, for administrators, the automatic-closing setting. Everything
// comes from one overview that loads when QML has created the state; a failed reload keeps the
// previous overview. It does not follow the session: the administrator test is read on demand.
class QUILLMAR_EXPORT TeacherPresenceScreenState : public LoadableScreenState {
    Q_OBJECT
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    // "spinner", "error" or "content".
    Q_PROPERTY(QString body READ body NOTIFY bodyChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY overviewChanged)
    Q_PROPERTY(int openCount READ openCount NOTIFY overviewChanged)
    Q_PROPERTY(bool autoClose READ autoClose NOTIFY overviewChanged)
    Q_PROPERTY(QString openCountText READ openCountText NOTIFY overviewChanged)
    Q_PROPERTY(QString autoCloseText READ autoCloseText NOTIFY overviewChanged)
    // {source, teacherName}; an empty map when the card is hidden.
    Q_PROPERTY(QVariantMap qr READ qr NOTIFY overviewChanged)
    Q_PROPERTY(bool showsPayroll READ showsPayroll NOTIFY overviewChanged)
    Q_PROPERTY(QString payrollText READ payrollText NOTIFY overviewChanged)
    // SessionRow in the server's order.
    Q_PROPERTY(RowListModel *sessions READ sessions CONSTANT)
    // AttendanceRow in the server's order.
    Q_PROPERTY(RowListModel *attendance READ attendance CONSTANT)
    QML_ELEMENT

public:
    // A planned session; its buttons check in by its place in the list.
    struct SessionRow {
        QString title;
        QString details;
        static QList<RowRole<SessionRow>> roles()
        {
            return {{"title", &SessionRow::title}, {"details", &SessionRow::details}};
        }
    };
    // A check-in; "Clôturer" closes it by its place in the list while it is open.
    struct AttendanceRow {
        QString title;
        QString entryText;
        QString statusText;
        bool open = false;
        static QList<RowRole<AttendanceRow>> roles()
        {
            return {{"title", &AttendanceRow::title},
                    {"entryText", &AttendanceRow::entryText},
                    {"statusText", &AttendanceRow::statusText},
                    {"open", &AttendanceRow::open}};
        }
    };

    explicit TeacherPresenceScreenState(QObject *parent = nullptr);
    ~TeacherPresenceScreenState() override;

    bool busy() const { return m_busy; }
    QString body() const;
    const std::optional<Json> &overview() const { return m_overview; }

    bool isAdmin() const;
    int openCount() const;
    bool autoClose() const;
    QString openCountText() const;
    QString autoCloseText() const;
    QVariantMap qr() const;
    bool showsPayroll() const;
    QString payrollText() const;
    RowListModel *sessions() const { return m_sessions; }
    RowListModel *attendance() const { return m_attendance; }
    const QList<SessionRow> &sessionRows() const { return m_sessions->rows(); }
    const QList<AttendanceRow> &attendanceRows() const { return m_attendance->rows(); }

    // "Réessayer": the same load, not awaited.
    Q_INVOKABLE void retry();
    // "Manuel" or "Scanner" of the planned session at `row`: method "manual" or "scan".
    Q_INVOKABLE void checkIn(int row, const QString &method);
    // "Clôturer" of the check-in at `row`.
    Q_INVOKABLE void checkOut(int row);
    // "Réglages", administrators only.
    Q_INVOKABLE void openSettings();

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> checkInFlow(Json timetableSession, QString method);
    QCoro::Task<> checkOutFlow(Json checkIn);
    QCoro::Task<> settingsFlow();

signals:
    void busyChanged();
    void bodyChanged();
    void overviewChanged();

protected:
    QCoro::Task<Apply> fetch(QPointer<SessionController> session, const screens::LoadTracker::Load &load) override;
    // The administrator test reads the session's user.
    void sessionReplaced() override { emit overviewChanged(); }

private:
    // The code typed or read by the scanner into the code dialog, trimmed; none when cancelled.
    QCoro::Task<std::optional<QString>> scanCode();
    // Sends one check-in or check-out with the board's buttons disabled, then reloads the board.
    // Whether the server said it queued the change; none when it was refused (the snack bar
    // tells why) or the state went away.
    QCoro::Task<std::optional<bool>> sendThenReload(std::function<QCoro::Task<MutationOutcome>(ApiClient &)> send);
    QList<Json> history() const;
    // Notifies the view only when what it shows changes: loading and error alone often leave
    // the board as it was.
    void updateBody();
    void setBusy(bool busy);
    void showSnackBar(const QString &text) const;

    std::optional<Json> m_overview;
    TypedRowModel<SessionRow> *m_sessions;
    TypedRowModel<AttendanceRow> *m_attendance;
    QString m_body;
    bool m_busy = false;
};
