#include "screens/transport_screen/transport_dialog_draft.h"

#include "screens/common/assign_changed.h"
#include "screens/common/screen_components.h"
#include "screens/transport_screen/transport_dialog_rules.h"
#include "screens/transport_screen/transport_rules.h"
#include "services/detached_task.h"
#include "widgets/dialogs/date_picker_model.h"
#include "widgets/dialogs/dialogs.h"

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

TransportDialogDraft::TransportDialogDraft(Clock clock, QQmlEngine *engine, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_engine(engine), m_scheduledAt(transport::initialTripMoment(m_clock()))
{
}

QVariantList TransportDialogDraft::tickedStopValues() const
{
    QVariantList values;
    for (const qint64 stopId : m_tickedStops)
        values.append(stopId);
    return values;
}

QString TransportDialogDraft::scheduleText() const
{
    return transport::dateTimeLabel(m_scheduledAt);
}

void TransportDialogDraft::toggleStop(qint64 stopId)
{
    m_tickedStops = transport::toggledStop(m_tickedStops, stopId);
    emit changed();
}

int TransportDialogDraft::placeOf(qint64 stopId) const
{
    return static_cast<int>(m_tickedStops.indexOf(stopId)) + 1;
}

void TransportDialogDraft::pickSchedule()
{
    quillmar::startDetached(pickScheduleFlow());
}

QCoro::Task<> TransportDialogDraft::pickScheduleFlow()
{
    const QPointer<TransportDialogDraft> self(this);
    const QDateTime now = m_clock();
    // Local midnights: a bare date would reach the view as midnight UTC, the day before in the west.
    QVariantMap dateProperties{{QStringLiteral("initialDate"), m_scheduledAt.date().startOfDay()},
                               {QStringLiteral("firstDate"), transport::firstTripDay(now).startOfDay()},
                               {QStringLiteral("lastDate"), transport::lastTripDay(now).startOfDay()}};
    QCoro::Task<QVariant> datePicker = openPicker(QStringLiteral("DatePickerDialog"), std::move(dateProperties));
    const QVariant pickedDay = co_await std::move(datePicker);
    const QDate day = DatePickerModel::toDate(pickedDay);
    if (!self || !m_open || !day.isValid())
        co_return;

    QVariantMap timeProperties{
        {QStringLiteral("initialTime"), QVariantMap{{QStringLiteral("hour"), m_scheduledAt.time().hour()},
                                                    {QStringLiteral("minute"), m_scheduledAt.time().minute()}}}};
    QCoro::Task<QVariant> timePicker = openPicker(QStringLiteral("TimePickerDialog"), std::move(timeProperties));
    const QVariant pickedTime = co_await std::move(timePicker);
    const QVariantMap time = pickedTime.toMap();
    if (!self || !m_open || !time.contains(QStringLiteral("hour")) || !time.contains(QStringLiteral("minute")))
        co_return;
    const QDateTime moment = transport::pickedTripMoment(day, time.value(QStringLiteral("hour")).toInt(),
                                                         time.value(QStringLiteral("minute")).toInt());
    if (moment.isValid() && screens::assignChanged(m_scheduledAt, moment))
        emit changed();
}

QCoro::Task<QVariant> TransportDialogDraft::openPicker(QString typeName, QVariantMap properties)
{
    // The draft is no QML object, so it names the engine itself rather than being found through one.
    QQmlComponent *component = screens::componentFor(m_engine, typeName);
    if (!component)
        co_return QVariant();
    QVariant picker = QVariant::fromValue(static_cast<QObject *>(component));
    QVariant result = co_await Dialogs::instance()->openDialog(std::move(picker), std::move(properties));
    co_return result;
}
