/*
 * Holds the values of the activity creation dialog and runs date-then-time picking and saving as
 * detached coroutines. Every setter goes through assign, so the single valuesChanged signal covers
 * all fields and fires only on a real change. Both flows re-check a QPointer to this object and
 * the m_ended flag after each await. This is needed because the dialog may close, ending or
 * deleting the state, while a picker or the request is still pending. On save, the fields are
 * turned into a request body by extracurricular::createBody.
 */
#include "screens/extracurricular_activity_management_screen/extracurricular_activity_form_state.h"

#include "controllers/session_controller.h"
#include "screens/common/day_time_picking.h"
#include "screens/common/scope_end.h"
#include "screens/common/screen_components.h"
#include "screens/extracurricular_activity_management_screen/extracurricular_rules.h"
#include "services/academic_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "widgets/snack_bars/snack_bars.h"

#include <QtCore/QVariantMap>

ExtracurricularActivityFormState::ExtracurricularActivityFormState(SessionController *session, QDateTime start,
                                                                   QObject *context, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_context(context)
    , m_kind(extracurricular::kinds().first().toMap().value(QStringLiteral("value")).toString())
    , m_start(std::move(start))
{
}

QVariantList ExtracurricularActivityFormState::kinds() const
{
    return extracurricular::kinds();
}

void ExtracurricularActivityFormState::setKind(const QString &kind)
{
    assign(m_kind, kind);
}
void ExtracurricularActivityFormState::setTitle(const QString &text)
{
    assign(m_title, text);
}
void ExtracurricularActivityFormState::setLocation(const QString &text)
{
    assign(m_location, text);
}
void ExtracurricularActivityFormState::setCapacity(const QString &text)
{
    assign(m_capacity, text);
}
void ExtracurricularActivityFormState::setDescription(const QString &text)
{
    assign(m_description, text);
}
void ExtracurricularActivityFormState::setParentAuthorization(bool required)
{
    assign(m_parentAuthorization, required);
}

QString ExtracurricularActivityFormState::startLabel() const
{
    return extracurricular::dialogStartLabel(m_start);
}

void ExtracurricularActivityFormState::pickDateTime()
{
    quillmar::startDetached(pickDateTimeFlow());
}

void ExtracurricularActivityFormState::save()
{
    quillmar::startDetached(saveFlow());
}

QCoro::Task<> ExtracurricularActivityFormState::pickDateTimeFlow()
{
    const QPointer<ExtracurricularActivityFormState> self(this);
    // Without a context object there is no engine to open the pickers, so nothing happens.
    if (!m_context || m_ended)
        co_return;
    QCoro::Task<std::optional<QDate>> datePicker =
        screens::pickDate(m_context.data(), m_start.date(), QDate(2020, 1, 1), QDate(2100, 1, 1));
    const std::optional<QDate> day = co_await std::move(datePicker);
    // A dismissed date picker yields nullopt and ends the flow before any time is asked, so the
    // start stays unchanged.
    if (!self || m_ended || !m_context || !day)
        co_return;

    QCoro::Task<std::optional<QTime>> timePicker = screens::pickTime(m_context.data(), m_start.time());
    const std::optional<QTime> time = co_await std::move(timePicker);
    if (!self || m_ended || !time)
        co_return;
    // Seconds are dropped: 15/03/2026 with 09:05 becomes 15/03/2026 09:05:00 local time. An
    // invalid result leaves m_start as it was.
    const QDateTime start = extracurricular::pickedStart(*day, time->hour(), time->minute());
    if (start.isValid())
        assign(m_start, start);
}

QCoro::Task<> ExtracurricularActivityFormState::saveFlow()
{
    const QPointer<ExtracurricularActivityFormState> self(this);
    const QPointer<SessionController> session = m_session;
    // m_saving blocks a second save while a request is in flight.
    if (!session || m_saving || m_ended)
        co_return;
    std::optional<Json> body = extracurricular::createBody(
        {m_kind, m_title, m_start, m_location, m_capacity, m_description, m_parentAuthorization});
    // createBody refuses only a title that is blank after trimming; everything entered stays in
    // the form.
    if (!body) {
        SnackBars::showFor(this, QStringLiteral("Le titre est obligatoire."), extracurricular::kSnackBarMs);
        co_return;
    }
    setSaving(true);
    // ScopeEnd runs when the coroutine frame finishes, so saving drops back to false after both
    // success and an ApiException. It checks self because the state may be deleted during the
    // await.
    const screens::ScopeEnd scope([self, this] {
        if (self && !m_ended)
            setSaving(false);
    });
    try {
        QCoro::Task<> sending = session->api().academic().createExtracurricularActivity(std::move(*body));
        co_await std::move(sending);
        if (self && !m_ended)
            emit saved();
    } catch (const ApiException &failure) {
        if (self && !m_ended)
            SnackBars::showFor(this, failure.message(), extracurricular::kSnackBarMs);
    }
}

// Comparing before writing means a binding that writes the same value back emits nothing, so views
// are not refreshed for no change.
template <typename T> void ExtracurricularActivityFormState::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    emit valuesChanged();
}

void ExtracurricularActivityFormState::setSaving(bool saving)
{
    if (m_saving == saving)
        return;
    m_saving = saving;
    emit savingChanged();
}
