/*
 * Keeps a date picker's range, selection and shown month consistent. Every setter converts its
 * QVariant through toDate and ignores invalid input. It then clamps the selection, moves the shown
 * month so both stay in the range, and emits the single changed signal that refreshes all
 * properties. The text and cell getters derive everything from those four dates on each call, with
 * fixed English texts.
 */
#include "widgets/dialogs/date_picker_model.h"

#include <QtCore/QDateTime>
#include <QtCore/QLocale>
#include <QtCore/QVariantMap>

namespace {

const QLocale &english()
{
    // Built once; month and day names stay English whatever the system locale.
    static const QLocale locale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

QDate firstOfMonth(QDate date)
{
    return QDate(date.year(), date.month(), 1);
}

} // namespace

// The initialisers run in declaration order, so m_month is derived from an m_selected already set
// to today.
DatePickerModel::DatePickerModel(QObject *parent)
    : QObject(parent)
    , m_first(1900, 1, 1)
    , m_last(2100, 12, 31)
    , m_selected(QDate::currentDate())
    , m_month(firstOfMonth(m_selected))
{
}

QDate DatePickerModel::toDate(const QVariant &value)
{
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().toLocalTime().date();
    if (value.typeId() == QMetaType::QString)
        return QDate::fromString(value.toString(), Qt::ISODate);
    // Any other type, like a malformed string, gives an invalid date, which every caller treats as
    // no input.
    return QDate();
}

void DatePickerModel::setFirstDate(const QVariant &value)
{
    const QDate date = toDate(value);
    if (!date.isValid())
        return;
    m_first = date;
    // Keeps m_first <= m_last, which std::clamp needs: a first date after the last one drags the
    // last one along.
    if (m_last < m_first)
        m_last = m_first;
    settle();
}

void DatePickerModel::setLastDate(const QVariant &value)
{
    const QDate date = toDate(value);
    if (!date.isValid())
        return;
    m_last = date;
    if (m_first > m_last)
        m_first = m_last;
    settle();
}

void DatePickerModel::setSelectedDate(const QVariant &value)
{
    const QDate date = toDate(value);
    if (!date.isValid())
        return;
    m_selected = clamp(date);
    m_month = firstOfMonth(m_selected);
    emit changed();
}

// Bounds set after the selection pull it (and the month on show) back into the range.
void DatePickerModel::settle()
{
    m_selected = clamp(m_selected);
    // The shown month only moves when it falls outside the range's months, and then it moves to
    // the selection's month.
    if (m_month < firstOfMonth(m_first) || m_month > firstOfMonth(m_last))
        m_month = firstOfMonth(m_selected);
    emit changed();
}

QDate DatePickerModel::clamp(QDate date) const
{
    return std::clamp(date, m_first, m_last);
}

QString DatePickerModel::monthTitle() const
{
    return english().standaloneMonthName(m_month.month(), QLocale::LongFormat) + QLatin1Char(' ') +
           QString::number(m_month.year());
}

QString DatePickerModel::headline() const
{
    return english().toString(m_selected, QStringLiteral("ddd, MMM d"));
}

QStringList DatePickerModel::weekdayLabels() const
{
    return {QStringLiteral("S"), QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("W"),
            QStringLiteral("T"), QStringLiteral("F"), QStringLiteral("S")};
}

QVariantList DatePickerModel::days() const
{
    QVariantList cells;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so a month starting on Wednesday gets
    // three blank cells and one starting on Sunday gets none.
    const int leading = m_month.dayOfWeek() % 7; // Sunday first
    for (int i = 0; i < leading; ++i)
        cells.append(QVariantMap{{QStringLiteral("day"), 0}, {QStringLiteral("enabled"), false}});
    for (int day = 1; day <= m_month.daysInMonth(); ++day) {
        const QDate date(m_month.year(), m_month.month(), day);
        cells.append(QVariantMap{{QStringLiteral("day"), day},
                                 {QStringLiteral("iso"), date.toString(Qt::ISODate)},
                                 {QStringLiteral("enabled"), date >= m_first && date <= m_last},
                                 {QStringLiteral("selected"), date == m_selected},
                                 {QStringLiteral("today"), date == QDate::currentDate()}});
    }
    return cells;
}

bool DatePickerModel::canShowPrevious() const
{
    return m_month > firstOfMonth(m_first);
}

bool DatePickerModel::canShowNext() const
{
    return m_month < firstOfMonth(m_last);
}

bool DatePickerModel::isSelectable(const QVariant &value) const
{
    const QDate date = toDate(value);
    return date.isValid() && date >= m_first && date <= m_last;
}

bool DatePickerModel::select(const QVariant &value)
{
    // Unlike setSelectedDate, which clamps, select refuses an out-of-range day and changes
    // nothing.
    if (!isSelectable(value))
        return false;
    m_selected = toDate(value);
    m_month = firstOfMonth(m_selected);
    emit changed();
    return true;
}

void DatePickerModel::showPrevious()
{
    if (!canShowPrevious())
        return;
    m_month = m_month.addMonths(-1);
    emit changed();
}

void DatePickerModel::showNext()
{
    if (!canShowNext())
        return;
    m_month = m_month.addMonths(1);
    emit changed();
}
