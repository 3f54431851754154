/*
 * Holds the transport dialog's draft: the ordered list of ticked stops and the scheduled trip
 * moment, which starts from the injected clock. Toggling a stop or picking a new moment emits
 * `changed`. Picking runs the day-then-time picker as a detached coroutine and applies its answer
 * only while the draft still exists and the dialog is open.
 */
#include "screens/transport_screen/transport_dialog_draft.h"

#include "screens/common/assign_changed.h"
#include "screens/common/day_time_picking.h"
#include "screens/transport_screen/transport_dialog_rules.h"
#include "screens/transport_screen/transport_rules.h"
#include "services/detached_task.h"

TransportDialogDraft::TransportDialogDraft(Clock clock, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_scheduledAt(transport::initialTripMoment(m_clock()))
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
    // An unticked stop has index -1 and so gets 0; the first ticked stop gets 1.
    return static_cast<int>(m_tickedStops.indexOf(stopId)) + 1;
}

void TransportDialogDraft::pickSchedule()
{
    quillmar::startDetached(pickScheduleFlow());
}

QCoro::Task<> TransportDialogDraft::pickScheduleFlow()
{
    const QPointer<TransportDialogDraft> self(this);
    // The clock is read once, so the first and last allowed days come from the same instant.
    const QDateTime now = m_clock();
    QCoro::Task<std::optional<screens::PickedDayTime>> picking =
        screens::pickDayThenTime(this, m_scheduledAt, transport::firstTripDay(now), transport::lastTripDay(now),
                                 [self] { return self && self->m_open; });
    const std::optional<screens::PickedDayTime> picked = co_await std::move(picking);
    if (!self || !m_open || !picked)
        co_return;
    const QDateTime moment = transport::pickedTripMoment(picked->day, picked->hour, picked->minute);
    // An invalid moment is ignored, and picking the moment already set emits nothing.
    if (moment.isValid() && screens::assignChanged(m_scheduledAt, moment))
        emit changed();
}
