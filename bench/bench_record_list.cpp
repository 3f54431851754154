// Cost of a screen by the number of records the server answers: the time from opening it to the
// first frame that shows its rows, the memory it added, and how many row views exist then, for a
// few and for many records. Each case runs as a child process several times, the two sizes
// alternating; medians are compared. A screen that builds its rows on demand costs about the same
// for both: only the records' data grows with their number.
//
// The cases: the module record list of 50 and 5,000 discipline records, as cards (narrow window)
// and as the table (wide window); a parent's grades report of a class of 50 and 5,000 notes; the
// pupils list of an establishment of 50 and 3,000 pupils. The server answers every record it
// holds whatever page size the screen asks for: the figure is that of a server that does not
// page, the most a screen can be given.
//
//   bench_record_list [runs]    (needs a display: xvfb-run -a bench/bench_record_list)
#include "child_runs.h"
#include "support/fake_server.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLocale>
#include <QtGui/QGuiApplication>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QTest>

#include <algorithm>
#include <cstdio>

namespace {

// A class of 40 pupils, 8 subjects and 3 terms; the notes go round the pupils, then the subjects.
Json notes(int count)
{
    static const char *const subjects[] = {"Mathématiques", "Français", "Anglais",           "Histoire-Géographie",
                                           "SVT",           "Physique", "Éducation civique", "EPS"};
    Json records = Json::array();
    for (int i = 0; i < count; ++i) {
        const int pupil = i % 40;
        const int subject = (i / 40) % 8;
        const int term = (i / 320) % 3;
        records.push_back(
            Json{{"id", 5000 + i},
                 {"student",
                  {{"id", 100 + pupil}, {"first_name", "Awa"}, {"last_name", "Koné " + std::to_string(pupil)}}},
                 {"subject", {{"id", 1 + subject}, {"name", subjects[subject]}}},
                 {"academic_period",
                  {{"id", 1 + term}, {"label", "Trimestre " + std::to_string(term + 1)}, {"position", term + 1}}},
                 {"evaluation_type", i % 4 == 0 ? "Composition" : "Devoir"},
                 {"evaluation_date", "2026-" +
                                         std::string(term == 0   ? "10"
                                                     : term == 1 ? "01"
                                                                 : "04") +
                                         "-" + std::to_string(10 + i % 18)},
                 {"score", 8 + (i % 25) * 0.5}});
    }
    return records;
}

Json pupils(int count)
{
    Json records = Json::array();
    for (int i = 0; i < count; ++i) {
        records.push_back(Json{{"id", 100 + i},
                               {"matricule", "MAT-2026-" + std::to_string(1000 + i)},
                               {"last_name", "Koné " + std::to_string(i)},
                               {"first_name", "Awa"},
                               {"class", {{"id", 1 + i % 60}, {"name", "6e " + std::to_string(1 + i % 60)}}}});
    }
    return records;
}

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

// The screens measured, by the name given to the child.
struct Case {
    const char *name;
    const char *layout; // for the report
    int width;
    int few;
    int many;
    const char *what; // what the records are, plural
};

constexpr Case kCases[] = {
    {"sanctions", "cards", 600, 50, 5000, "records"},
    {"sanctions", "table", 1280, 50, 5000, "records"},
    {"grades", "parent", 1280, 50, 5000, "notes"},
    {"pupils", "table", 1280, 50, 3000, "pupils"},
};

// Prints "list <ms> <added KiB> <row views>" once the screen shows its rows.
int runChild(int argc, char **argv, const QByteArray &screenName, int records, int width)
{
    QGuiApplication application(argc, argv);
    const bool grades = screenName == "grades";
    const bool pupilsList = screenName == "pupils";
    SessionFixture s(SessionFixture::State::SignedIn,
                     {grades ? QStringLiteral("ROLE_PARENT") : QStringLiteral("ROLE_ADMIN")});
    FakeServer &server = s.fixture.server;
    QString screenType = QStringLiteral("ModuleListScreen");
    QVariantMap properties{{QStringLiteral("session"), QVariant::fromValue(&s.session)}};
    QString rowName;
    if (grades) {
        server.answer("/api/notes", FakeReply::ok(notes(records)));
        properties.insert(QStringLiteral("moduleKey"), QStringLiteral("notes"));
        rowName = QStringLiteral("noteScore");
    } else if (pupilsList) {
        const int total = records;
        server.answer("/api/classes", FakeReply::ok(Json::array({{{"id", 1}, {"name", "6e 1"}}})));
        server.answer("/api/students",
                      FakeReply::json(
                          200,
                          Json{{"data", pupils(records)},
                               {"meta", {{"pagination", {{"page", 1}, {"total_pages", 1}, {"total_items", total}}}}}}));
        screenType = QStringLiteral("StudentsScreen");
        rowName = width >= 1000 ? QStringLiteral("studentTableRow") : QStringLiteral("studentCard");
    } else {
        server.answer("/api/sanctions", FakeReply::ok(sanctions(records)));
        properties.insert(QStringLiteral("moduleKey"), QStringLiteral("sanctions"));
        rowName = width >= 1000 ? QStringLiteral("moduleTableRow") : QStringLiteral("moduleRecordCard");
    }
    QmlHarness harness(QSize(width, 900));

    const long before = bench::residentKiB();
    QElapsedTimer clock;
    clock.start();
    QQuickItem *screen = harness.createScreen(screenType, properties);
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

bool sample(const Case &c, int records, Sample &out)
{
    const std::optional<bench::ChildReport> report =
        bench::runChild({QStringLiteral("--child"), QLatin1String(c.name), QString::number(records),
                         QString::number(c.width)},
                        "list", 90000);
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
    for (const Case &c : kCases) {
        const int counts[2] = {c.few, c.many};
        QList<double> times[2];
        QList<double> memory[2];
        int rows[2] = {};
        for (int run = 0; run < runs; ++run) {
            for (int step = 0; step < 2; ++step) {
                const int i = run % 2 == 0 ? step : 1 - step;
                Sample s;
                if (!sample(c, counts[i], s)) {
                    std::fprintf(stderr, "the %s screen of %d %s (%s) drew no rows\n", c.name, counts[i], c.what,
                                 c.layout);
                    return 1;
                }
                times[i].append(s.ms);
                memory[i].append(s.addedKiB);
                rows[i] = s.rows;
            }
        }
        for (int i = 0; i < 2; ++i)
            std::printf("%s (%s), %4d %s: %7.1f ms to the first frame with rows, %6.1f MiB added, %d row views\n",
                        c.name, c.layout, counts[i], c.what, bench::median(times[i]), bench::median(memory[i]) / 1024,
                        rows[i]);
        const bench::Comparison time = bench::compare(times[1], times[0]);
        const bench::Comparison added = bench::compare(memory[1], memory[0]);
        std::printf("%s (%s), %d vs %d %s: time %.2fx, memory %.2fx, row views %d vs %d\n", c.name, c.layout, c.many,
                    c.few, c.what, time.ratio, added.ratio, rows[1], rows[0]);
        const QByteArray many = QLocale(QLocale::English).toString(c.many).toUtf8();
        const QByteArray few = QByteArray::number(c.few);
        const QByteArray subject = QByteArray(c.name) == "sanctions"
                                       ? "list of " + many + " vs " + few + " records (" + c.layout + ")"
                                   : QByteArray(c.name) == "grades" ? "grades report, " + many + " vs " + few + " notes"
                                                                    : "pupils list, " + many + " vs " + few + " pupils";
        const QByteArray measured =
            QByteArray::number(time.ours, 'f', 0) + " vs " + QByteArray::number(time.reference, 'f', 0) + " ms";
        bench::reportGoal((subject + ", time <= 2x").constData(), measured, time, 2.0);
        // The record list has a memory goal of its own; the other screens report it beside.
        if (QByteArray(c.name) == "sanctions")
            bench::reportGoal((subject + ", memory <= 2x").constData(),
                              QByteArray::number(added.ours / 1024, 'f', 1) + " vs " +
                                  QByteArray::number(added.reference / 1024, 'f', 1) + " MiB added",
                              added, 2.0);
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && QByteArray(argv[1]) == "--child") {
        int childArgc = 1;
        return runChild(childArgc, argv, argv[2], QByteArray(argv[3]).toInt(), QByteArray(argv[4]).toInt());
    }
    return runBenchmark(argc, argv);
}
