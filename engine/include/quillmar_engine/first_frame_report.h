#pragma once

// Benchmark infrastructure, not a feature. A start-up benchmark needs the moment a program's first
// complete screen reaches the display, told the same way by the client and by the reference
// program it is compared with. When QUILLMAR_FIRST_FRAME_REPORT names a file (a pipe's /dev/fd/N
// will do), the program writes there one line, "first-frame <steady clock, ns>", for the first
// frame swapped after its first screen was complete, and nothing else. Unset, the only cost is
// reading the variable once.
//
// Header-only, so that the reference program can use it while linking Qt alone.

#include <QtCore/QByteArray>
#include <QtCore/QtGlobal>
#include <QtQuick/QQuickWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>

namespace quillmar {

inline constexpr const char *kFirstFrameReportVariable = "QUILLMAR_FIRST_FRAME_REPORT";

// Call when the window's first screen is complete: the report is the first frame whose scene was
// synchronised after this call, so a frame already under way with an older scene does not count.
// Returns whether a report was asked for and armed; each call arms one report of its own, so a
// caller that may be reached twice keeps its own once-only flag.
inline bool reportFirstFrame(QQuickWindow *window)
{
    const QByteArray path = qgetenv(kFirstFrameReportVariable);
    if (path.isEmpty() || !window)
        return false;
    struct Report {
        std::FILE *file = nullptr;
        // 0: armed, 1: a scene synchronised since, 2: written.
        std::atomic<int> stage{0};
        ~Report()
        {
            if (file)
                std::fclose(file);
        }
    };
    auto report = std::make_shared<Report>();
    report->file = std::fopen(path.constData(), "a");
    if (!report->file)
        return false;
    // Both signals come from the render thread when it has one: direct connections, and only
    // the atomic between them.
    QObject::connect(
        window, &QQuickWindow::afterSynchronizing, window,
        [report] {
        int armed = 0;
        report->stage.compare_exchange_strong(armed, 1);
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [report] {
        int synced = 1;
        if (!report->stage.compare_exchange_strong(synced, 2))
            return;
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(report->file, "first-frame %lld\n",
                     static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fclose(report->file);
        report->file = nullptr;
        },
        Qt::DirectConnection);
    window->update();
    return true;
}

} // namespace quillmar
