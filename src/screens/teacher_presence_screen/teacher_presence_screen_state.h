#pragma once

#include "quillmar_export.h"
#include "services/api_request.h"
#include "services/json.h"

#include <functional>
#include <optional>
#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/QQmlParserStatus>
#include <QtQml/qqmlregistration.h>

class ApiClient;
class SessionController;

// The teachers' check-in board: today's planned sessions with a check-in by scanned code or by
// hand, the check-ins with a manual check-out of the open ones, the teacher's own QR code, the
// part-time payroll summary and, for administrators, the automatic-closing setting. Everything
// comes from one overview that loads when QML has created the state; a failed reload keeps the
// previous overview. It does not follow the session: the administrator test is read on demand.
class QUILLMAR_EXPORT TeacherPresenceScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_MOC_INCLUDE("controllers/session_controller.h")
    Q_PROPERTY(SessionController *session READ session WRITE setSession NOTIFY sessionChanged REQUIRED)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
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
    // [{title, details}] in the server's order.
    Q_PROPERTY(QVariantList sessions READ sessions NOTIFY overviewChanged)
    // [{title, entry, status, open}] in the server's order.
    Q_PROPERTY(QVariantList attendance READ attendance NOTIFY overviewChanged)
    QML_ELEMENT

public:
    explicit TeacherPresenceScreenState(QObject *parent = nullptr);
    ~TeacherPresenceScreenState() override;

    SessionController *session() const { return m_session; }
    void setSession(SessionController *session);

    // True from creation until the first load ends, and during every load.
    bool loading() const { return !m_loadEnded || m_runningLoads > 0; }
    bool busy() const { return m_busy; }
    QString error() const { return m_error.value_or(QString()); }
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
    QVariantList sessions() const;
    QVariantList attendance() const;

    // Pull to refresh: the task ends when the load does.
    Q_INVOKABLE QCoro::QmlTask load();
    // "Réessayer": the same load, not awaited.
    Q_INVOKABLE void retry();
    // "Manuel" or "Scanner" of the planned session at `row`: method "manual" or "scan".
    Q_INVOKABLE void checkIn(int row, const QString &method);
    // "Clôturer" of the check-in at `row`.
    Q_INVOKABLE void checkOut(int row);
    // "Réglages", administrators only.
    Q_INVOKABLE void openSettings();

    // The operations themselves, for the actions above and for tests that await them.
    QCoro::Task<> reload();
    QCoro::Task<> checkInFlow(Json timetableSession, QString method);
    QCoro::Task<> checkOutFlow(Json checkIn);
    QCoro::Task<> settingsFlow();

    void classBegin() override {}
    void componentComplete() override;

signals:
    void sessionChanged();
    void loadingChanged();
    void busyChanged();
    void errorChanged();
    void bodyChanged();
    void overviewChanged();

private:
    // The code typed or read by the scanner into the code dialog, trimmed; none when cancelled.
    QCoro::Task<std::optional<QString>> scanCode();
    // Sends one check-in or check-out with the board's buttons disabled, then reloads the board.
    // Whether the server said it queued the change; none when it was refused (the snack bar
    // tells why) or the state went away.
    QCoro::Task<std::optional<bool>> sendThenReload(std::function<QCoro::Task<MutationOutcome>(ApiClient &)> send);
    QList<Json> history() const;
    void beginLoad();
    void endLoad();
    void setError(std::optional<QString> error);
    void setBusy(bool busy);
    void showSnackBar(const QString &text) const;

    QPointer<SessionController> m_session;
    std::optional<Json> m_overview;
    std::optional<QString> m_error;
    int m_runningLoads = 0;
    bool m_loadEnded = false;
    // Loads may overlap (a pull during the reload of a check-in): an answer older than the one
    // on screen must not bring back the board as it was before the check-in.
    quint64 m_startedLoads = 0;
    quint64 m_shownLoad = 0;
    bool m_busy = false;
};
