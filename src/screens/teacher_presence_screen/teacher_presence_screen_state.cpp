/*
 * Drives the teachers' check-in board from one overview JSON. `fetch` returns a closure that
 * stores the answer and rebuilds both row models from it, while the counts, QR card and payroll
 * text are derived again from `m_overview` on each read. Row actions look their item up by index
 * in the same `objectItems` lists and start detached flows. Check-in and check-out go through
 * `sendThenReload`, which marks the board busy, sends, reports refusals in a snack bar and
 * reloads. `m_body` caches `body()` so that `bodyChanged` fires only when the shown state really
 * changes.
 */
#include "screens/teacher_presence_screen/teacher_presence_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "models/record_fields.h"
#include "screens/common/assign_changed.h"
#include "screens/common/scope_end.h"
#include "screens/common/screen_components.h"
#include "screens/teacher_presence_screen/teacher_presence_rules.h"
#include "services/academic_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "widgets/snack_bars/snack_bars.h"

#include <functional>
#include <utility>

namespace tp = teacher_presence;

namespace {

const QString kScanDialog = QStringLiteral("TeacherPresenceScanDialog");
const QString kSettingsDialog = QStringLiteral("TeacherPresenceSettingsDialog");

} // namespace

TeacherPresenceScreenState::TeacherPresenceScreenState(QObject *parent)
    : LoadableScreenState(parent, {.loadingAtStart = true, .errorClearsAtStart = false})
    , m_sessions(new TypedRowModel<SessionRow>(this))
    , m_attendance(new TypedRowModel<AttendanceRow>(this))
{
    // Seeded before the connections so the first `updateBody` compares with the true starting
    // value; left empty, the first loading or error signal would always emit even when nothing
    // changed.
    m_body = body();
    connect(this, &LoadableScreenState::loadingChanged, this, &TeacherPresenceScreenState::updateBody);
    connect(this, &LoadableScreenState::errorChanged, this, &TeacherPresenceScreenState::updateBody);
}

TeacherPresenceScreenState::~TeacherPresenceScreenState() = default;

QString TeacherPresenceScreenState::body() const
{
    // Once an overview exists it stays on screen during a reload and after a failed one; the
    // spinner and the error page appear only before the first success.
    if (m_overview)
        return QStringLiteral("content");
    if (loading())
        return QStringLiteral("spinner");
    return hasError() ? QStringLiteral("error") : QStringLiteral("content");
}

bool TeacherPresenceScreenState::isAdmin() const
{
    // Each link is checked, so a missing session or user simply means not an administrator.
    return session() && session()->user() && tp::isAdmin(session()->user()->roles);
}

QList<Json> TeacherPresenceScreenState::history() const
{
    return m_overview ? tp::objectItems(*m_overview, "attendance") : QList<Json>();
}

int TeacherPresenceScreenState::openCount() const
{
    return tp::openCount(history());
}

bool TeacherPresenceScreenState::autoClose() const
{
    return m_overview && tp::autoClose(*m_overview);
}

QString TeacherPresenceScreenState::openCountText() const
{
    return tp::openCountText(openCount());
}

QString TeacherPresenceScreenState::autoCloseText() const
{
    return tp::autoCloseText(autoClose());
}

// An empty map hides the card: no overview yet, no "teacher_qr" object, or an image that does not
// decode.
QVariantMap TeacherPresenceScreenState::qr() const
{
    if (!m_overview)
        return {};
    const std::optional<Json> qr = record_fields::object(*m_overview, "teacher_qr");
    const std::optional<QByteArray> image = qr ? tp::qrImage(*qr) : std::nullopt;
    if (!image)
        return {};
    return {{QStringLiteral("source"), tp::imageSource(*image)},
            {QStringLiteral("teacherName"), tp::qrTeacherName(*qr)}};
}

bool TeacherPresenceScreenState::showsPayroll() const
{
    return m_overview && record_fields::object(*m_overview, "payroll_summary").has_value();
}

