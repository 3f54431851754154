// The dashboard's home tab and narrow navigation as real views: figures that change in place and
// the colours of the selected tab.
#include "support/dashboard_view.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/wait_for.h"
#include "widgets/motion/app_motion.h"

#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

Json dashboardWith(Json metrics)
{
    // Wraps the metrics with a fixed unread count and the currency "FCFA", which the payments card
    // adds after its figure, as in "1 050 FCFA".
    return Json{{"metrics", std::move(metrics)}, {"unread_notifications", 3}, {"currency", "FCFA"}};
}

// The entrance around a card: the card sits in the entrance's holder.
QQuickItem *entranceOf(QQuickItem *card)
{
    // Two levels up: the card's parent is the holder and the holder's parent is the entrance.
    // Returns null when the card or its parent is missing.
    return card && card->parentItem() ? card->parentItem()->parentItem() : nullptr;
}

QString shownValue(QQuickItem *card)
{
    auto *value = card ? card->findChild<QQuickItem *>(QStringLiteral("statValue")) : nullptr;
    // Reads the "shown" property of the card's statValue child; gives an empty string when the
    // card or that child is missing.
    return value ? value->property("shown").toString() : QString();
}

} // namespace

class DashboardHomeTest : public QObject {
    Q_OBJECT

private slots:
    // Each test runs with motion forced to false, and cleanup passes nullopt to clear the forcing,
    // so the setting does not carry over into other tests.
    void init() { AppMotion::setForcedForTesting(false); }
    void cleanup() { AppMotion::setForcedForTesting(std::nullopt); }

    void changedFiguresSwitchInTheCardsOnScreen();
    void selectedBottomTabUsesThePaletteSlots();
};

void DashboardHomeTest::changedFiguresSwitchInTheCardsOnScreen()
{
    SessionFixture s;
    s.fixture.server.answer("/api/dashboard",
                            FakeReply::ok(
                                dashboardWith(Json{{"students", 1248}, {"classes", 32}, {"monthly_payments", 1050}})));
    // The first dashboard is fetched and awaited before the view is built, so the view starts with
    // these three figures.
    test::waitFor(s.session.refreshDashboard());
    QmlHarness harness(QSize(1280, 900));
    QVERIFY(dashboardFor(harness, s));
    // QPointer turns null when the view deletes an item, which is how the removal of the classes
    // card is detected below without a dangling pointer.
    QPointer<QQuickItem> students = harness.find(QStringLiteral("statCard_students"));
    QPointer<QQuickItem> classes = harness.find(QStringLiteral("statCard_classes"));
    QPointer<QQuickItem> payments = harness.find(QStringLiteral("statCard_monthly_payments"));
    QVERIFY(students && classes && payments);
    // Waits up to 3000 ms for the last card's entrance to finish, so the spies set up later do not
    // count the first entrance.
    QTRY_COMPARE_WITH_TIMEOUT(entranceOf(payments)->property("progress").toDouble(), 1.0, 3000);
    // 1050 is shown with a space as the thousands separator and the currency after it.
    QCOMPARE(shownValue(payments), QStringLiteral("1 050 FCFA"));

    // One figure changes, one goes away and another takes its place.
    auto *studentsValue = students->findChild<QQuickItem *>(QStringLiteral("statValue"));
    auto *paymentsValue = payments->findChild<QQuickItem *>(QStringLiteral("statValue"));
    // The spies are attached before the second refresh, so they count only signals caused by it.
    QSignalSpy studentsSwitch(studentsValue, SIGNAL(animatingChanged()));
    QSignalSpy paymentsSwitch(paymentsValue, SIGNAL(animatingChanged()));
    QSignalSpy studentsEntrance(entranceOf(students), SIGNAL(runningChanged()));
    QSignalSpy paymentsEntrance(entranceOf(payments), SIGNAL(runningChanged()));
    // Students changes from 1248 to 1249, payments stays at 1050, classes is dropped and teachers
    // is added.
    s.fixture.server.answer("/api/dashboard",
                            FakeReply::ok(
                                dashboardWith(Json{{"students", 1249}, {"monthly_payments", 1050}, {"teachers", 41}})));
    test::waitFor(s.session.refreshDashboard());
    QVERIFY(harness.waitForFrame());

    QVERIFY(students && payments);
    // find returns the same pointers as before, so the kept cards are updated in place and not
    // rebuilt.
    QCOMPARE(harness.find(QStringLiteral("statCard_students")), students.data());
    QCOMPARE(harness.find(QStringLiteral("statCard_monthly_payments")), payments.data());
    // QTRY because the card may be destroyed after the frame; the QPointer reads null once it is
    // gone.
    QTRY_VERIFY(!classes);
    // The students figure carries no currency, unlike payments.
    QCOMPARE(studentsValue->property("shown").toString(), QStringLiteral("1 249"));
    QVERIFY(studentsSwitch.count() >= 1); // the new value switched in
    QCOMPARE(paymentsSwitch.count(), 0);  // an unchanged value does not
    // The kept cards do not enter again; the new one takes the third place.
    QCOMPARE(studentsEntrance.count(), 0);
    QCOMPARE(paymentsEntrance.count(), 0);
    // The kept card's entrance stays complete at 1.0 instead of restarting.
    QCOMPARE(entranceOf(students)->property("progress").toDouble(), 1.0);
    QQuickItem *teachers = harness.find(QStringLiteral("statCard_teachers"));
    QVERIFY(teachers);
    // Only the new card starts an entrance.
    QVERIFY(entranceOf(teachers)->property("started").toBool());
    // At 1280 wide, payments sits on the same row as students and to its right, while teachers
    // wraps to a lower row.
    QCOMPARE(entranceOf(payments)->y(), entranceOf(students)->y());
    QVERIFY(entranceOf(payments)->x() > entranceOf(students)->x());
    QVERIFY(entranceOf(teachers)->y() > entranceOf(students)->y());
    QmlHarness::verifyNoWarnings();
}

void DashboardHomeTest::selectedBottomTabUsesThePaletteSlots()
{
    SessionFixture s;
    QmlHarness harness(QSize(600, 800));
    QVERIFY(dashboardFor(harness, s));
    // The administrator's palette: primary 0xFF3157D5, container 0xFFE0E7FF, onContainer 0xFF203FA9.
    QCOMPARE(harness.find(QStringLiteral("bottomTabIcon0"))->property("color").value<QColor>(), QColor(0xFF3157D5));
    QQuickItem *selected = harness.find(QStringLiteral("bottomTabLabel0"));
    QCOMPARE(selected->property("color").value<QColor>(), QColor(0xFF203FA9));
    QCOMPARE(selected->property("font").value<QFont>().weight(), QFont::ExtraBold);
    QCOMPARE(harness.find(QStringLiteral("bottomTabIcon0"))->parentItem()->property("color").value<QColor>(),
             QColor(0xFFE0E7FF));
    // Tab 3 is not selected: its label and icon share 0xFF69738D, and the label uses DemiBold.
    QQuickItem *other = harness.find(QStringLiteral("bottomTabLabel3"));
    QCOMPARE(other->property("color").value<QColor>(), QColor(0xFF69738D));
    QCOMPARE(other->property("font").value<QFont>().weight(), QFont::DemiBold);
    QCOMPARE(harness.find(QStringLiteral("bottomTabIcon3"))->property("color").value<QColor>(), QColor(0xFF69738D));
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(DashboardHomeTest)
#include "test_dashboard_home.moc"
