#pragma once

#include "quillmar_export.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>

// What a configuration dialog keeps beyond its fields while it is open: the stops of a new line
// in the order they were ticked, and the moment of a planned trip with its pickers. Every opening
// gets a new one, so nothing chosen in an earlier dialog comes back.
class QUILLMAR_EXPORT TransportDialogDraft : public QObject {
    Q_OBJECT
    // The ticked stops' ids, first ticked first.
    Q_PROPERTY(QVariantList tickedStops READ tickedStopValues NOTIFY changed)
    Q_PROPERTY(QString scheduleText READ scheduleText NOTIFY changed)
    QML_ELEMENT
    QML_UNCREATABLE("Made by the transport screen for each dialog.")

public:
    using Clock = std::function<QDateTime()>;

    // The trip's moment starts ten minutes after the clock's now; the pickers open in the window
    // of `parent`, the screen's state.
    TransportDialogDraft(Clock clock, QObject *parent = nullptr);

    const QList<qint64> &tickedStops() const { return m_tickedStops; }
    QVariantList tickedStopValues() const;
    QDateTime scheduledAt() const { return m_scheduledAt; }
    QString scheduleText() const;

    Q_INVOKABLE void toggleStop(qint64 stopId);
    // The stop's place on the line (1 for the first ticked), 0 when it is not ticked.
    Q_INVOKABLE int placeOf(qint64 stopId) const;

    // The dialog is gone: a picker still open must not change anything any more.
    void close() { m_open = false; }

    // Opens the date picker, then the time picker; only when both are picked does the moment change.
    Q_INVOKABLE void pickSchedule();
    QCoro::Task<> pickScheduleFlow();

signals:
    void changed();

private:
    Clock m_clock;
    QList<qint64> m_tickedStops;
    QDateTime m_scheduledAt;
    bool m_open = true;
};
