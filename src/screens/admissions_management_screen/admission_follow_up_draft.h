#pragma once

#include "quillmar_export.h"
#include "screens/admissions_management_screen/admissions_rules.h"

#include <QtCore/QDateTime>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The values of one follow-up dialog while it is open: the type, the scheduled moment and the
// note. Every opening gets a new one, so nothing typed in an earlier dialog comes back.
class QUILLMAR_EXPORT AdmissionFollowUpDraft : public QObject {
    Q_OBJECT
    Q_PROPERTY(QVariantList types READ types CONSTANT)
    Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY changed)
    Q_PROPERTY(QString scheduleText READ scheduleText NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    QML_ELEMENT
    QML_UNCREATABLE("Made by the admissions screen for each follow-up dialog.")

public:
    // Starts on "reminder", one day after the clock's now, with an empty note. The pickers open
    // in the window of `parent`, the screen's state.
    AdmissionFollowUpDraft(admissions::Clock clock, QObject *parent = nullptr);

    QVariantList types() const { return admissions::followUpTypes(); }
    int typeIndex() const { return m_typeIndex; }
    void setTypeIndex(int index);
    QString type() const;
    QDateTime scheduledAt() const { return m_scheduledAt; }
    QString scheduleText() const { return admissions::scheduleText(m_scheduledAt); }
    QString note() const { return m_note; }
    void setNote(const QString &note);

    // The dialog is gone: a picker still open must not change anything any more.
    void close() { m_open = false; }

    // Opens the date picker, then the time picker; both picked, the scheduled moment changes.
    Q_INVOKABLE void pickSchedule();
    QCoro::Task<> pickScheduleFlow();

signals:
    void changed();

private:
    admissions::Clock m_clock;
    int m_typeIndex = 0;
    QDateTime m_scheduledAt;
    QString m_note;
    bool m_open = true;
};
