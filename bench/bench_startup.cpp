// Start-up cost of the client as a user meets it: the shipped bundle (host program, engine and
// module, with the Secret Service of the session it runs in) from fork/exec to the first frame of
// its welcome screen swapped to the display, against a minimal Qt Quick program of its own that
// shows one window with one text (minimal_window, which links Qt alone). Both tell that frame the
// same way (quillmar_engine/first_frame_report.h) on a pipe; the peak resident memory is the
// child's VmHWM read then, with the child stopped. The two alternate in rounds, after one round
// that warms both alike and is not counted; the medians are compared.
//
//   bench_startup [rounds]      (needs a display and a Secret Service: bench/run sets both up)
#include "child_runs.h"
#include "quillmar_engine/first_frame_report.h"

#include <QtCore/QByteArray>
#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kReportFd = 3;
constexpr int kTimeoutMs = 30000;

struct Sample {
    double ms = 0;
    long peakKiB = 0;
};

long peakResidentKiB(pid_t pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    }
    return -1;
}

void endChild(pid_t pid)
{
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
}

// Starts `program` with the report asked for on a pipe, and waits for its line.
std::optional<Sample> run(const QByteArray &program)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::nullopt;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // The child: the pipe's writing end as the descriptor the report names, output silenced
        // (its errors still show).
        dup2(pipeFds[1], kReportFd);
        const int devNull = open("/dev/null", O_WRONLY);
        if (devNull >= 0)
            dup2(devNull, STDOUT_FILENO);
        char *const argv[] = {const_cast<char *>(program.constData()), nullptr};
        execv(program.constData(), argv);
        _exit(127);
    }
    close(pipeFds[1]);
    if (pid < 0) {
        close(pipeFds[0]);
        return std::nullopt;
    }
    std::string line;
    pollfd readable{pipeFds[0], POLLIN, 0};
    while (line.find('\n') == std::string::npos && poll(&readable, 1, kTimeoutMs) > 0) {
        char buffer[128];
        const ssize_t got = read(pipeFds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        line.append(buffer, std::size_t(got));
    }
    close(pipeFds[0]);
    // Stopped before its memory is read: what it does after the frame does not count.
    kill(pid, SIGSTOP);
    const long peak = peakResidentKiB(pid);
    endChild(pid);

    long long frameNs = 0;
    if (std::sscanf(line.c_str(), "first-frame %lld", &frameNs) != 1 || peak < 0)
        return std::nullopt;
    const auto startNs = std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count();
    return Sample{double(frameNs - startNs) / 1e6, peak};
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 9;
    const QByteArray programs[2] = {QFile::encodeName(QCoreApplication::applicationDirPath() +
                                                      QStringLiteral("/minimal_window")),
                                    QByteArrayLiteral(QUILLMAR_BUNDLE_HOST)};
    const char *names[2] = {"minimal Qt Quick window", "client (shipped bundle)"};

    // Both programs keep their caches (the QML engine's, the graphics pipeline's) and the client
    // its database in folders of this run, shared by its rounds: a user's usual start, not the
    // very first one, and nothing of an earlier run.
    QTemporaryDir home;
    if (!home.isValid())
        return 1;
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath(QStringLiteral("cache"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv(quillmar::kFirstFrameReportVariable, "/dev/fd/" + QByteArray::number(kReportFd));

    QList<double> times[2];
    QList<double> memory[2];
    for (int round = -1; round < rounds; ++round) {
        // Each program goes first in every other round, so that neither always follows the other.
        for (int step = 0; step < 2; ++step) {
            const int i = (round + 2) % 2 == 0 ? step : 1 - step;
            const std::optional<Sample> sample = run(programs[i]);
            if (!sample) {
                std::fprintf(stderr, "the %s drew no first frame\n", names[i]);
                return 1;
            }
            if (round < 0)
                continue;
            times[i].append(sample->ms);
            memory[i].append(double(sample->peakKiB));
        }
    }
    const bench::Comparison time = bench::compare(times[1], times[0]);
    const bench::Comparison peak = bench::compare(memory[1], memory[0]);
    std::printf("rounds: %d after one warm-up (medians)\n", rounds);
    for (int i = 0; i < 2; ++i) {
        std::printf("%-24s: %.1f ms to first frame (%.1f-%.1f), peak %.1f MiB\n", names[i], bench::median(times[i]),
                    bench::quantile(times[i], 0.25), bench::quantile(times[i], 0.75), bench::median(memory[i]) / 1024);
    }
    bench::reportGoal("start to first frame <= 1.25x a minimal Qt Quick window",
                      QByteArray::number(time.ours, 'f', 0) + " vs " + QByteArray::number(time.reference, 'f', 0) +
                          " ms",
                      time, 1.25);
    bench::reportGoal("start peak memory <= 1.15x a minimal Qt Quick window",
                      QByteArray::number(peak.ours / 1024, 'f', 0) + " vs " +
                          QByteArray::number(peak.reference / 1024, 'f', 0) + " MiB",
                      peak, 1.15);
    return 0;
}
