#pragma once

#include "quillmar_export.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>

namespace screens {

// Numbers a screen's overlapping loads (a pull during the reload after a save), so that only the
// newest may publish its answer or its failure: a slow older answer must never overwrite a newer
// board. The screen is loading while its newest load runs; an overtaken one still out changes
// nothing on screen, so it keeps no spinner up, and one that ends first does not clear it.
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
        Load(Load &&other) noexcept : m_tracker(other.m_tracker), m_number(other.m_number)
        {
            other.m_tracker = nullptr;
        }
        Load &operator=(Load &&) = delete;
        ~Load()
        {
            if (m_tracker)
                m_tracker->finish(m_number);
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

    // Starts a load; it runs until the returned value is destroyed.
    [[nodiscard]] Load start()
    {
        ++m_latest;
        if (!m_running) {
            m_running = true;
            emit runningChanged(true);
        }
        return Load(this, m_latest);
    }

    bool running() const { return m_running; }

signals:
    void runningChanged(bool running);

private:
    void finish(quint64 number)
    {
        if (number != m_latest || !m_running)
            return;
        m_running = false;
        emit runningChanged(false);
    }

    quint64 m_latest = 0;
    bool m_running = false;
};

} // namespace screens
