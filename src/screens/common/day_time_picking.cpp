#include "screens/common/day_time_picking.h"

#include "screens/common/screen_components.h"
#include "widgets/dialogs/date_picker_model.h"
#include "widgets/dialogs/dialogs.h"

#include <QtCore/QVariantMap>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

namespace screens {

namespace {

QCoro::Task<QVariant> openPicker(QPointer<QQmlEngine> engine, QString typeName, QVariantMap properties)
{
    // The asking draft is no QML object, so the engine is named rather than found through one.
    QQmlComponent *component = componentFor(engine, typeName);
    if (!component)
        co_return QVariant();
    QVariant picker = QVariant::fromValue(static_cast<QObject *>(component));
    QVariant result = co_await Dialogs::instance()->openDialog(std::move(picker), std::move(properties));
    co_return result;
}

} // namespace

QCoro::Task<std::optional<PickedDayTime>> pickDayThenTime(QPointer<QQmlEngine> engine, QDateTime current,
                                                          QDate firstDay, QDate lastDay,
                                                          std::function<bool()> stillWanted)
{
    // Local midnights: a bare date would reach the view as midnight UTC, the day before in the west.
    QVariantMap dateProperties{{QStringLiteral("initialDate"), current.date().startOfDay()},
                               {QStringLiteral("firstDate"), firstDay.startOfDay()},
                               {QStringLiteral("lastDate"), lastDay.startOfDay()}};
    QCoro::Task<QVariant> datePicker =
        openPicker(engine, QStringLiteral("DatePickerDialog"), std::move(dateProperties));
    const QVariant pickedDay = co_await std::move(datePicker);
    const QDate day = DatePickerModel::toDate(pickedDay);
    if (!stillWanted() || !day.isValid())
        co_return std::nullopt;

    QVariantMap timeProperties{
        {QStringLiteral("initialTime"), QVariantMap{{QStringLiteral("hour"), current.time().hour()},
                                                    {QStringLiteral("minute"), current.time().minute()}}}};
    QCoro::Task<QVariant> timePicker =
        openPicker(engine, QStringLiteral("TimePickerDialog"), std::move(timeProperties));
    const QVariant pickedTime = co_await std::move(timePicker);
    const QVariantMap time = pickedTime.toMap();
    if (!stillWanted() || !time.contains(QStringLiteral("hour")) || !time.contains(QStringLiteral("minute")))
        co_return std::nullopt;
    co_return PickedDayTime{day, time.value(QStringLiteral("hour")).toInt(),
                            time.value(QStringLiteral("minute")).toInt()};
}

} // namespace screens
