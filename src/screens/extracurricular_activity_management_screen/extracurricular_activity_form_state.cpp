#include "screens/extracurricular_activity_management_screen/extracurricular_activity_form_state.h"

#include "controllers/session_controller.h"
#include "screens/common/scope_end.h"
#include "screens/common/screen_components.h"
#include "screens/extracurricular_activity_management_screen/extracurricular_rules.h"
#include "services/academic_api.h"
#include "services/api_client.h"
#include "services/api_exception.h"
#include "services/detached_task.h"
#include "widgets/dialogs/date_picker_model.h"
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
    if (!m_context || m_ended)
        co_return;
    // Local midnights: a bare date would reach the view as midnight UTC, the day before in the west.
    QVariantMap dateProperties{{QStringLiteral("initialDate"), m_start.date().startOfDay()},
                               {QStringLiteral("firstDate"), QDate(2020, 1, 1).startOfDay()},
                               {QStringLiteral("lastDate"), QDate(2100, 1, 1).startOfDay()}};
    QCoro::Task<QVariant> datePicker =
        screens::openDialog(m_context, QStringLiteral("DatePickerDialog"), std::move(dateProperties));
    const QVariant pickedDay = co_await std::move(datePicker);
    const QDate day = DatePickerModel::toDate(pickedDay);
    if (!self || m_ended || !m_context || !day.isValid())
        co_return;

    QVariantMap timeProperties{
        {QStringLiteral("initialTime"), QVariantMap{{QStringLiteral("hour"), m_start.time().hour()},
                                                    {QStringLiteral("minute"), m_start.time().minute()}}}};
    QCoro::Task<QVariant> timePicker =
        screens::openDialog(m_context, QStringLiteral("TimePickerDialog"), std::move(timeProperties));
    const QVariant pickedTime = co_await std::move(timePicker);
    const QVariantMap time = pickedTime.toMap();
    if (!self || m_ended || !time.contains(QStringLiteral("hour")) || !time.contains(QStringLiteral("minute")))
        co_return;
    const QDateTime start = extracurricular::pickedStart(day, time.value(QStringLiteral("hour")).toInt(),
                                                         time.value(QStringLiteral("minute")).toInt());
    if (start.isValid())
        assign(m_start, start);
}

QCoro::Task<> ExtracurricularActivityFormState::saveFlow()
{
    const QPointer<ExtracurricularActivityFormState> self(this);
    const QPointer<SessionController> session = m_session;
    if (!session || m_saving || m_ended)
        co_return;
    std::optional<Json> body = extracurricular::createBody(
        {m_kind, m_title, m_start, m_location, m_capacity, m_description, m_parentAuthorization});
    if (!body) {
        SnackBars::instance()->show(QStringLiteral("Le titre est obligatoire."), extracurricular::kSnackBarMs);
        co_return;
    }
    setSaving(true);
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
            SnackBars::instance()->show(failure.message(), extracurricular::kSnackBarMs);
    }
}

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
