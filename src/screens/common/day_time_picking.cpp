/*
 * Wraps the module's date and time picker dialogs as coroutines that give an optional value. Each
 * one builds the dialog's starting properties, awaits `openDialog`, and turns a dismissed or
 * unreadable answer into nullopt. `pickDayThenTime` chains the two and asks for the time only
 * after a day was chosen. It checks the caller's `stillWanted` after each await, because the
 * object that asked may have gone while a dialog was open.
 */
#include "screens/common/day_time_picking.h"

#include "screens/common/screen_components.h"
#include "widgets/dialogs/date_picker_model.h"

#include <QtCore/QVariantMap>

namespace screens {

QCoro::Task<std::optional<QDate>> pickDate(QPointer<QObject> context, QDate initial, QDate firstDay, QDate lastDay)
{
    // Local midnights: a bare date would reach the view as midnight UTC, the day before in the west.
    QVariantMap properties{{QStringLiteral("initialDate"), initial.startOfDay()},
                           {QStringLiteral("firstDate"), firstDay.startOfDay()},
                           {QStringLiteral("lastDate"), lastDay.startOfDay()}};
    QCoro::Task<DialogResult> picker = openDialog(context, QStringLiteral("DatePickerDialog"), std::move(properties));
    const DialogResult picked = co_await std::move(picker);
    // A dismissed dialog gives an empty result, and an answer that `DatePickerModel` cannot read
    // gives an invalid QDate; both end as nullopt below.
    const QDate day = picked ? DatePickerModel::toDate(*picked) : QDate();
    if (!day.isValid())
        co_return std::nullopt;
    co_return day;
}

QCoro::Task<std::optional<QTime>> pickTime(QPointer<QObject> context, QTime initial)
{
    // The time picker takes its start as a map of hour and minute, and its answer is read back in
    // the same shape.
    QVariantMap properties{{QStringLiteral("initialTime"), QVariantMap{{QStringLiteral("hour"), initial.hour()},
                                                                       {QStringLiteral("minute"), initial.minute()}}}};
    QCoro::Task<DialogResult> picker = openDialog(context, QStringLiteral("TimePickerDialog"), std::move(properties));
    const DialogResult picked = co_await std::move(picker);
    const QVariantMap time = picked ? picked->toMap() : QVariantMap();
    if (!time.contains(QStringLiteral("hour")) || !time.contains(QStringLiteral("minute")))
        co_return std::nullopt;
    // QTime rejects parts out of range: an hour of 24 or a minute of 60 makes an invalid time,
    // which the check below turns into nullopt.
    const QTime chosen(time.value(QStringLiteral("hour")).toInt(), time.value(QStringLiteral("minute")).toInt());
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return chosen;
}

QCoro::Task<std::optional<PickedDayTime>> pickDayThenTime(QPointer<QObject> context, QDateTime current, QDate firstDay,
                                                          QDate lastDay, std::function<bool()> stillWanted)
{
    QCoro::Task<std::optional<QDate>> datePicker = pickDate(context, current.date(), firstDay, lastDay);
    const std::optional<QDate> day = co_await std::move(datePicker);
    // `stillWanted` is checked even when a day came back, so a day picked after the requester went
    // away still opens no time picker.
    if (!stillWanted() || !day)
        co_return std::nullopt;
    QCoro::Task<std::optional<QTime>> timePicker = pickTime(context, current.time());
    const std::optional<QTime> time = co_await std::move(timePicker);
    if (!stillWanted() || !time)
        co_return std::nullopt;
    // Only hour and minute of the chosen time are kept; its seconds, and those of `current`, are
    // not carried over.
    co_return PickedDayTime{*day, time->hour(), time->minute()};
}

} // namespace screens
