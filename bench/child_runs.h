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
#include <cstdio>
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

// Runs `program` (this program when empty) with `arguments` and waits, at most `timeoutMs` between
// outputs, for the line that starts with `tag`; none when the child ends or falls silent first.
inline std::optional<ChildReport> runChild(const QStringList &arguments, const QByteArray &tag, int timeoutMs,
                                           const QString &program = {})
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    child.start(program.isEmpty() ? QCoreApplication::applicationFilePath() : program, arguments);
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
    if (values.isEmpty())
        return 0;
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The value below which a fraction `q` of the values lie (linear between neighbours).
inline double quantile(QList<double> values, double q)
{
    std::sort(values.begin(), values.end());
    if (values.isEmpty())
        return 0;
    const double position = q * double(values.size() - 1);
    const auto below = qsizetype(position);
    const qsizetype above = std::min(below + 1, values.size() - 1);
    return values[below] + (values[above] - values[below]) * (position - double(below));
}

// Ratios of two sides measured in alternating rounds: the ratio of their medians, with the spread
// of the per-round ratios (first to third quartile).
struct Comparison {
    double ours = 0;
    double reference = 0;
    double ratio = 0;
    double spreadLow = 0;
    double spreadHigh = 0;
};

inline Comparison compare(const QList<double> &ours, const QList<double> &reference)
{
    QList<double> ratios;
    for (qsizetype i = 0; i < std::min(ours.size(), reference.size()); ++i)
        ratios.append(ours[i] / reference[i]);
    Comparison c;
    c.ours = median(ours);
    c.reference = median(reference);
    c.ratio = c.reference > 0 ? c.ours / c.reference : 0;
    c.spreadLow = quantile(ratios, 0.25);
    c.spreadHigh = quantile(ratios, 0.75);
    return c;
}

// The line bench/run gathers into its table: goal, what was measured, ratio, spread, verdict.
// Tab-separated, so that the texts may hold spaces.
inline void reportGoal(const char *goal, const QByteArray &measured, const Comparison &c, double limit)
{
    std::printf("GOAL\t%s\t%s\t%.2f\t%.2f-%.2f\t%s\n", goal, measured.constData(), c.ratio, c.spreadLow, c.spreadHigh,
                c.ratio <= limit ? "met" : "missed");
    std::fflush(stdout);
}

} // namespace bench
