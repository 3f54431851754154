// The login screen as a real view: layout breakpoints and the sign-in round trip.
#include "support/qml_harness.h"
#include "support/session_fixture.h"

#include <QtTest/QtTest>

// Qt Test runs each private slot as a test, and each `_data` slot fills a table whose rows the
// matching test reads back with QFETCH. Each test body therefore runs once per row, with a new
// fixture and harness every time.
class LoginScreenTest : public QObject {
    Q_OBJECT

private slots:
    void storyPanelFromNineHundredSixty_data();
    void storyPanelFromNineHundredSixty();
    void securityBadgeNeedsFourHundredFortyPixels_data();
    void securityBadgeNeedsFourHundredFortyPixels();
    void submitLabelIsCutOnOneLine_data();
    void submitLabelIsCutOnOneLine();
};

void LoginScreenTest::storyPanelFromNineHundredSixty_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("panel");
    // 959 and 960 sit one pixel apart, on either side of the width at which the story panel
    // appears. The breakpoint is pinned exactly, not just roughly.
    QTest::newRow("959") << 959 << false;
    QTest::newRow("960") << 960 << true;
}

void LoginScreenTest::storyPanelFromNineHundredSixty()
{
    QFETCH(int, width);
    QFETCH(bool, panel);
    // The session starts signed out and is handed to the screen as its `session` property. Each
    // test builds its own, so nothing carries over between rows.
    SessionFixture s(SessionFixture::State::SignedOut);
    // Only the width changes between rows; the height stays at 800, so any difference in layout
    // comes from the width alone.
    QmlHarness harness(QSize(width, 800));
    QQuickItem *screen = harness.createScreen(QStringLiteral("LoginScreen"),
                                              {{QStringLiteral("session"), QVariant::fromValue(&s.session)}});
    // If the component fails to load, the failure message lists the QML warnings collected so far,
    // one per line, to show why.
    QVERIFY2(screen, qPrintable(QmlHarness::warnings().join(QLatin1Char('\n'))));
    // Sizes and visibility are read only after a rendered frame, once the layout bindings have
    // settled for this window width.
    QVERIFY(harness.waitForFrame());
    QQuickItem *story = harness.find(QStringLiteral("loginStoryPanel"));
    QVERIFY(story);
    QCOMPARE(story->isVisible(), panel);
    // The first page has nothing below it: no back button.
    QQuickItem *back = harness.find(QStringLiteral("backButton"));
    QVERIFY(back);
    QVERIFY(!back->isVisible());
    // The submit button is drawn as the theme's elevated buttons, in the card's dark blue.
    QQuickItem *submit = harness.find(QStringLiteral("submitButton"));
    auto *background = submit->property("background").value<QQuickItem *>();
    QVERIFY(background);
    // The background keeps its 56-pixel height and follows the button's width, whatever width the
    // window gives the card.
    QCOMPARE(background->height(), 56.0);
    QCOMPARE(background->width(), submit->width());
    QCOMPARE(background->property("radius").toDouble(), 16.0);
    QCOMPARE(background->property("color").value<QColor>(), QColor::fromRgba(0xFF1B315B));
    // The test fails if any QML warning was logged while the screen was built and checked.
    QmlHarness::verifyNoWarnings();
}

void LoginScreenTest::securityBadgeNeedsFourHundredFortyPixels_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("badge");
    // At 400 the header row is narrower than 440, so the badge stays hidden.
    QTest::newRow("phone") << 400 << false;
    // 900 is under the 960 breakpoint: only the card is shown, it reaches its 520 width, and its
    // header row is at least 440 wide.
    QTest::newRow("one panel, card at its 520") << 900 << true;
    // Two panels leave the card 9 shares of 20: its header row falls under 440 again.
    QTest::newRow("two panels") << 1280 << false;
}

void LoginScreenTest::securityBadgeNeedsFourHundredFortyPixels()
{
    QFETCH(int, width);
    QFETCH(bool, badge);
    SessionFixture s(SessionFixture::State::SignedOut);
    QmlHarness harness(QSize(width, 800));
    QVERIFY(harness.createScreen(QStringLiteral("LoginScreen"),
                                 {{QStringLiteral("session"), QVariant::fromValue(&s.session)}}));
    QVERIFY(harness.waitForFrame());
    QQuickItem *header = harness.find(QStringLiteral("loginHeaderRow"));
    QVERIFY(header);
    // The header width must be at or above 440 exactly when the row expects the badge. This checks
    // the threshold itself, not only the badge.
    QCOMPARE(header->width() >= 440, badge);
    QCOMPARE(harness.find(QStringLiteral("securityBadge"))->isVisible(), badge);
    QmlHarness::verifyNoWarnings();
}

void LoginScreenTest::submitLabelIsCutOnOneLine_data()
{
    // A room of 0 leaves the button's content item at its own width; a positive room forces that
    // width onto it.
    QTest::addColumn<int>("room");
    QTest::addColumn<bool>("cut");
    // The card is never narrower than its header, so the label is given less room by force.
    QTest::newRow("the button's own room") << 0 << false;
    // 110 pixels is less than the label needs, so it must be elided.
    QTest::newRow("less room than the label") << 110 << true;
}

void LoginScreenTest::submitLabelIsCutOnOneLine()
{
    QFETCH(int, room);
    QFETCH(bool, cut);
    SessionFixture s(SessionFixture::State::SignedOut);
    QmlHarness harness(QSize(600, 800));
    QVERIFY(harness.createScreen(QStringLiteral("LoginScreen"),
                                 {{QStringLiteral("session"), QVariant::fromValue(&s.session)}}));
    QVERIFY(harness.waitForFrame());
    QQuickItem *label = harness.find(QStringLiteral("submitLabel"));
    QQuickItem *button = harness.find(QStringLiteral("submitButton"));
    QVERIFY(label && button);
    if (room > 0) {
        // The content item of the submit button is narrowed directly, then a frame is awaited so
        // the label lays itself out again in the smaller room.
        button->property("contentItem").value<QQuickItem *>()->setWidth(room);
        QVERIFY(harness.waitForFrame());
    }
    // Eliding changes only what is drawn: the `text` property still holds the whole label.
    QCOMPARE(label->property("text").toString(), QStringLiteral("Acceder a mon espace"));
    // The label stays on a single line in both rows; it is cut, never wrapped onto a second line.
    QCOMPARE(label->property("lineCount").toInt(), 1);
    // On failure, the message gives the label's width, its implicit width and the button's width,
    // to show how much room the label had against what it needed.
    QVERIFY2(label->property("truncated").toBool() == cut, qPrintable(QStringLiteral("label %1 of %2, button %3")
                                                                          .arg(label->width())
                                                                          .arg(label->implicitWidth())
                                                                          .arg(button->width())));
    // Label and arrow stay inside the room the button gives them.
    QQuickItem *row = harness.find(QStringLiteral("submitLabelRow"));
    QVERIFY(row->width() <= row->parentItem()->width());
    QmlHarness::verifyNoWarnings();
}

// QTEST_MAIN supplies main() and runs every slot. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(LoginScreenTest)
#include "test_login_screen.moc"
