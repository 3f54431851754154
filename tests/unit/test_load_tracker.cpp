#include "screens/common/load_tracker.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

using screens::LoadTracker;

class LoadTrackerTest : public QObject {
    Q_OBJECT

private slots:
    void onlyTheNewestLoadIsCurrent();
    void runsUntilTheLastLoadEnds();
    void aLoadOutlivingItsStateIsNeitherCurrentNorFatal();
};

void LoadTrackerTest::onlyTheNewestLoadIsCurrent()
{
    QObject state;
    auto *loads = new LoadTracker(&state);
    auto first = loads->start();
    QVERIFY(first.current());
    auto second = loads->start();
    QVERIFY(!first.current());
    QVERIFY(second.current());
    // A moved load keeps its number.
    auto moved = std::move(second);
    QVERIFY(moved.current());
}

void LoadTrackerTest::runsUntilTheLastLoadEnds()
{
    QObject state;
    auto *loads = new LoadTracker(&state);
    QSignalSpy changes(loads, &LoadTracker::runningChanged);
    auto first = std::make_optional(loads->start());
    auto second = std::make_optional(loads->start());
    QCOMPARE(changes.count(), 1);
    QVERIFY(loads->running());
    first.reset(); // the older one ends first: the newer still runs
    QVERIFY(loads->running());
    QCOMPARE(changes.count(), 1);
    second.reset();
    QVERIFY(!loads->running());
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toBool(), false);
}

void LoadTrackerTest::aLoadOutlivingItsStateIsNeitherCurrentNorFatal()
{
    auto state = std::make_unique<QObject>();
    auto *loads = new LoadTracker(state.get());
    auto load = std::make_optional(loads->start());
    state.reset();
    QVERIFY(!load->current());
    load.reset(); // must not touch the destroyed tracker (the sanitizers would say so)
}

QTEST_GUILESS_MAIN(LoadTrackerTest)
#include "test_load_tracker.moc"
