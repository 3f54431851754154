// Cost of a module record list by the number of records the server answers: the time from
// opening the list to the first frame that shows its rows, the memory the list added, and how
// many row views exist then, for 50 and for 5,000 records, as cards (narrow window) and as the
// table (wide window). Each case runs as a child process several times; medians are compared.
// A list that builds its rows on demand costs about the same for both: only the records' data
// grows with their number.
//
//   bench_record_list [runs]    (needs a display: xvfb-run -a bench/bench_record_list)
#include "child_runs.h"
#include "support/fake_server.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>

namespace {

Json sanctions(int count)
{
    Json records = Json::array();
    for (int i = 0; i < count; ++i) {
        records.push_back(Json{{"id", 1000 + i},
                               {"type", i % 3 == 0 ? "Retenue" : "Avertissement"},
                               {"student", {{"id", 100 + i % 40}, {"first_name", "Awa"}, {"last_name", "Koné"}}},
                               {"date", "2026-12-01"},
                               {"reason", "Retard répété en première heure"},
                               {"hours", i % 3 == 0 ? 2 : 0}});
    }
    return records;
}

// Row views of that name in the visual tree; with `visibleOnly`, those on screen.
int rowViews(const QQuickItem *item, const QString &name, bool visibleOnly)
{
    if (!item || (visibleOnly && !item->isVisible()))
        return 0;
    int count = item->objectName() == name ? 1 : 0;
    for (const QQuickItem *child : item->childItems())
        count += rowViews(child, name, visibleOnly);
    return count;
}

// Prints "list <ms> <added KiB> <row views>" once the list shows its rows.
int runChild(int argc, char **argv, int records, int width)
{
    QGuiApplication application(argc, argv);
    SessionFixture s;
    s.fixture.server.answer("/api/sanctions", FakeReply::ok(sanctions(records)));
    QmlHarness harness(QSize(width, 900));
    const QString rowName = width >= 1000 ? QStringLiteral("moduleTableRow") : QStringLiteral("moduleRecordCard");

    const long before = bench::residentKiB();
    QElapsedTimer clock;
    clock.start();
    QQuickItem *screen = harness.createScreen(QStringLiteral("ModuleListScreen"),
                                              {{QStringLiteral("session"), QVariant::fromValue(&s.session)},
                                               {QStringLiteral("moduleKey"), QStringLiteral("sanctions")}});
    if (!screen)
        return 2;
    const bool shown =
        QTest::qWaitFor([&] { return rowViews(harness.window()->contentItem(), rowName, true) > 0; }, 60000);
    if (!shown || !harness.waitForFrame())
        return 3;
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    std::printf("list %.1f %ld %d\n", ms, bench::residentKiB() - before,
                rowViews(harness.window()->contentItem(), rowName, false));
    std::fflush(stdout);
    return 0;
}

struct Sample {
    double ms = 0;
    double addedKiB = 0;
    int rows = 0;
};

bool sample(int records, int width, Sample &out)
{
    const std::optional<bench::ChildReport> report =
        bench::runChild({QStringLiteral("--child"), QString::number(records), QString::number(width)}, "list", 90000);
    if (!report || report->fields.size() != 3)
        return false;
    out.ms = report->fields[0].toDouble();
    out.addedKiB = report->fields[1].toDouble();
    out.rows = report->fields[2].toInt();
    return true;
}

int runBenchmark(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    std::printf("runs: %d (medians), the two sizes alternating\n", runs);
    for (const auto &[layout, width] : {std::pair{"cards", 600}, std::pair{"table", 1280}}) {
        const int counts[2] = {50, 5000};
        QList<double> times[2];
        QList<double> memory[2];
        int rows[2] = {};
        for (int run = 0; run < runs; ++run) {
            for (int step = 0; step < 2; ++step) {
                const int i = run % 2 == 0 ? step : 1 - step;
                Sample s;
                if (!sample(counts[i], width, s)) {
                    std::fprintf(stderr, "the list of %d records (%s) drew no rows\n", counts[i], layout);
                    return 1;
                }
                times[i].append(s.ms);
                memory[i].append(s.addedKiB);
                rows[i] = s.rows;
            }
        }
        for (int i = 0; i < 2; ++i)
            std::printf("%s, %4d records: %7.1f ms to the first frame with rows, %6.1f MiB added, %d row views\n",
                        layout, counts[i], bench::median(times[i]), bench::median(memory[i]) / 1024, rows[i]);
        const bench::Comparison time = bench::compare(times[1], times[0]);
        const bench::Comparison added = bench::compare(memory[1], memory[0]);
        std::printf("%s, 5000 vs 50 (100x the records): time %.2fx, memory %.2fx, row views %d vs %d\n", layout,
                    time.ratio, added.ratio, rows[1], rows[0]);
        const QByteArray name(layout);
        bench::reportGoal(("list of 5,000 vs 50 records (" + name + "), time <= 2x").constData(),
                          QByteArray::number(time.ours, 'f', 0) + " vs " + QByteArray::number(time.reference, 'f', 0) +
                              " ms",
                          time, 2.0);
        bench::reportGoal(("list of 5,000 vs 50 records (" + name + "), memory <= 2x").constData(),
                          QByteArray::number(added.ours / 1024, 'f', 1) + " vs " +
                              QByteArray::number(added.reference / 1024, 'f', 1) + " MiB added",
                          added, 2.0);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        int childArgc = 1;
        return runChild(childArgc, argv, QByteArray(argv[2]).toInt(), QByteArray(argv[3]).toInt());
    }
    return runBenchmark(argc, argv);
}
