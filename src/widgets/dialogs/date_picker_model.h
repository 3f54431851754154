#pragma once

#include "quillmar_export.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

// The state of a date picker: the selectable range (both ends included), the selected day and the
// month on show, with the toolkit's English texts. Days outside the range cannot be selected and
// the months beyond it cannot be shown. Dates are given as QDate, QDateTime or JavaScript dates.
class QUILLMAR_EXPORT DatePickerModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariant firstDate READ firstDateValue WRITE setFirstDate NOTIFY changed)
    Q_PROPERTY(QVariant lastDate READ lastDateValue WRITE setLastDate NOTIFY changed)
    Q_PROPERTY(QVariant selectedDate READ selectedDateValue WRITE setSelectedDate NOTIFY changed)
    // The selection at the start of its day in local time: what the dialog completes with.
    Q_PROPERTY(QDateTime result READ result NOTIFY changed)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    Q_PROPERTY(QString headline READ headline NOTIFY changed)
    Q_PROPERTY(QStringList weekdayLabels READ weekdayLabels CONSTANT)
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    Q_PROPERTY(bool canShowPrevious READ canShowPrevious NOTIFY changed)
    Q_PROPERTY(bool canShowNext READ canShowNext NOTIFY changed)
    QML_ELEMENT

public:
    explicit DatePickerModel(QObject *parent = nullptr);

    static QDate toDate(const QVariant &value);

    QDate firstDate() const { return m_first; }
    QDate lastDate() const { return m_last; }
    QDate selected() const { return m_selected; }
    QDate shownMonth() const { return m_month; }
    QVariant firstDateValue() const { return m_first; }
    QVariant lastDateValue() const { return m_last; }
    QVariant selectedDateValue() const { return m_selected; }
    void setFirstDate(const QVariant &value);
    void setLastDate(const QVariant &value);
    // Clamped into the range; the month of the selection is shown.
    void setSelectedDate(const QVariant &value);

    QDateTime result() const { return m_selected.startOfDay(); }
    QString monthTitle() const;
    QString headline() const;
    QStringList weekdayLabels() const;
    // The cells of the month on show, Sunday first: {day (0 for a blank), iso date, enabled, selected}.
    QVariantList days() const;
    bool canShowPrevious() const;
    bool canShowNext() const;

    Q_INVOKABLE bool isSelectable(const QVariant &date) const;
    // False (and nothing changes) for a day outside the range.
    Q_INVOKABLE bool select(const QVariant &date);
    Q_INVOKABLE void showPrevious();
    Q_INVOKABLE void showNext();

signals:
    void changed();

private:
    QDate clamp(QDate date) const;
    void settle();

    QDate m_first;
    QDate m_last;
    QDate m_selected;
    QDate m_month;
};
