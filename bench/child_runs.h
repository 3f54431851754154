#pragma once

// What the benchmarks share: each case runs as a child process of the benchmark itself, which
// prints one line of figures when it has what is measured.

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QList>
#include <QtCore/QProcess>
#include <QtCore/QStringList>

#include <algorithm>
#include <optional>

namespace bench {

// Resident memory of this process, in KiB; -1 when it cannot be read.
inline long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

struct ChildReport {
    double elapsedMs = 0;     // from the child's start to its report
    QList<QByteArray> fields; // the report line's words after its tag
};

// Runs this program with `arguments` and waits, at most `timeoutMs` between outputs, for the
// line that starts with `tag`; none when the child ends or falls silent first.
inline std::optional<ChildReport> runChild(const QStringList &arguments, const QByteArray &tag, int timeoutMs)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    while (child.waitForReadyRead(timeoutMs)) {
        while (child.canReadLine()) {
            QList<QByteArray> fields = child.readLine().trimmed().split(' ');
            if (fields.first() != tag)
                continue;
            ChildReport report{double(clock.nsecsElapsed()) / 1e6, fields.mid(1)};
            child.waitForFinished(20000);
            return report;
        }
    }
    child.kill();
    child.waitForFinished();
    return std::nullopt;
}

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values[values.size() / 2];
}

} // namespace bench