QString TeacherPresenceScreenState::payrollText() const
{
    const std::optional<Json> summary =
        m_overview ? record_fields::object(*m_overview, "payroll_summary") : std::nullopt;
    return summary ? tp::payrollText(*summary) : QString();
}

void TeacherPresenceScreenState::retry()
{
    quillmar::startDetached(reload());
}

void TeacherPresenceScreenState::checkIn(int row, const QString &method)
{
    // Rejected while a send is in progress or when the row is out of range. Any method other than
    // "scan" is sent as "manual".
    const QList<Json> items = m_overview ? tp::objectItems(*m_overview, "sessions") : QList<Json>();
    if (m_busy || row < 0 || row >= items.size())
        return;
    quillmar::startDetached(checkInFlow(items.at(row), method == tp::kScan ? tp::kScan : tp::kManual));
}

void TeacherPresenceScreenState::checkOut(int row)
{
    // Indexes the same attendance list the rows were built from, so `row` picks the check-in the
    // user saw.
    const QList<Json> items = history();
    if (m_busy || row < 0 || row >= items.size())
        return;
    quillmar::startDetached(checkOutFlow(items.at(row)));
}

void TeacherPresenceScreenState::openSettings()
{
    // For non-administrators the action does nothing at all.
    if (isAdmin())
        quillmar::startDetached(settingsFlow());
}

QCoro::Task<LoadableScreenState::Apply> TeacherPresenceScreenState::fetch(QPointer<SessionController> session,
                                                                          const screens::LoadTracker::Load &)
{
    QCoro::Task<Json> request = session->api().academic().teacherPresenceOverview();
    Json answer = co_await std::move(request);
    // Nothing changes while the request runs; the answer is moved into the closure and the state
    // changes only when that closure is applied.
    co_return [this, answer = std::move(answer)]() mutable {
        m_overview = std::move(answer);
        QList<SessionRow> sessions;
        for (const Json &planned : tp::objectItems(*m_overview, "sessions"))
            sessions.append({tp::sessionTitle(planned), tp::sessionDetails(planned)});
        m_sessions->setRows(std::move(sessions));
        QList<AttendanceRow> attendance;
        // `history()` reads `m_overview`, already replaced above, so the attendance rows come from
        // the new answer.
        for (const Json &checkIn : history())
            attendance.append(
                {tp::attendanceTitle(checkIn), tp::entryText(checkIn), tp::statusText(checkIn), tp::isOpen(checkIn)});
        m_attendance->setRows(std::move(attendance));
        emit overviewChanged();
        // Called after `m_overview` is set, so a board that was showing the spinner or the error
        // now switches to "content".
        updateBody();
    };
}

QCoro::Task<> TeacherPresenceScreenState::checkInFlow(Json timetableSession, QString method)
{
    // Kept because the state can be destroyed while any of the awaits below is pending; every step
    // after an await checks it first.
    const QPointer<TeacherPresenceScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    const std::optional<qint64> id = tp::itemId(timetableSession);
    // An item without a numeric id, or no session, ends the flow without any request or message.
    if (!session || !id)
        co_return;
    std::optional<QString> code;
    if (method == tp::kScan) {
        QCoro::Task<std::optional<QString>> asked = scanCode();
        code = co_await std::move(asked);
        // A cancelled dialog or an empty code ends the flow before any request is sent.
        if (!self || !session || !code || code->isEmpty())
            co_return;
    }
    // `method`, `code` and the id are captured by value, so the request does not depend on this
    // coroutine's locals.
    QCoro::Task<std::optional<bool>> sent = sendThenReload([method, code, sessionId = *id](ApiClient &api) {
        return api.academic().teacherCheckIn(method, code, sessionId);
    });
    const std::optional<bool> queued = co_await std::move(sent);
    // Confirms only an accepted change; a refusal has already shown its own message inside
    // `sendThenReload`.
    if (self && queued)
        showSnackBar(tp::checkInDoneText(*queued));
}

