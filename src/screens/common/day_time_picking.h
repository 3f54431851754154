#pragma once

#include "quillmar_export.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QQmlEngine;

namespace screens {

// A day and a time of day, as the two pickers gave them.
struct PickedDayTime {
    QDate day;
    int hour = 0;
    int minute = 0;
};

// Opens the date picker on `current`'s day (days from `firstDay` to `lastDay`), then the time
// picker on its hour and minute; nothing when either is cancelled, or when `stillWanted` says that
// the dialog which asked has gone in the meantime. `engine` builds the pickers.
QUILLMAR_EXPORT QCoro::Task<std::optional<PickedDayTime>> pickDayThenTime(QPointer<QQmlEngine> engine,
                                                                          QDateTime current, QDate firstDay,
                                                                          QDate lastDay,
                                                                          std::function<bool()> stillWanted);

} // namespace screens
