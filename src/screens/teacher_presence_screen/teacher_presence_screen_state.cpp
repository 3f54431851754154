#include "screens/teacher_presence_screen/teacher_presence_screen_state.h"

#include "controllers/session_controller.h"
#include "models/qml_values.h"
#include "models/record_fields.h"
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

TeacherPresenceScreenState::TeacherPresenceScreenState(QObject *parent) : QObject(parent) {}

TeacherPresenceScreenState::~TeacherPresenceScreenState() = default;

void TeacherPresenceScreenState::setSession(SessionController *session)
{
    if (m_session == session)
        return;
    m_session = session;
    emit sessionChanged();
    emit overviewChanged();
}

void TeacherPresenceScreenState::componentComplete()
{
    retry();
}

QString TeacherPresenceScreenState::body() const
{
    if (m_overview)
        return QStringLiteral("content");
    if (loading())
        return QStringLiteral("spinner");
    return m_error ? QStringLiteral("error") : QStringLiteral("content");
}

bool TeacherPresenceScreenState::isAdmin() const
{
    return m_session && m_session->user() && tp::isAdmin(m_session->user()->roles);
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

QVariantList TeacherPresenceScreenState::sessions() const
{
    QVariantList rows;
    if (!m_overview)
        return rows;
    for (const Json &session : tp::objectItems(*m_overview, "sessions"))
        rows.append(QVariantMap{{QStringLiteral("title"), tp::sessionTitle(session)},
                                {QStringLiteral("details"), tp::sessionDetails(session)}});
    return rows;
}

QVariantList TeacherPresenceScreenState::attendance() const
{
    QVariantList rows;
    for (const Json &checkIn : history())
        rows.append(QVariantMap{{QStringLiteral("title"), tp::attendanceTitle(checkIn)},
                                {QStringLiteral("entry"), tp::entryText(checkIn)},
                                {QStringLiteral("status"), tp::statusText(checkIn)},
                                {QStringLiteral("open"), tp::isOpen(checkIn)}});
    return rows;
}

QCoro::QmlTask TeacherPresenceScreenState::load()
{
    return reload();
}

void TeacherPresenceScreenState::retry()
{
    quillmar::startDetached(reload());
}

void TeacherPresenceScreenState::checkIn(int row, const QString &method)
{
    const QList<Json> items = m_overview ? tp::objectItems(*m_overview, "sessions") : QList<Json>();
    if (m_busy || row < 0 || row >= items.size())
        return;
    quillmar::startDetached(checkInFlow(items.at(row), method == tp::kScan ? tp::kScan : tp::kManual));
}

void TeacherPresenceScreenState::checkOut(int row)
{
    const QList<Json> items = history();
    if (m_busy || row < 0 || row >= items.size())
        return;
    quillmar::startDetached(checkOutFlow(items.at(row)));
}

void TeacherPresenceScreenState::openSettings()
{
    if (isAdmin())
        quillmar::startDetached(settingsFlow());
}

QCoro::Task<> TeacherPresenceScreenState::reload()
{
    const QPointer<TeacherPresenceScreenState> self(this);
    const QPointer<SessionController> session = m_session;
    if (!session)
        co_return;
    const quint64 load = ++m_startedLoads;
    beginLoad();
    const screens::ScopeEnd scope([self] {
        if (self)
            self->endLoad();
    });
    try {
        QCoro::Task<Json> request = session->api().academic().teacherPresenceOverview();
        Json answer = co_await std::move(request);
        if (!self || load < m_shownLoad)
            co_return;
        m_shownLoad = load;
        const QString before = body();
        m_overview = std::move(answer);
        setError(std::nullopt);
        emit overviewChanged();
        if (body() != before)
            emit bodyChanged();
    } catch (const ApiException &failure) {
        if (self && load >= m_shownLoad)
            self->setError(failure.message());
    }
}

QCoro::Task<> TeacherPresenceScreenState::checkInFlow(Json timetableSession, QString method)
{
    const QPointer<TeacherPresenceScreenState> self(this);
    const QPointer<SessionController> session = m_session;
    const std::optional<qint64> id = tp::itemId(timetableSession);
    if (!session || !id)
        co_return;
    std::optional<QString> code;
    if (method == tp::kScan) {
        QCoro::Task<std::optional<QString>> asked = scanCode();
        code = co_await std::move(asked);
        if (!self || !session || !code || code->isEmpty())
            co_return;
    }
    QCoro::Task<std::optional<bool>> sent = sendThenReload([method, code, sessionId = *id](ApiClient &api) {
        return api.academic().teacherCheckIn(method, code, sessionId);
    });
    const std::optional<bool> queued = co_await std::move(sent);
    if (self && queued)
        showSnackBar(tp::checkInDoneText(*queued));
}

QCoro::Task<> TeacherPresenceScreenState::checkOutFlow(Json checkIn)
{
    const std::optional<qint64> id = tp::itemId(checkIn);
    if (!m_session || !id)
        co_return;
    QCoro::Task<std::optional<bool>> sent =
        sendThenReload([checkInId = *id](ApiClient &api) { return api.academic().teacherCheckOut(checkInId); });
    co_await std::move(sent);
}

QCoro::Task<std::optional<bool>>
TeacherPresenceScreenState::sendThenReload(std::function<QCoro::Task<MutationOutcome>(ApiClient &)> send)
{
    const QPointer<TeacherPresenceScreenState> self(this);
    const QPointer<SessionController> session = m_session;
    if (!session)
        co_return std::nullopt;
    setBusy(true);
    const screens::ScopeEnd scope([self] {
        if (self)
            self->setBusy(false);
    });
    bool queued = false;
    try {
        QCoro::Task<MutationOutcome> request = send(session->api());
        queued = (co_await std::move(request)).queued;
    } catch (const ApiException &failure) {
        if (self)
            showSnackBar(failure.message());
        co_return std::nullopt;
    }
    if (!self)
        co_return std::nullopt;
    QCoro::Task<> reloading = reload();
    co_await std::move(reloading);
    co_return queued;
}

QCoro::Task<> TeacherPresenceScreenState::settingsFlow()
{
    const QPointer<TeacherPresenceScreenState> self(this);
    const QPointer<SessionController> session = m_session;
    if (!session)
        co_return;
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
    QCoro::Task<QVariant> dialog = screens::openDialog(this, kSettingsDialog, std::move(properties));
    const QVariant result = co_await std::move(dialog);
    // "Enregistrer" gives the switch's value; "Annuler" and a dismissal give nothing.
    const Json chosen = qmlvalues::toJson(result);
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
    QCoro::Task<QVariant> dialog = screens::openDialog(this, kScanDialog, {});
    const QVariant result = co_await std::move(dialog);
    // "Valider" gives the field's text; "Annuler" and a dismissal give nothing.
    if (result.typeId() != QMetaType::QString)
        co_return std::nullopt;
    co_return result.toString().trimmed();
}

void TeacherPresenceScreenState::beginLoad()
{
    const QString before = body();
    if (m_runningLoads++ == 0 && m_loadEnded)
        emit loadingChanged();
    if (body() != before)
        emit bodyChanged();
}

void TeacherPresenceScreenState::endLoad()
{
    const QString before = body();
    const bool wasLoading = loading();
    --m_runningLoads;
    m_loadEnded = true;
    if (loading() != wasLoading)
        emit loadingChanged();
    if (body() != before)
        emit bodyChanged();
}

void TeacherPresenceScreenState::setError(std::optional<QString> error)
{
    if (m_error == error)
        return;
    const QString before = body();
    m_error = std::move(error);
    emit errorChanged();
    if (body() != before)
        emit bodyChanged();
}

void TeacherPresenceScreenState::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void TeacherPresenceScreenState::showSnackBar(const QString &text) const
{
    SnackBars::instance()->show(text);
}