QCoro::Task<> TeacherPresenceScreenState::checkOutFlow(Json checkIn)
{
    const std::optional<qint64> id = tp::itemId(checkIn);
    if (!session() || !id)
        co_return;
    QCoro::Task<std::optional<bool>> sent =
        sendThenReload([checkInId = *id](ApiClient &api) { return api.academic().teacherCheckOut(checkInId); });
    // The outcome is not used: a check-out shows no confirmation, only a refusal message.
    co_await std::move(sent);
}

QCoro::Task<std::optional<bool>>
TeacherPresenceScreenState::sendThenReload(std::function<QCoro::Task<MutationOutcome>(ApiClient &)> send)
{
    const QPointer<TeacherPresenceScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return std::nullopt;
    setBusy(true);
    // Clears busy on every way out of the coroutine, the early refusal return included; it checks
    // `self` because the state may be gone by then.
    const screens::ScopeEnd scope([self] {
        if (self)
            self->setBusy(false);
    });
    bool queued = false;
    try {
        QCoro::Task<MutationOutcome> request = send(session->api());
        // Only the queued flag is kept; an `ApiException` thrown by the request is caught just
        // below.
        queued = (co_await std::move(request)).queued;
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(failure.message());
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    // The reload runs while still busy, so the buttons stay disabled until the board shows the
    // server's new state.
    QCoro::Task<> reloading = reload();
    co_await std::move(reloading);
    co_return queued;
}

QCoro::Task<> TeacherPresenceScreenState::settingsFlow()
{
    const QPointer<TeacherPresenceScreenState> self(this);
    const QPointer<SessionController> session = this->session();
    if (!session)
        co_return;
    // Fetched at the moment the dialog opens instead of read from the overview, so the switch
    // starts from the server's current value.
    Json settings;
    try {
        QCoro::Task<Json> request = session->api().academic().teacherPresenceSettings();
        settings = co_await std::move(request);
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(failure.message());
        co_return;
    }
    if (!self || !session)
        co_return;
    QVariantMap properties{{QStringLiteral("autoClose"), tp::autoClose(settings)}};
    QCoro::Task<DialogResult> dialog = screens::openDialog(this, kSettingsDialog, std::move(properties));
    const DialogResult result = co_await std::move(dialog);
    // "Enregistrer" gives the switch's value; "Annuler" and a dismissal give nothing.
    const Json chosen = result ? qmlvalues::toJson(*result) : Json();
    // Anything but a boolean, which is what a cancel or dismissal gives, ends the flow without
    // saving.
    if (!self || !session || !chosen.is_boolean())
        co_return;
    try {
        QCoro::Task<Json> request = session->api().academic().updateTeacherPresenceSettings(chosen.get<bool>());
        co_await std::move(request);
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(failure.message());
        co_return;
    }
    if (self)
        showSnackBar(tp::kSettingsSaved);
}

QCoro::Task<std::optional<QString>> TeacherPresenceScreenState::scanCode()
{
    QCoro::Task<DialogResult> dialog = screens::openDialog(this, kScanDialog, {});
    const DialogResult result = co_await std::move(dialog);
    // "Valider" gives the field's text; "Annuler" and a dismissal give nothing.
    if (!result || result->typeId() != QMetaType::QString)
        co_return std::nullopt;
    // Trimmed here, so a code of blanks only becomes empty and `checkInFlow` treats it as a
    // cancel.
    co_return result->toString().trimmed();
}

void TeacherPresenceScreenState::updateBody()
{
    // Emits only when the computed body differs from the cached one, and stores the new value.
    if (screens::assignChanged(m_body, body()))
        emit bodyChanged();
}

void TeacherPresenceScreenState::setBusy(bool busy)
{
    // Repeated values emit nothing, so setting busy to false twice sends no extra signal.
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void TeacherPresenceScreenState::showSnackBar(const QString &text) const
{
    SnackBars::showFor(this, text);
}
