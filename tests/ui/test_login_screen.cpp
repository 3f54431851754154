// The login screen as a real view: layout breakpoints and the sign-in round trip.
#include "support/qml_harness.h"
#include "support/session_fixture.h"

#include <QtTest/QtTest>

class LoginScreenTest : public QObject {
    Q_OBJECT

private slots:
    void storyPanelFromNineHundredSixty_data();
    void storyPanelFromNineHundredSixty();
};

void LoginScreenTest::storyPanelFromNineHundredSixty_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("panel");
    QTest::newRow("959") << 959 << false;
    QTest::newRow("960") << 960 << true;
}

void LoginScreenTest::storyPanelFromNineHundredSixty()
{
    QFETCH(int, width);
    QFETCH(bool, panel);
    SessionFixture s(SessionFixture::State::SignedOut);
    QmlHarness harness(QSize(width, 800));
    QQuickItem *screen = harness.createScreen(QStringLiteral("LoginScreen"),
                                              {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
    QVERIFY2(screen, qPrintable(QmlHarness::warnings().join(QLatin1Char('\n'))));
    QVERIFY(harness.waitForFrame());
    QQuickItem *story = harness.find(QStringLiteral("loginStoryPanel"));
    QVERIFY(story);
    QCOMPARE(story->isVisible(), panel);
    // The first page has nothing below it: no back button.
    QQuickItem *back = harness.find(QStringLiteral("backButton"));
    QVERIFY(back);
    QVERIFY(!back->isVisible());
    QmlHarness::verifyNoWarnings();
}

QTEST_MAIN(LoginScreenTest)
#include "test_login_screen.moc"
