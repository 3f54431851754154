#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace screens {

// Numbers a screen's overlapping loads, so that only the newest may publish its answer or its
// failure (a slow first answer must never overwrite a newer board), and counts those still
// running, so that the spinner stays while any of them runs, a pull during a reload included.
//
// The tracker is a child of the screen's state: a load whose state is gone is no longer current,
// so `current()` after an await also says the state may still be touched.
class QUILLMAR_EXPORT LoadTracker : public QObject {
    Q_OBJECT

public:
    class Load {
    public:
        Load(const Load &) = delete;
        Load &operator=(const Load &) = delete;
        Load(Load &&other) noexcept : m_tracker(other.m_tracker), m_number(other.m_number) { other.m_tracker = nullptr; }
        Load &operator=(Load &&) = delete;
        ~Load()
        {
            if (m_tracker)
                m_tracker->finish();
        }

        // True while the state lives and no later load has started.
        bool current() const { return m_tracker && m_tracker->m_latest == m_number; }

    private:
        friend class LoadTracker;
        Load(LoadTracker *tracker, quint64 number) : m_tracker(tracker), m_number(number) {}

        QPointer<LoadTracker> m_tracker;
        quint64 m_number;
    };

    explicit LoadTracker(QObject *parent) : QObject(parent) {}

    // Starts a load; it counts as running until the returned value is destroyed.
    [[nodiscard]] Load start()
    {
        if (m_running++ == 0)
            emit runningChanged(true);
        return Load(this, ++m_latest);
    }

    bool running() const { return m_running > 0; }

signals:
    void runningChanged(bool running);

private:
    void finish()
    {
        if (--m_running == 0)
            emit runningChanged(false);
    }

    quint64 m_latest = 0;
    int m_running = 0;
};

} // namespace screens
