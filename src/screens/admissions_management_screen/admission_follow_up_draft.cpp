/*
 * Holds the choices of one follow-up dialog: an index into followUpTypes, a note, and a scheduled
 * moment that only the pickers replace. Each setter and each applied pick emit the one changed
 * signal that all its properties notify through. The schedule flow awaits a day-then-time pick and
 * applies it only while the draft still exists and close() has not been called.
 */
#include "screens/admissions_management_screen/admission_follow_up_draft.h"

#include "screens/common/assign_changed.h"
#include "screens/common/day_time_picking.h"
#include "services/detached_task.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>

AdmissionFollowUpDraft::AdmissionFollowUpDraft(admissions::Clock clock, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_scheduledAt(m_clock().addSecs(admissions::kDefaultDelaySeconds))
{
}

void AdmissionFollowUpDraft::setTypeIndex(int index)
{
    // Out-of-range indexes are dropped, so type() always finds an entry at m_typeIndex; with three
    // types, -1 and 3 change nothing.
    if (index >= 0 && index < admissions::followUpTypes().size() && screens::assignChanged(m_typeIndex, index))
        emit changed();
}

QString AdmissionFollowUpDraft::type() const
{
    return admissions::followUpTypes().at(m_typeIndex).toMap().value(QStringLiteral("value")).toString();
}

void AdmissionFollowUpDraft::setNote(const QString &note)
{
    if (screens::assignChanged(m_note, note))
        emit changed();
}

void AdmissionFollowUpDraft::pickSchedule()
{
    quillmar::startDetached(pickScheduleFlow());
}

QCoro::Task<> AdmissionFollowUpDraft::pickScheduleFlow()
{
    const QPointer<AdmissionFollowUpDraft> self(this);
    QCoro::Task<std::optional<screens::PickedDayTime>> picking =
        screens::pickDayThenTime(this, m_scheduledAt, m_clock().date(), admissions::kLastScheduleDate,
                                 [self] { return self && self->m_open; });
    const std::optional<screens::PickedDayTime> picked = co_await std::move(picking);
    // Rechecked after the await: the screen closes and deletes the draft when its dialog ends,
    // which may happen while a picker is still open.
    if (!self || !m_open || !picked)
        co_return;
    const std::optional<QDateTime> moment = admissions::pickedSchedule(picked->day, picked->hour, picked->minute);
    if (moment && screens::assignChanged(m_scheduledAt, *moment))
        emit changed();
}
