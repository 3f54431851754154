// Start-up cost of the client: time from the process start to the first frame of the welcome
// screen, and the memory in use then, against a minimal Qt Quick program that opens one window
// with one text (minimal_window, beside this program, which links Qt alone). Each program runs as
// a child process several times, in alternating order; the medians are compared.
//
//   bench_startup [runs]        (needs a display: xvfb-run -a bench/bench_startup)
#include "app/quillmar_app_state.h"
#include "app/root_view.h"
#include "child_runs.h"
#include "services/api_client.h"
#include "services/offline_store.h"
#include "services/secure_token_store.h"
#include "support/memory_protected_storage.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtCore/QTimer>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cstdio>

namespace {

// Prints "<rss KiB>" on the first frame drawn once `ready` holds, then quits.
void reportFirstFrame(QQuickWindow *window, std::function<bool()> ready)
{
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [ready] {
        if (!ready())
            return;
        std::printf("frame %ld\n", bench::residentKiB());
        std::fflush(stdout);
        QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    });
}

// Walks the visual tree: a Loader's item is a visual child of the Loader, not always a QObject one.
const QQuickItem *visibleItemNamed(const QQuickItem *item, const QString &name)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (const QQuickItem *child : item->childItems()) {
        if (const QQuickItem *found = visibleItemNamed(child, name))
            return found;
    }
    return nullptr;
}

int runClient(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    // A first start: nobody signed in, so the restore ends at once with the welcome screen.
    QTemporaryDir folder;
    auto storage = std::make_shared<MemoryProtectedStorage>();
    auto tokens = std::make_shared<SecureTokenStore>(storage);
    QuillmarAppState::setClientFactory([&] {
        return std::make_unique<ApiClient>(ApiClientOptions{QStringLiteral("http://127.0.0.1:9"), tokens,
                                                            std::make_shared<SqliteOfflineStore>(folder.path()),
                                                            std::chrono::seconds(5)});
    });
    if (!quillmar::prepareViews())
        return 2;
    QQmlEngine engine;
    QQuickWindow window;
    window.resize(1280, 720);
    if (!quillmar::showRootView(&engine, &window))
        return 3;
    reportFirstFrame(&window, [&window] {
        const QQuickItem *welcome = visibleItemNamed(window.contentItem(), QStringLiteral("welcomeScreen"));
        return welcome != nullptr;
    });
    window.show();
    const int status = QGuiApplication::exec();
    quillmar::disposeRootView();
    return status;
}

struct Sample {
    double ms = 0;
    long rssKiB = 0;
};

bool sample(const QString &mode, Sample &out)
{
    const bool minimal = mode == QLatin1String("minimal");
    const QString program =
        minimal ? QCoreApplication::applicationDirPath() + QStringLiteral("/minimal_window") : QString();
    const QStringList arguments = minimal ? QStringList() : QStringList{QStringLiteral("--child"), mode};
    const std::optional<bench::ChildReport> report = bench::runChild(arguments, "frame", 30000, program);
    if (!report || report->fields.isEmpty())
        return false;
    out.ms = report->elapsedMs;
    out.rssKiB = report->fields.first().toLong();
    return true;
}

int runBenchmark(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 7;
    QList<double> times[2];
    QList<double> memory[2];
    const QString modes[2] = {QStringLiteral("minimal"), QStringLiteral("client")};
    for (int run = 0; run < runs; ++run) {
        // Each program goes first in every other run, so that neither always starts on a warm cache.
        for (int step = 0; step < 2; ++step) {
            const int i = run % 2 == 0 ? step : 1 - step;
            Sample s;
            if (!sample(modes[i], s)) {
                std::fprintf(stderr, "the %s program drew no first frame\n", qPrintable(modes[i]));
                return 1;
            }
            times[i].append(s.ms);
            memory[i].append(double(s.rssKiB));
        }
    }
    const bench::Comparison time = bench::compare(times[1], times[0]);
    const bench::Comparison resident = bench::compare(memory[1], memory[0]);
    std::printf("runs: %d (medians)\n", runs);
    std::printf("minimal Qt Quick window: %.1f ms to first frame, %.1f MiB resident\n", time.reference,
                resident.reference / 1024);
    std::printf("client welcome screen:   %.1f ms to first frame, %.1f MiB resident\n", time.ours,
                resident.ours / 1024);
    bench::reportGoal("start to first frame <= 1.5x a minimal Qt Quick window",
                      QByteArray::number(time.ours, 'f', 0) + " vs " + QByteArray::number(time.reference, 'f', 0) +
                          " ms",
                      time, 1.5);
    bench::reportGoal("memory at first frame <= 1.4x a minimal Qt Quick window",
                      QByteArray::number(resident.ours / 1024, 'f', 0) + " vs " +
                          QByteArray::number(resident.reference / 1024, 'f', 0) + " MiB",
                      resident, 1.4);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 3 && QByteArray(argv[1]) == "--child") {
        int childArgc = 1;
        return runClient(childArgc, argv);
    }
    return runBenchmark(argc, argv);
}
