#pragma once

#include "quillmar_export.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>
#include <QtCore/QTime>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QObject;

namespace screens {

// A day and a time of day, as the two pickers gave them.
struct PickedDayTime {
    QDate day;
    int hour = 0;
    int minute = 0;
};

// Opens the date picker in `context`'s window on `initial` (days from `firstDay` to `lastDay`);
// the chosen day, or none when it is dismissed or gives no day.
QUILLMAR_EXPORT QCoro::Task<std::optional<QDate>> pickDate(QPointer<QObject> context, QDate initial, QDate firstDay,
                                                           QDate lastDay);

// Opens the time picker on `initial`'s hour and minute; the chosen time, or none when it is
// dismissed or gives no time.
QUILLMAR_EXPORT QCoro::Task<std::optional<QTime>> pickTime(QPointer<QObject> context, QTime initial);

// Opens the date picker on `current`'s day, then the time picker on its hour and minute; nothing
// when either is cancelled, or when `stillWanted` says that the dialog which asked has gone in
// the meantime.
QUILLMAR_EXPORT QCoro::Task<std::optional<PickedDayTime>> pickDayThenTime(QPointer<QObject> context, QDateTime current,
                                                                          QDate firstDay, QDate lastDay,
                                                                          std::function<bool()> stillWanted);

} // namespace screens
