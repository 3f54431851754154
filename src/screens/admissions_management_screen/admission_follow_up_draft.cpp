#include "screens/admissions_management_screen/admission_follow_up_draft.h"

#include "screens/common/assign_changed.h"
#include "screens/common/screen_components.h"
#include "services/detached_task.h"
#include "widgets/dialogs/date_picker_model.h"
#include "widgets/dialogs/dialogs.h"

#include <QtCore/QPointer>
#include <QtCore/QVariantMap>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>

AdmissionFollowUpDraft::AdmissionFollowUpDraft(admissions::Clock clock, QQmlEngine *engine, QObject *parent)
    : QObject(parent), m_clock(std::move(clock)), m_engine(engine),
      m_scheduledAt(m_clock().addSecs(admissions::kDefaultDelaySeconds))
{
}

void AdmissionFollowUpDraft::setTypeIndex(int index)
{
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
    // Local midnights: a bare date would reach the view as midnight UTC, the day before in the west.
    QVariantMap dateProperties{{QStringLiteral("initialDate"), m_scheduledAt.date().startOfDay()},
                               {QStringLiteral("firstDate"), m_clock().date().startOfDay()},
                               {QStringLiteral("lastDate"), admissions::kLastScheduleDate.startOfDay()}};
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
    const std::optional<QDateTime> moment = admissions::pickedSchedule(
        day, time.value(QStringLiteral("hour")).toInt(), time.value(QStringLiteral("minute")).toInt());
    if (moment && screens::assignChanged(m_scheduledAt, *moment))
        emit changed();
}

QCoro::Task<QVariant> AdmissionFollowUpDraft::openPicker(QString typeName, QVariantMap properties)
{
    // The draft is no QML object, so it names the engine itself rather than being found through one.
    QQmlComponent *component = screens::componentFor(m_engine, typeName);
    if (!component)
        co_return QVariant();
    QVariant picker = QVariant::fromValue(static_cast<QObject *>(component));
    QVariant result = co_await Dialogs::instance()->openDialog(std::move(picker), std::move(properties));
    co_return result;
}
