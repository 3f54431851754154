/*
 * Checks `LoadTracker`, which hands out a `Load` handle on each `start()`. Only the newest load is
 * current. `running()` stays true while that newest load is alive. `runningChanged` fires,
 * carrying a bool, only when that value flips. Destroying a `Load` ends it. A load that outlives
 * the tracker's parent reports not current, and can still be destroyed.
 */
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
    void runsWhileTheNewestLoadRuns_data();
    void runsWhileTheNewestLoadRuns();
    void aLoadOutlivingItsStateIsNeitherCurrentNorFatal();
};

void LoadTrackerTest::onlyTheNewestLoadIsCurrent()
{
    QObject state;
    // The tracker is a child of `state`, so `state`'s destruction deletes it.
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

void LoadTrackerTest::runsWhileTheNewestLoadRuns_data()
{
    QTest::addColumn<bool>("olderEndsFirst");
    QTest::newRow("the older load ends first") << true;
    QTest::newRow("the newer load ends first") << false;
}

void LoadTrackerTest::runsWhileTheNewestLoadRuns()
{
    QFETCH(bool, olderEndsFirst);
    QObject state;
    auto *loads = new LoadTracker(&state);
    QSignalSpy changes(loads, &LoadTracker::runningChanged);
    // Optionals let each load be ended at a chosen moment through `reset()`.
    auto older = std::make_optional(loads->start());
    auto newer = std::make_optional(loads->start());
    // The second start, while already running, emits nothing.
    QCOMPARE(changes.count(), 1);
    QVERIFY(loads->running());

    if (olderEndsFirst) {
        older.reset();
        QVERIFY(loads->running()); // what will be shown is still coming
        QCOMPARE(changes.count(), 1);
        newer.reset();
    } else {
        newer.reset();
        QVERIFY(!loads->running()); // the older answer would be dropped: no spinner for it
        older.reset();
    }
    QVERIFY(!loads->running());
    QCOMPARE(changes.count(), 2);
    // The second emission carries false.
    QCOMPARE(changes.at(1).at(0).toBool(), false);

    // A new load after both raises it again.
    auto again = loads->start();
    QVERIFY(loads->running());
    QCOMPARE(changes.count(), 3);
}

void LoadTrackerTest::aLoadOutlivingItsStateIsNeitherCurrentNorFatal()
{
    auto state = std::make_unique<QObject>();
    auto *loads = new LoadTracker(state.get());
    auto load = std::make_optional(loads->start());
    // Destroying the parent also deletes the tracker it owns.
    state.reset();
    QVERIFY(!load->current());
    load.reset(); // must not touch the destroyed tracker (the sanitizers would say so)
}

QTEST_GUILESS_MAIN(LoadTrackerTest)
#include "test_load_tracker.moc"
