// The shared view kit in a real window: navigation results, snack bars, dialogs and pickers,
// pull-to-refresh, form fields, entrances, animated values, logos and the adaptive page body.
#include "screens/common/day_time_picking.h"
#include "support/fake_server.h"
#include "support/qml_harness.h"
#include "support/session_fixture.h"
#include "support/view_queries.h"
#include "support/wait_for.h"
#include "theme/app_theme.h"
#include "widgets/dialogs/date_picker_model.h"
#include "widgets/dialogs/dialogs.h"
#include "widgets/establishment_logo/establishment_logo_texts.h"
#include "widgets/motion/app_motion.h"
#include "widgets/navigation/navigation.h"
#include "widgets/snack_bars/snack_bars.h"
#include "widgets/window_services.h"

#include <QtCore/QBuffer>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <memory>

namespace {

// Only a null QVariant counts as the empty answer a popped page or a closed dialog gives; an
// invalid QVariant is null to Qt as well, so both pass.
bool isNull(const QVariant &value)
{
    return value.isNull();
}

// Calls a function that returns a QVariant by name. An invalid argument means the function is
// called with no argument, so an invalid QVariant can never be passed as a real one. The invoke's
// success is not checked: a function that is not found leaves the result invalid.
QVariant call(QObject *object, const char *function, const QVariant &argument = QVariant())
{
    QVariant result;
    if (argument.isValid())
        QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument));
    else
        QMetaObject::invokeMethod(object, function, Q_RETURN_ARG(QVariant, result));
    return result;
}

// Encodes an 8×8 opaque red image as PNG in memory, so the fake server can answer with a body that
// really decodes as an image, unlike the text bodies of the failing logo rows.
QByteArray pngBytes()
{
    QImage image(8, 8, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Each test function gets a fresh harness window. init builds it, the test creates QML in it or
// drives the navigation, dialog and snack-bar services the harness exposes, and cleanup destroys
// it before checking the warnings QML printed.
class WidgetsTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void navigatorCompletesWithThePoppedResult();
    void popToFirstCompletesEveryPageWithNull();
    void qmlPushCompletesThroughThen();
    void navigatorGoneCompletesWithNull();
    void deadTapsOpenNothingAndPrintNothing();
    void eachWindowHasItsOwnServices();

    void snackBarReplacesAndExpires();
    void snackBarDefaultsToFourSeconds();

    void dialogCompletes_data();
    void dialogCompletes();
    void snackBarShowsAboveADialog();
    void closeReachesOnlyTheCallersDialog();
    void dialogDismissedWhileBusyWaitsForItsWork_data();
    void dialogDismissedWhileBusyWaitsForItsWork();
    void dialogWidthFitsItsFieldsAndHoldsWhileTyping_data();
    void dialogWidthFitsItsFieldsAndHoldsWhileTyping();

    void datePickerBounds_data();
    void datePickerBounds();
    void datePickerDialogKeepsItsBounds();
    void pickersGiveNothingWhenCancelled_data();
    void pickersGiveNothingWhenCancelled();

    void refreshWaitsForItsReload();
    void pullingDownAShortListRefreshes();
    void refreshThatFailsEndsItsIndicator_data();
    void refreshThatFailsEndsItsIndicator();
    void growingHeaderKeepsAListAtItsTop_data();
    void growingHeaderKeepsAListAtItsTop();
    void listSentFromItsTopStaysWhereItWasSent();

    void fieldValidationFormatterAndReset();
    void formatterKeepsTheCaretWhereTheUserTypes_data();
    void formatterKeepsTheCaretWhereTheUserTypes();

    void disabledMotionShowsTheEntranceAtOnce();
    void entranceRemovedBeforeItsDelayNeverStarts();
    void entranceDestroyedBeforeItsDelayIsQuiet();

    void animatedValueSwitchesOnlyOnChange_data();
    void animatedValueSwitchesOnlyOnChange();

    void logoIdentity_data();
    void logoIdentity();
    void logoImageOrApplicationIcon_data();
    void logoImageOrApplicationIcon();
    void logoCrossFadesWhenTheIdentityChanges();

    void adaptivePageBody_data();
    void adaptivePageBody();

    void themedTextFollowsItsStyle_data();
    void themedTextFollowsItsStyle();

    void roundedImageCutsItsCornersOnly();
    void diagonalPanelRunsCornerToCorner();

    void sessionFixtureStates();

private:
    // Wraps inline QML in a component owned by the harness's engine.
    QQmlComponent *component(const QByteArray &qml);
    QVariant pushNumbered(int number);

    // The window of the running test; cleanup resets it, and one test resets it early to see what
    // pending work does when the window goes.
    std::unique_ptr<QmlHarness> m_harness;
};

void WidgetsTest::init()
{
    // Every test starts from the same forced-motion value of false; the disabled-motion test sets
    // true itself.
    AppMotion::setForcedForTesting(false);
    // 1000×700 by default; tests that need another size resize the window first.
    m_harness = std::make_unique<QmlHarness>(QSize(1000, 700));
}

void WidgetsTest::cleanup()
{
    // The window goes first, so anything printed while it is torn down is among the warnings
    // checked last; the forced motion is cleared with nullopt in between.
    m_harness.reset();
    AppMotion::setForcedForTesting(std::nullopt);
    QmlHarness::verifyNoWarnings();
}

QQmlComponent *WidgetsTest::component(const QByteArray &qml)
{
    // The engine is both the component's engine and its QObject parent, so the component lives
    // until the harness is destroyed, and tests never delete it.
    auto *created = new QQmlComponent(m_harness->engine(), m_harness->engine());
    // Each snippet gets QtQuick, Controls and the app module imported, and a qrc URL as its base,
    // so relative URLs in it resolve under qrc:/test/.
    created->setData("import QtQuick\nimport QtQuick.Controls\nimport Quillmar\n" + qml,
                     QUrl(QStringLiteral("qrc:/test/Component.qml")));
    return created;
}

// --- Navigation ---------------------------------------------------------------------------------

void WidgetsTest::navigatorCompletesWithThePoppedResult()
{
    // A fresh harness has no page on its stack.
    Navigation *nav = &m_harness->navigation();
    QCOMPARE(nav->depth(), 0);
    // One component serves both pushes; the number given as an initial property names each
    // instance page1 or page2, so the test can find it.
    QQmlComponent *page = component("Item { property int number; objectName: \"page\" + number }");
    // pushPage returns a task that completes with what pop() is given when that page leaves the
    // stack; the first page's task is never awaited.
    auto first = nav->pushPage(QVariant::fromValue<QObject *>(page), {{"number", 1}});
    QCOMPARE(nav->depth(), 1);
    QVERIFY(!nav->canPop());
    nav->pop(QStringLiteral("ignored")); // the first page never pops
    QCOMPARE(nav->depth(), 1);

    // With a second page on the stack, pop() is allowed again.
    auto second = nav->pushPage(QVariant::fromValue<QObject *>(page), {{"number", 2}});
    QVERIFY(nav->canPop());
    QVERIFY(m_harness->find(QStringLiteral("page2")));
    // The map given to pop becomes the second task's result, and the stack returns to the first
    // page.
    nav->pop(QVariantMap{{"saved", true}});
    const QVariant result = test::waitFor(std::move(second));
    QCOMPARE(result.toMap().value(QStringLiteral("saved")), QVariant(true));
    QCOMPARE(nav->depth(), 1);
}

void WidgetsTest::popToFirstCompletesEveryPageWithNull()
{
    Navigation *nav = &m_harness->navigation();
    QQmlComponent *page = component("Item {}");
    auto first = nav->pushPage(QVariant::fromValue<QObject *>(page));
    auto second = nav->pushPage(QVariant::fromValue<QObject *>(page));
    auto third = nav->pushPage(QVariant::fromValue<QObject *>(page));
    QCOMPARE(nav->depth(), 3);
    // One call removes every page above the first; each removed page's task completes with null.
    nav->popToFirst();
    QVERIFY(isNull(test::waitFor(std::move(third))));
    QVERIFY(isNull(test::waitFor(std::move(second))));
    QCOMPARE(nav->depth(), 1);
    // The first page stays on the stack, so its task is still pending.
    QVERIFY(!first.isReady());
}

void WidgetsTest::qmlPushCompletesThroughThen()
{
    // The page is pushed from QML: Navigation.push returns something with then(), whose callback
    // gets the pop result. got starts as "pending", so a callback that never ran is told apart
    // from a null result.
    QQuickItem *opener = m_harness->createItem(
        "Item {\n"
        "    property var got: \"pending\"\n"
        "    Component { id: page; Item { objectName: \"qmlPage\" } }\n"
        "    function open() { Navigation.push(page, {}).then(function (result) { got = result }) }\n"
        "}\n");
    QVERIFY(opener);
    // A C++ page goes in first, because the bottom page never pops; without it the QML page would
    // be the bottom one and pop() would leave it there.
    QQmlComponent *first = component("Item {}");
    auto firstTask = m_harness->navigation().pushPage(QVariant::fromValue<QObject *>(first));
    QMetaObject::invokeMethod(opener, "open");
    QVERIFY(m_harness->find(QStringLiteral("qmlPage")));
    m_harness->navigation().pop(QStringLiteral("chosen"));
    // Polled because the then() callback may run only after pop() has returned.
    QTRY_COMPARE(opener->property("got"), QVariant(QStringLiteral("chosen")));
}

void WidgetsTest::navigatorGoneCompletesWithNull()
{
    QQmlComponent *page = component("Item {}");
    // The QPointer turns null when the Navigation object is destroyed, which the last check relies
    // on.
    const QPointer<Navigation> navigation = &m_harness->navigation();
    auto task = navigation->pushPage(QVariant::fromValue<QObject *>(page));
    QVERIFY(!task.isReady());
    // Destroys the window while the page is still on its stack; its pending task must still
    // complete, and with null.
    m_harness.reset();
    QVERIFY(isNull(test::waitFor(std::move(task))));
    // The page stack went with its window.
    QVERIFY(navigation.isNull());
}

namespace {

// Every message printed while recordPrinted is installed, whatever its type; it lives at file
// scope because a message handler is a plain function.
QStringList printed;
// The handler that was installed before, which still receives every message.
QtMessageHandler printedBefore = nullptr;

// Records the message, then hands it to the previous handler, so messages are still handled as
// before.
void recordPrinted(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    printed.append(message);
    printedBefore(type, context, message);
}

} // namespace

void WidgetsTest::deadTapsOpenNothingAndPrintNothing()
{
    // A first page, so the depth check afterwards shows nothing was pushed on top of it.
    QQmlComponent *first = component("Item {}");
    auto firstTask = m_harness->navigation().pushPage(QVariant::fromValue<QObject *>(first));
    QCOMPARE(m_harness->navigation().depth(), 1);
    // Cleared first because the list lives at file scope and would still hold messages from an
    // earlier test.
    printed.clear();
    printedBefore = qInstallMessageHandler(recordPrinted);

    // A route to a screen that the module lacks, and a dialog of a file that does not exist.
    QQuickItem *opener = m_harness->createItem(
        "Item {\n"
        "    property var screenResult: \"pending\"\n"
        "    property var dialogResult: \"pending\"\n"
        "    function tap() {\n"
        "        Navigation.pushScreen(\"NoSuchScreenAnywhere\", {}).then(function (r) { screenResult = r })\n"
        "        Dialogs.open(\"qrc:/nowhere/NoSuchDialog.qml\", {}).then(function (r) { dialogResult = r })\n"
        "    }\n"
        "}\n");
    QVERIFY(opener);
    QMetaObject::invokeMethod(opener, "tap");
    // Both calls complete with null rather than failing or staying pending; QTRY waits for the
    // then() callbacks to run.
    QTRY_VERIFY(opener->property("screenResult").isNull());
    QTRY_VERIFY(opener->property("dialogResult").isNull());
    // The previous handler is put back before the comparisons.
    qInstallMessageHandler(printedBefore);

    QCOMPARE(m_harness->navigation().depth(), 1);
    QCOMPARE(m_harness->dialogs().openCount(), 0);
    // Neither missing screen nor missing dialog file printed anything, not even a warning.
    QCOMPARE(printed, QStringList());
}

// Two windows side by side: what one shows, pushes or opens never reaches the other, whether it
// comes from QML or from a C++ object inside the window.
void WidgetsTest::eachWindowHasItsOwnServices()
{
    // A second, smaller window on this function's stack; it is destroyed when the function
    // returns, before cleanup resets the first.
    QmlHarness other(QSize(600, 400));
    // The same QML is created in both windows, so every difference below comes from the window it
    // sits in; the 60 000 ms duration keeps the message up for the whole test.
    const QByteArray opener = "Item {\n"
                              "    Component { id: page; Item { objectName: \"ownPage\" } }\n"
                              "    Component { id: box; Item { objectName: \"ownDialog\" } }\n"
                              "    function tell(text) { SnackBars.show(text, 60000) }\n"
                              "    function open() { Navigation.push(page, {}); Dialogs.open(box, {}) }\n"
                              "}\n";
    QQuickItem *here = m_harness->createItem(opener);
    QQuickItem *there = other.createItem(opener);
    QVERIFY(here && there);

    QMetaObject::invokeMethod(here, "tell", Q_ARG(QVariant, QStringLiteral("Ici")));
    QCOMPARE(m_harness->snackBars().current(), QStringLiteral("Ici"));
    QCOMPARE(other.snackBars().current(), QString());
    // Each window must render a frame before its bar's text item shows the message.
    QVERIFY(m_harness->waitForFrame() && other.waitForFrame());
    QCOMPARE(m_harness->find(QStringLiteral("snackBarText"))->property("text").toString(), QStringLiteral("Ici"));
    // The other window's bar item exists, but its text is empty.
    QCOMPARE(other.find(QStringLiteral("snackBarText"))->property("text").toString(), QString());

    // A state declared inside a view reaches its own window's bar by the view it belongs to.
    auto *state = new QObject;
    // The object reaches the second window only through its QObject parent; the test expects
    // showFor and of() to find that window's bar along this chain.
    state->setParent(there);
    SnackBars::showFor(state, QStringLiteral("Là-bas"));
    QCOMPARE(other.snackBars().current(), QStringLiteral("Là-bas"));
    QCOMPARE(m_harness->snackBars().current(), QStringLiteral("Ici"));
    QCOMPARE(SnackBars::of(state), &other.snackBars());

    // open() pushes a page and opens a dialog in the second window; the checks after it expect
    // neither in the first.
    QMetaObject::invokeMethod(there, "open");
    QCOMPARE(other.navigation().depth(), 1);
    QCOMPARE(other.dialogs().openCount(), 1);
    QCOMPARE(m_harness->navigation().depth(), 0);
    QCOMPARE(m_harness->dialogs().openCount(), 0);
    QVERIFY(other.find(QStringLiteral("ownPage")) && other.find(QStringLiteral("ownDialog")));
    QVERIFY(!m_harness->find(QStringLiteral("ownPage")) && !m_harness->find(QStringLiteral("ownDialog")));

    // Out of every window, an object has nobody to tell, and nothing shows anywhere.
    QObject loose;
    // A parentless object: of() returns null and showFor shows nothing, so both bars keep their
    // earlier messages.
    QVERIFY(!SnackBars::of(&loose));
    SnackBars::showFor(&loose, QStringLiteral("Perdu"));
    QCOMPARE(m_harness->snackBars().current(), QStringLiteral("Ici"));
    QCOMPARE(other.snackBars().current(), QStringLiteral("Là-bas"));
}

// --- Snack bars ---------------------------------------------------------------------------------

void WidgetsTest::snackBarReplacesAndExpires()
{
    SnackBars *bars = &m_harness->snackBars();
    QElapsedTimer clock;
    clock.start();
    // The first message asks for 10 s and is replaced at once by one asking for 1.2 s; current()
    // reports the newer one straight away.
    bars->show(QStringLiteral("Premier"), 10000);
    bars->show(QStringLiteral("Second"), 1200);
    QCOMPARE(bars->current(), QStringLiteral("Second"));
    // The bar's text item follows the message only once a frame has been rendered.
    m_harness->waitForFrame();
    QCOMPARE(m_harness->find(QStringLiteral("snackBarText"))->property("text").toString(), QStringLiteral("Second"));
    // The bar fades in, so on a slow machine the first frame may still draw it fully transparent.
    QTRY_VERIFY_WITH_TIMEOUT(m_harness->find(QStringLiteral("snackBar"))->isVisible(), 1000);
    // The second one's own time counts (less the 5 % a coarse timer may fire early), and the
    // first one's 10 s no longer do.
    QTRY_COMPARE_WITH_TIMEOUT(bars->current(), QString(), 5000);
    // 1200 ms less 5 % is 1200 − 60 = 1140 ms, the earliest the second message may expire.
    QVERIFY(clock.elapsed() >= 1140);
    // The bar item hides after its message is gone; polled because it fades out.
    QTRY_VERIFY(!m_harness->find(QStringLiteral("snackBar"))->isVisible());
}

void WidgetsTest::snackBarDefaultsToFourSeconds()
{
    SnackBars *bars = &m_harness->snackBars();
    QElapsedTimer clock;
    clock.start();
    // Without a duration the test expects four seconds.
    bars->show(QStringLiteral("Enregistré."));
    QCOMPARE(bars->current(), QStringLiteral("Enregistré."));
    // Measured rather than sampled after a fixed wait, so a stalled machine cannot fail it.
    QTRY_COMPARE_WITH_TIMEOUT(bars->current(), QString(), 8000);
    // 4000 ms less the 5 % margin is 3800 ms; the elapsed time is printed if it falls short.
    QVERIFY2(clock.elapsed() >= 3800, qPrintable(QString::number(clock.elapsed())));
}

// --- Dialogs ------------------------------------------------------------------------------------

void WidgetsTest::dialogCompletes_data()
{
    // sheet picks openBottomSheet instead of openDialog; both kinds must complete in the same
    // ways.
    QTest::addColumn<bool>("sheet");
    QTest::addColumn<QString>("how"); // "close", "null", "dismiss", "escape", "outside"
    // Five ways to end it for each of the two kinds, ten rows in all.
    for (bool sheet : {false, true}) {
        const char *kind = sheet ? "sheet" : "dialog";
        QTest::addRow("%s closed with a result", kind) << sheet << "close";
        QTest::addRow("%s closed with null", kind) << sheet << "null";
        QTest::addRow("%s dismissed by its content", kind) << sheet << "dismiss";
        QTest::addRow("%s dismissed by Escape", kind) << sheet << "escape";
        QTest::addRow("%s dismissed by a press outside", kind) << sheet << "outside";
    }
}

void WidgetsTest::dialogCompletes()
{
    QFETCH(bool, sheet);
    QFETCH(QString, how);

    // A 240×120 content with a label property, so the test can check that the initial properties
    // reach the created content.
    QQmlComponent *content = component(
        "Item { objectName: \"dialogContent\"; implicitWidth: 240; implicitHeight: 120; property string label }");
    Dialogs *dialogs = &m_harness->dialogs();
    const QVariantMap properties{{"label", "Choisir"}};
    auto task = sheet ? dialogs->openBottomSheet(QVariant::fromValue<QObject *>(content), properties)
                      : dialogs->openDialog(QVariant::fromValue<QObject *>(content), properties);
    QCOMPARE(dialogs->openCount(), 1);
    QQuickItem *shown = m_harness->find(QStringLiteral("dialogContent"));
    QVERIFY(shown);
    QCOMPARE(shown->property("label").toString(), QStringLiteral("Choisir"));
    // The dialog opens with an animation; the test waits until the content is visible with some
    // opacity, and one more frame passes before input is sent.
    QTRY_VERIFY(shown->isVisible() && shown->opacity() > 0);
    m_harness->waitForFrame();

    // close() gives an answer, even a null one; dismiss(), Escape and a press outside end the
    // dialog without one. The press outside lands at (4, 4), near the window's corner and away
    // from the content of either kind.
    if (how == QLatin1String("close"))
        dialogs->close(QVariantMap{{"id", 4}});
    else if (how == QLatin1String("null"))
        dialogs->close(QVariant::fromValue(nullptr));
    else if (how == QLatin1String("dismiss"))
        dialogs->dismiss();
    else if (how == QLatin1String("escape"))
        m_harness->pressKey(Qt::Key_Escape);
    else
        QTest::mouseClick(m_harness->window(), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));

    // Up to 3 s for the closing animation before the task completes.
    QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 3000);
    const DialogResult result = test::waitFor(std::move(task));
    // A value, even null, is an answer; only a dismissal gives none.
    QCOMPARE(result.has_value(), how == QLatin1String("close") || how == QLatin1String("null"));
    if (how == QLatin1String("close"))
        QCOMPARE(result->toMap().value(QStringLiteral("id")).toInt(), 4);
    else if (how == QLatin1String("null"))
        QVERIFY(isNull(*result));
    // However it ended, no dialog is left open.
    QCOMPARE(dialogs->openCount(), 0);
}

// The frame the window shows now, in device pixels.
QColor pixelAt(QQuickWindow *window, QPointF scenePoint)
{
    // Renders the window and reads the image back on every call. The point is scaled by the device
    // pixel ratio: with a ratio of 2, scene point (10, 5) reads pixel (20, 10). A point outside
    // the image gives an invalid colour.
    const QImage frame = window->grabWindow();
    const QPoint at = (scenePoint * window->effectiveDevicePixelRatio()).toPoint();
    return frame.valid(at) ? QColor(frame.pixel(at)) : QColor();
}

// The frame a dialog's content is shown in: the card the user sees, padding included.
QQuickItem *dialogFrameOf(QQuickItem *content)
{
    // Null content gives null. Otherwise climbs from the content's parent to the first
    // QQuickPopupItem, the item Qt Quick Controls draws a popup's background and padding on, and
    // returns null if no ancestor is one.
    QQuickItem *frame = content ? content->parentItem() : nullptr;
    while (frame && !frame->inherits("QQuickPopupItem"))
        frame = frame->parentItem();
    return frame;
}

// A dialog as tall as the window covers the bottom, where messages are drawn: the message must be
// drawn above it and its shade, as it is without a dialog.
void WidgetsTest::snackBarShowsAboveADialog()
{
    // 2000 pixels tall in a 700-pixel window, so the white card reaches down over the place the
    // bar is drawn.
    QQmlComponent *content = component(
        "Rectangle { objectName: \"tallDialog\"; implicitWidth: 480; implicitHeight: 2000; color: \"white\" }");
    auto task = m_harness->dialogs().openDialog(QVariant::fromValue<QObject *>(content), {});
    QTRY_VERIFY(m_harness->find(QStringLiteral("tallDialog")));
    // The message is shown while the dialog is open; its colour is read below at a point the card
    // also covers.
    m_harness->snackBars().show(QStringLiteral("Le titre est obligatoire."));
    QQuickItem *bar = m_harness->find(QStringLiteral("snackBar"));
    QVERIFY(bar);
    // The bar's own padding, beside its text: the bar's colour when nothing lies above it.
    const QPointF inside = bar->mapToScene(QPointF(6, bar->height() / 2));
    // The dialog's frame (its white card, padding included) holds the point.
    QQuickItem *frame = dialogFrameOf(m_harness->find(QStringLiteral("tallDialog")));
    QVERIFY(frame);
    // Once it has grown to its size: it opens scaled down.
    QTRY_VERIFY(frame->mapRectToScene(QRectF(QPointF(), frame->size())).contains(inside));
    // #323232 is the colour expected at the bar's padding; if the bar lay under the dialog, the
    // white card or its shade would be read there instead. Polled because both fade in.
    QTRY_COMPARE(pixelAt(m_harness->window(), inside).name(), QStringLiteral("#323232"));
    // Dismissed and awaited, so the dialog is gone before the test ends.
    m_harness->dialogs().dismiss();
    QTRY_VERIFY(task.isReady());
}

namespace {

// Each instance takes its name as objectName, so three stacked copies can be told apart; finish()
// calls Dialogs.close from inside the content, the path this test checks.
const QByteArray kClosingContent = "Item {\n"
                                   "    property string name\n"
                                   "    objectName: name\n"
                                   "    implicitWidth: 200; implicitHeight: 80\n"
                                   "    function finish(value) { Dialogs.close(value) }\n"
                                   "}\n";

} // namespace

// Dialogs.close() ends the dialog its caller sits in: a dialog under the top one ends alone, and a
// second answer from a sheet already closing leaves the dialog under it open.
void WidgetsTest::closeReachesOnlyTheCallersDialog()
{
    Dialogs *dialogs = &m_harness->dialogs();
    QQmlComponent *content = component(kClosingContent);
    // Two dialogs and then a sheet, opened from the same content in this order, so under is at the
    // bottom and top is the sheet.
    auto under = dialogs->openDialog(QVariant::fromValue<QObject *>(content), {{"name", "under"}});
    auto middle = dialogs->openDialog(QVariant::fromValue<QObject *>(content), {{"name", "middle"}});
    auto top = dialogs->openBottomSheet(QVariant::fromValue<QObject *>(content), {{"name", "top"}});
    QCOMPARE(dialogs->openCount(), 3);

    // The middle one closes itself with "m"; only its task completes, and the sheet stays on top.
    QVERIFY(QMetaObject::invokeMethod(m_harness->find(QStringLiteral("middle")), "finish",
                                      Q_ARG(QVariant, QVariant(QStringLiteral("m")))));
    QTRY_VERIFY(middle.isReady());
    QCOMPARE(test::waitFor(std::move(middle)).value_or(QVariant()).toString(), QStringLiteral("m"));
    QCOMPARE(dialogs->openCount(), 2);
    // topContent is the item that wraps the top content, one level above the content itself.
    QCOMPARE(dialogs->topContent(), m_harness->find(QStringLiteral("top"))->parentItem());

    QPointer<QQuickItem> sheet = m_harness->find(QStringLiteral("top"));
    // The sheet answers "t" and starts closing; the QPointer shows it still exists while it fades
    // out.
    QVERIFY(QMetaObject::invokeMethod(sheet, "finish", Q_ARG(QVariant, QVariant(QStringLiteral("t")))));
    QVERIFY(sheet); // still fading out
    // A second close from the same sheet while it is already closing; the test expects it to leave
    // the dialog below open and the sheet's answer as "t".
    QVERIFY(QMetaObject::invokeMethod(sheet, "finish", Q_ARG(QVariant, QVariant(QStringLiteral("late")))));
    QTRY_VERIFY(top.isReady());
    QCOMPARE(test::waitFor(std::move(top)).value_or(QVariant()).toString(), QStringLiteral("t"));
    // The sheet is destroyed after its fade, which clears the QPointer.
    QTRY_VERIFY(!sheet);
    QCOMPARE(dialogs->openCount(), 1);
    // The bottom dialog is still pending, and only the dismiss below ends it.
    QVERIFY(!under.isReady());
    dialogs->dismiss();
    QTRY_VERIFY(under.isReady());
}

void WidgetsTest::dialogDismissedWhileBusyWaitsForItsWork_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("outcome"); // "saved" or "refused"
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("snackBar");
    // Three rows: a busy dialog later saved gives true; a busy dialog later refused gives no
    // answer and shows its error in the bar; an idle dialog dismissed gives no answer and no
    // message.
    QTest::newRow("saved after the dismissal") << true << "saved" << true << "";
    QTest::newRow("refused after the dismissal") << true << "refused" << false << "Titre déjà pris.";
    QTest::newRow("idle") << false << "" << false << "";
}

// Closed by Escape while its save runs, a dialog leaves the screen at once, but the opener hears
// how the save ended: its result when it succeeds, and the failure it would have shown otherwise.
void WidgetsTest::dialogDismissedWhileBusyWaitsForItsWork()
{
    QFETCH(bool, busy);
    QFETCH(QString, outcome);
    QFETCH(bool, answered);
    QFETCH(QString, snackBar);
    // saved() clears busy and closes with true; refused() sets error and clears busy without
    // closing.
    QQmlComponent *content = component("Item {\n"
                                       "    objectName: \"busyDialog\"\n"
                                       "    implicitWidth: 200; implicitHeight: 80\n"
                                       "    property bool busy\n"
                                       "    property string error\n"
                                       "    function saved() { busy = false; Dialogs.close(true) }\n"
                                       "    function refused() { error = \"Titre déjà pris.\"; busy = false }\n"
                                       "}\n");
    Dialogs *dialogs = &m_harness->dialogs();
    auto task = dialogs->openDialog(QVariant::fromValue<QObject *>(content), {{"busy", busy}});
    QPointer<QQuickItem> shown = m_harness->find(QStringLiteral("busyDialog"));
    QTRY_VERIFY(shown && shown->isVisible() && shown->opacity() > 0);
    m_harness->waitForFrame();
    // In every row Escape closes the popup, and the open count drops to zero even while the work
    // runs.
    m_harness->pressKey(Qt::Key_Escape);
    QTRY_COMPARE(dialogs->openCount(), 0);
    if (busy) {
        // 300 ms after the popup closed, the task of a busy dialog is still pending.
        QTest::qWait(300); // the popup has closed; the work goes on
        QVERIFY(!task.isReady());
        QVERIFY(shown && !shown->isVisible());
        // The hidden content still exists, so its saved() or refused() can run; outcome is the
        // name of the function to call.
        QVERIFY(QMetaObject::invokeMethod(shown, outcome.toUtf8().constData()));
    }
    QTRY_VERIFY(task.isReady());
    const DialogResult result = test::waitFor(std::move(task));
    QCOMPARE(result.has_value(), answered);
    if (answered)
        QCOMPARE(result->toBool(), true);
    // For a refusal the error text reaches the window's bar; in the other rows the bar stays
    // empty.
    QCOMPARE(m_harness->snackBars().current(), snackBar);
    // The content is destroyed once its work has ended.
    QTRY_VERIFY(!shown);
}

namespace {

// A pupil entry too long for the standard 560-pixel form width, used to widen the dialog.
const QString kLongPupil = QStringLiteral("Ouédraogo-Kaboré Marie-Christine Aminata (Terminale D2) · PAL26-0113");

} // namespace

void WidgetsTest::dialogWidthFitsItsFieldsAndHoldsWhileTyping_data()
{
    QTest::addColumn<QSize>("window");
    QTest::addColumn<QByteArray>("fields");
    QTest::addColumn<double>("width"); // of the frame; 0: the window's width less its margins

    // One short field: the dialog takes the standard width of 560.
    const QByteArray shortFields = "LabeledTextField { Layout.fillWidth: true; label: \"Motif\" }\n";
    // A lookup field opened with the long entry already selected, so its text must fit from the
    // start.
    const QByteArray longOption = "AssistedLookupField {\n"
                                  "    Layout.fillWidth: true\n"
                                  "    label: \"Élève\"\n"
                                  "    options: [\"Koné Fatou (6e B) · PAL26-0113\", \"" +
                                  kLongPupil.toUtf8() +
                                  "\"]\n"
                                  "    selected: options[1]\n"
                                  "}\n";
    // 12 copies of a 42-character sentence, 504 characters, far wider than any cap, so the frame
    // stops at 720.
    const QByteArray longText = "LabeledTextField { Layout.fillWidth: true; label: \"Note\"; text: \"" +
                                QByteArray("Une note bien trop longue pour une ligne. ").repeated(12) + "\" }\n";
    // A width of −1 is only checked to lie between 560 and 720, with the entry shown whole; 0
    // means the window's width less 48, so 360 − 48 = 312 on the narrow window.
    QTest::newRow("short fields: a form's standard width") << QSize(1280, 720) << shortFields << 560.0;
    QTest::newRow("a long option: wide enough for it") << QSize(1280, 720) << longOption << -1.0;
    QTest::newRow("a long text: the widest form, no wider") << QSize(1280, 720) << longText << 720.0;
    QTest::newRow("narrow window: within it") << QSize(360, 640) << longOption << 0.0;
}

// A dialog takes the width its fields need when it opens, a form's standard width at least and
// never more than the window gives, and typing a long text leaves that width as it is.
void WidgetsTest::dialogWidthFitsItsFieldsAndHoldsWhileTyping()
{
    QFETCH(QSize, window);
    QFETCH(QByteArray, fields);
    QFETCH(double, width);
    // Resized before the dialog opens, since the width is chosen when it opens.
    m_harness->resize(window);
    // A title and the row's fields in a ColumnLayout; the fields fill the width, so the frame's
    // width decides theirs.
    QQmlComponent *content = component("import QtQuick.Layouts\n"
                                       "ColumnLayout {\n"
                                       "    objectName: \"formDialog\"\n"
                                       "    AppText { text: \"Nouveau passage\" }\n" +
                                       fields + "}\n");
    auto task = m_harness->dialogs().openDialog(QVariant::fromValue<QObject *>(content), {});
    QQuickItem *dialog = nullptr;
    // The assignment sits inside the condition, so QTRY repeats the lookup until the content
    // exists and has been laid out.
    QTRY_VERIFY((dialog = m_harness->find(QStringLiteral("formDialog"))) && dialog->width() > 0);
    QQuickItem *frame = dialogFrameOf(dialog);
    QVERIFY(frame);
    // The frame opens scaled down; its width is read only once it is at full scale.
    QTRY_COMPARE(frame->scale(), 1.0);
    m_harness->waitForFrame();
    // A lookup field's input is named lookupInput and a text field's fieldInput; whichever exists
    // is typed into below.
    QQuickItem *input = m_harness->find(QStringLiteral("lookupInput"));
    if (!input)
        input = m_harness->find(QStringLiteral("fieldInput"));
    QVERIFY(input);
    const double opened = frame->width();

    if (width > 0)
        QCOMPARE(opened, width);
    else if (width == 0)
        QCOMPARE(opened, window.width() - 48.0);
    const QRectF inWindow = frame->mapRectToScene(QRectF(QPointF(), frame->size()));
    // In every row the whole frame lies inside the window; its x and width are printed if not.
    QVERIFY2(QRectF(QPointF(), QSizeF(window)).contains(inWindow),
             qPrintable(QStringLiteral("%1 %2").arg(inWindow.x()).arg(inWindow.width())));
    if (width < 0) {
        // The chosen pupil shows whole, from its first letter: the field does not scroll it.
        QCOMPARE(input->property("text").toString(), kLongPupil);
        // The room for text is the input's width less its left and right padding; the entry's
        // content width fits in it, so the field has nothing to scroll.
        const double room =
            input->width() - input->property("leftPadding").toDouble() - input->property("rightPadding").toDouble();
        QVERIFY2(input->property("contentWidth").toDouble() <= room, qPrintable(QString::number(room)));
        QVERIFY(opened > 560 && opened < 720);
    }

    // 120 characters, more than any row's text fits. The frame keeps its opening width, and the
    // content stays 48 narrower, 24 of padding on each side.
    QVERIFY(m_harness->typeText(input, QString(120, QLatin1Char('x'))));
    m_harness->waitForFrame();
    QCOMPARE(frame->width(), opened);
    QCOMPARE(dialog->width(), opened - 48);

    m_harness->dialogs().dismiss();
    QTRY_VERIFY(task.isReady());
}

// --- Date picker --------------------------------------------------------------------------------

void WidgetsTest::datePickerBounds_data()
{
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QDate>("initial");
    QTest::addColumn<QDate>("selected");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("previous");
    QTest::addColumn<bool>("next");
    QTest::newRow("inside") << QDate(2024, 1, 10) << QDate(2024, 5, 20) << QDate(2024, 3, 15) << QDate(2024, 3, 15)
                            << "March 2024" << true << true;
    QTest::newRow("before the first day") << QDate(2024, 1, 10) << QDate(2024, 5, 20) << QDate(2023, 12, 25)
                                          << QDate(2024, 1, 10) << "January 2024" << false << true;
    QTest::newRow("after the last day") << QDate(2024, 1, 10) << QDate(2024, 5, 20) << QDate(2024, 9, 1)
                                        << QDate(2024, 5, 20) << "May 2024" << true << false;
    QTest::newRow("one-day range") << QDate(2024, 2, 29) << QDate(2024, 2, 29) << QDate(2024, 2, 1)
                                   << QDate(2024, 2, 29) << "February 2024" << false << false;
}

void WidgetsTest::datePickerBounds()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QDate, initial);
    QFETCH(QDate, selected);
    QFETCH(QString, title);
    QFETCH(bool, previous);
    QFETCH(bool, next);

    DatePickerModel model;
    model.setFirstDate(first);
    model.setLastDate(last);
    // The selection is set after both bounds and the model clamps it into them: 25 December 2023
    // becomes 10 January 2024, 1 September 2024 becomes 20 May, and 1 February becomes 29 February
    // in the one-day range.
    model.setSelectedDate(initial);
    QCOMPARE(model.selected(), selected);
    QCOMPARE(model.monthTitle(), title);
    // Previous is refused while the first date's month is shown, next while the last date's month
    // is; the one-day range refuses both.
    QCOMPARE(model.canShowPrevious(), previous);
    QCOMPARE(model.canShowNext(), next);

    // A day just outside either bound is refused and leaves the selection as it was; the last day
    // itself is accepted.
    QVERIFY(!model.select(first.addDays(-1)));
    QVERIFY(!model.select(last.addDays(1)));
    QCOMPARE(model.selected(), selected);
    QVERIFY(model.select(last));
    QCOMPARE(model.selected(), last);

    // Showing beyond the range is refused; no day of the shown month outside it is enabled.
    for (int i = 0; i < 24; ++i)
        model.showNext();
    // 24 steps forward would pass May 2024 from any of these months, but the shown month stops at
    // the first day of the last date's month.
    QCOMPARE(model.shownMonth(), QDate(last.year(), last.month(), 1));
    for (const QVariant &cell : model.days()) {
        const QVariantMap day = cell.toMap();
        // Cells whose day is 0 carry no date of their own and are skipped; every other cell is
        // enabled exactly when its ISO date lies between first and last, both included.
        if (day.value(QStringLiteral("day")).toInt() == 0)
            continue;
        const QDate date = QDate::fromString(day.value(QStringLiteral("iso")).toString(), Qt::ISODate);
        QCOMPARE(day.value(QStringLiteral("enabled")).toBool(), date >= first && date <= last);
    }
}

void WidgetsTest::datePickerDialogKeepsItsBounds()
{
    // The real dialog, opened on 15 March 2024 with 12 March as the first day and 20 March as the
    // last.
    auto task = screens::pickDate(m_harness->scene(), QDate(2024, 3, 15), QDate(2024, 3, 12), QDate(2024, 3, 20));
    // The OK button must exist and have started fading in before anything is read.
    QTRY_VERIFY(m_harness->find(QStringLiteral("okButton")) &&
                m_harness->find(QStringLiteral("okButton"))->opacity() > 0);
    QTRY_COMPARE(m_harness->find(QStringLiteral("monthTitle"))->property("text").toString(),
                 QStringLiteral("March 2024"));
    QCOMPARE(m_harness->find(QStringLiteral("dateHeadline"))->property("text").toString(),
             QStringLiteral("Fri, Mar 15"));
    // The range starts in March, so there is no earlier month to show.
    QVERIFY(!m_harness->find(QStringLiteral("previousMonth"))->isEnabled());
    QCOMPARE(m_harness->find(QStringLiteral("cancelButton"))->property("text").toString(), QStringLiteral("Cancel"));
    // A calendar keeps its own width, where a form would take a form's.
    auto *shown = qobject_cast<QQuickItem *>(m_harness->dialogs().topContent());
    QVERIFY(shown && !shown->childItems().isEmpty());
    QQuickItem *calendar = shown->childItems().constFirst();
    // The frame is the calendar's implicit width plus 24 of padding on each side, and the calendar
    // is under 400 wide, narrower than the 560 a form takes.
    QCOMPARE(dialogFrameOf(calendar)->width(), calendar->implicitWidth() + 2 * 24);
    QVERIFY(calendar->implicitWidth() < 400);
    m_harness->waitForFrame();

    // Day 10 lies before 12 March: the click lands, but the headline stays on 15 March.
    QVERIFY(m_harness->click(m_harness->find(QStringLiteral("day10")))); // before the first day
    QCOMPARE(m_harness->find(QStringLiteral("dateHeadline"))->property("text").toString(),
             QStringLiteral("Fri, Mar 15"));
    auto *day18 = m_harness->find(QStringLiteral("day18"));
    // 18 March 2024 is a Monday and lies within the range, so the headline follows it.
    QVERIFY(m_harness->click(day18));
    QCOMPARE(m_harness->find(QStringLiteral("dateHeadline"))->property("text").toString(),
             QStringLiteral("Mon, Mar 18"));
    QVERIFY(m_harness->click(m_harness->find(QStringLiteral("okButton"))));
    QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), 3000);
    // OK completes the task with the chosen day.
    const std::optional<QDate> result = test::waitFor(std::move(task));
    QCOMPARE(result, std::optional<QDate>(QDate(2024, 3, 18)));
}

void WidgetsTest::pickersGiveNothingWhenCancelled_data()
{
    QTest::addColumn<bool>("time");
    QTest::addColumn<QString>("how"); // "cancel", "escape", "ok"
    for (bool time : {false, true}) {
        const char *kind = time ? "time" : "date";
        QTest::addRow("%s cancelled", kind) << time << "cancel";
        QTest::addRow("%s dismissed by Escape", kind) << time << "escape";
        QTest::addRow("%s confirmed", kind) << time << "ok";
    }
}

void WidgetsTest::pickersGiveNothingWhenCancelled()
{
    QFETCH(bool, time);
    QFETCH(QString, how);
    // Only one task exists per row; time decides which optional is filled and which is read below.
    std::optional<QCoro::Task<std::optional<QDate>>> day;
    std::optional<QCoro::Task<std::optional<QTime>>> hour;
    // 7:45 for the time picker; for the date picker, 15 March with the whole of March allowed.
    if (time)
        hour.emplace(screens::pickTime(m_harness->scene(), QTime(7, 45)));
    else
        day.emplace(screens::pickDate(m_harness->scene(), QDate(2024, 3, 15), QDate(2024, 3, 1), QDate(2024, 3, 31)));
    QTRY_VERIFY(m_harness->find(QStringLiteral("okButton")) &&
                m_harness->find(QStringLiteral("okButton"))->opacity() > 0);
    m_harness->waitForFrame();
    if (how == QLatin1String("escape"))
        m_harness->pressKey(Qt::Key_Escape);
    else
        QVERIFY(m_harness->click(
            m_harness->find(how == QLatin1String("ok") ? QStringLiteral("okButton") : QStringLiteral("cancelButton"))));
    // Cancel and Escape give nullopt; OK gives back the initial value, since nothing else was
    // picked.
    QTRY_VERIFY_WITH_TIMEOUT(time ? hour->isReady() : day->isReady(), 3000);
    const bool confirmed = how == QLatin1String("ok");
    if (time) {
        const std::optional<QTime> picked = test::waitFor(std::move(*hour));
        QCOMPARE(picked, confirmed ? std::optional<QTime>(QTime(7, 45)) : std::nullopt);
    } else {
        const std::optional<QDate> picked = test::waitFor(std::move(*day));
        QCOMPARE(picked, confirmed ? std::optional<QDate>(QDate(2024, 3, 15)) : std::nullopt);
    }
    QCOMPARE(m_harness->dialogs().openCount(), 0);
}

// --- Pull to refresh ----------------------------------------------------------------------------

namespace {

// onRefresh counts its calls and returns a promise whose resolve is kept in finish; end() resolves
// it, so the test decides when the reload ends.
const QByteArray kRefreshList = "RefreshableListView {\n"
                                "    objectName: \"list\"\n"
                                "    anchors.fill: parent\n"
                                "    property int calls: 0\n"
                                "    property var finish: null\n"
                                "    model: 2\n"
                                "    delegate: Item { width: 100; height: 40 }\n"
                                "    onRefresh: function () {\n"
                                "        calls += 1\n"
                                "        return new Promise(function (resolve) { finish = resolve })\n"
                                "    }\n"
                                "    function end() { finish() }\n"
                                "}\n";

} // namespace

void WidgetsTest::refreshWaitsForItsReload()
{
    QQuickItem *list = m_harness->createItem(kRefreshList);
    QVERIFY(list);
    // Called the way a pull would call it; refreshing is already true when the call returns.
    QMetaObject::invokeMethod(list, "refresh");
    QVERIFY(list->property("refreshing").toBool());
    QMetaObject::invokeMethod(list, "refresh"); // a pull during a reload starts nothing
    QCOMPARE(list->property("calls").toInt(), 1);
    // Still refreshing 200 ms later: the list waits for the promise, not for a timer.
    QTest::qWait(200);
    QVERIFY(list->property("refreshing").toBool());
    QVERIFY(m_harness->find(QStringLiteral("refreshIndicator"))->isVisible());
    // The indicator is drawn with a stroke of 2.5.
    QCOMPARE(m_harness->find(QStringLiteral("refreshIndicator"))->property("strokeWidth").toDouble(), 2.5);

    // Resolving the promise ends the refresh and hides the indicator.
    QMetaObject::invokeMethod(list, "end");
    QTRY_VERIFY(!list->property("refreshing").toBool());
    QVERIFY(!m_harness->find(QStringLiteral("refreshIndicator"))->isVisible());
}

void WidgetsTest::pullingDownAShortListRefreshes()
{
    QQuickItem *list = m_harness->createItem(kRefreshList);
    QVERIFY(list);
    m_harness->waitForFrame();
    // Starts 60 pixels down, on the list, then drags 20 steps of 12 pixels, 240 in all, 16 ms
    // apart. Two rows of 40 leave the list shorter than the window, so the drag pulls past its
    // top.
    QPoint at(200, 60);
    QTest::mousePress(m_harness->window(), Qt::LeftButton, Qt::NoModifier, at);
    for (int step = 0; step < 20; ++step) {
        at.ry() += 12;
        QTest::mouseMove(m_harness->window(), at, 16);
    }
    QTest::mouseRelease(m_harness->window(), Qt::LeftButton, Qt::NoModifier, at, 16);
    // The release starts exactly one onRefresh call.
    QTRY_COMPARE(list->property("calls").toInt(), 1);
    QVERIFY(list->property("refreshing").toBool());
    QMetaObject::invokeMethod(list, "end");
    QTRY_VERIFY(!list->property("refreshing").toBool());
}

void WidgetsTest::refreshThatFailsEndsItsIndicator_data()
{
    QTest::addColumn<QByteArray>("handler");
    // Two ways to fail: the handler throws before it returns anything, or it returns a promise
    // that is already rejected.
    QTest::newRow("handler throws") << QByteArray("throw new Error(\"hors service\")");
    QTest::newRow("promise rejected") << QByteArray("return Promise.reject(new Error(\"hors service\"))");
}

// However a reload fails, the indicator goes and the next pull reloads again.
void WidgetsTest::refreshThatFailsEndsItsIndicator()
{
    QFETCH(QByteArray, handler);
    QQuickItem *list = m_harness->createItem("RefreshableListView {\n"
                                             "    anchors.fill: parent\n"
                                             "    property int calls: 0\n"
                                             "    model: 2\n"
                                             "    delegate: Item { width: 100; height: 40 }\n"
                                             "    onRefresh: function () { calls += 1; " +
                                             handler +
                                             " }\n"
                                             "}\n");
    QVERIFY(list);
    // The first refresh fails, and refreshing returns to false either way.
    QMetaObject::invokeMethod(list, "refresh");
    QTRY_VERIFY(!list->property("refreshing").toBool());
    QMetaObject::invokeMethod(list, "refresh");
    // A second refresh still runs after the failure, so onRefresh has been called twice.
    QCOMPARE(list->property("calls").toInt(), 2);
    QTRY_VERIFY(!list->property("refreshing").toBool());
    QVERIFY(!m_harness->find(QStringLiteral("refreshIndicator"))->isVisible());
}

void WidgetsTest::growingHeaderKeepsAListAtItsTop_data()
{
    QTest::addColumn<bool>("scrolled");
    QTest::newRow("at its top") << false;
    QTest::newRow("scrolled down") << true;
}

// A header that grows once loaded (a form replacing a spinner) leaves a list at its top showing its
// first field, and a list the user scrolled where it was.
void WidgetsTest::growingHeaderKeepsAListAtItsTop()
{
    QFETCH(bool, scrolled);
    // The header's height follows headerHeight, reached through ListView.view, and starts at 40,
    // the height of a row.
    QQuickItem *list = m_harness->createItem("RefreshableListView {\n"
                                             "    anchors.fill: parent\n"
                                             "    property real headerHeight: 40\n"
                                             "    model: 40\n"
                                             "    delegate: Item { width: 100; height: 40 }\n"
                                             "    header: Item {\n"
                                             "        objectName: \"growingHeader\"\n"
                                             "        width: 100; height: ListView.view.headerHeight\n"
                                             "    }\n"
                                             "}\n");
    QVERIFY(list);
    m_harness->waitForFrame();
    QQuickItem *header = m_harness->find(QStringLiteral("growingHeader"));
    QVERIFY(header);
    // At its top the list shows the header at its top edge.
    QCOMPARE(header->mapToItem(list, QPointF()).y(), 0.0);
    if (scrolled) {
        // Scrolls 300 pixels past originY, where the content begins, so the header is partly above
        // the view.
        list->setProperty("contentY", list->property("originY").toReal() + 300);
        m_harness->waitForFrame();
    }
    const qreal before = header->mapToItem(list, QPointF()).y();
    // The header grows by 360 pixels, from 40 to 400.
    list->setProperty("headerHeight", 400);
    m_harness->waitForFrame();
    // Scrolled, the rows stay where they were, so the header's top moves up by the 360 it grew; at
    // the top, the header stays at 0 and the rows move down.
    if (scrolled)
        QCOMPARE(header->mapToItem(list, QPointF()).y(), before - 360);
    else
        QTRY_COMPARE(header->mapToItem(list, QPointF()).y(), 0.0);
}

// A list sent from its top by code (a focused field brought into view) stays where it was sent,
// though over rows of different heights it measures the rows it reaches, and moves its origin,
// before it tells its new position.
void WidgetsTest::listSentFromItsTopStaysWhereItWasSent()
{
    // Row heights of 20, 50, 80, 110, 140, 170 and 200 repeat every seven indexes: 770 pixels per
    // seven rows, 110 on average.
    QQuickItem *list = m_harness->createItem("RefreshableListView {\n"
                                             "    anchors.fill: parent\n"
                                             "    model: 400\n"
                                             "    delegate: Item { required property int index; width: 100; "
                                             "height: 20 + (index % 7) * 30 }\n"
                                             "}\n");
    QVERIFY(list);
    m_harness->waitForFrame();
    // 5000 pixels past originY, far beyond the rows laid out when the list appeared.
    const qreal sent = list->property("originY").toReal() + 5000;
    list->setProperty("contentY", sent);
    m_harness->waitForFrame();
    // After a frame, contentY still holds exactly the value sent, though rows were measured on the
    // way.
    QCOMPARE(list->property("contentY").toReal(), sent);
    int shown = -1;
    // Reads the row one pixel below the view's top. At 110 pixels a row, 5000 pixels is about 45
    // rows, so more than 30 shows the view moved that far.
    QVERIFY(
        QMetaObject::invokeMethod(list, "indexAt", Q_RETURN_ARG(int, shown), Q_ARG(qreal, 1), Q_ARG(qreal, sent + 1)));
    // Rows of 110 pixels on average.
    QVERIFY2(shown > 30, qPrintable(QString::number(shown)));
}

// --- Form fields --------------------------------------------------------------------------------

void WidgetsTest::formatterKeepsTheCaretWhereTheUserTypes_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    // In "12500" with the caret after "12".
    QTest::newRow("digit kept") << "3"
                                << "123500" << 3;
    // A letter is stripped by the formatter, so the text and the caret at 2 stay as they were.
    QTest::newRow("letter refused") << "a"
                                    << "12500" << 2;
    // The formatter keeps commas: 12,500 with the caret after the comma, at 3.
    QTest::newRow("comma kept") << ","
                                << "12,500" << 3;
}

void WidgetsTest::formatterKeepsTheCaretWhereTheUserTypes()
{
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, caret);
    // The formatter keeps only digits and commas.
    QQuickItem *field =
        m_harness->createItem("LabeledTextField {\n"
                              "    objectName: \"amount\"; width: 300; text: \"12500\"\n"
                              "    formatter: function (text) { return text.replace(/[^0-9,]/g, \"\") }\n"
                              "}\n");
    QVERIFY(field);
    // The field exposes its inner text input as input; focus and caret are set on the input, not
    // on the field.
    auto *input = qvariant_cast<QQuickItem *>(field->property("input"));
    QVERIFY(input);
    m_harness->waitForFrame();
    input->forceActiveFocus();
    QTRY_VERIFY(input->hasActiveFocus());
    // The caret goes after "12" before each row types, the start every row assumes.
    input->setProperty("cursorPosition", 2);
    // Each character is sent as a Latin-1 key click to the window, which passes it to the focused
    // input.
    for (const QChar character : typed)
        QTest::keyClick(m_harness->window(), character.toLatin1());
    QCOMPARE(field->property("text").toString(), text);
    QCOMPARE(input->property("cursorPosition").toInt(), caret);
}

void WidgetsTest::fieldValidationFormatterAndReset()
{
    // A visible field starting at P, needing three characters, upper-casing and dropping spaces;
    // and a hidden field, nested in a plain Item, whose validator always fails.
    QQuickItem *form = m_harness->createItem(
        "FormGroup {\n"
        "    width: 400\n"
        "    property int submissions: 0\n"
        "    Column {\n"
        "        width: 400\n"
        "        LabeledTextField {\n"
        "            objectName: \"code\"; width: 400; label: \"Code\"; text: \"P\"\n"
        "            validator: function (text) { return text.length < 3 ? \"Code trop court.\" : \"\" }\n"
        "            formatter: function (text) { return text.toUpperCase().replace(/ /g, \"\") }\n"
        "            onSubmitted: submissions += 1\n"
        "        }\n"
        "        Item {\n"
        "            LabeledTextField {\n"
        "                objectName: \"hidden\"; visible: false\n"
        "                validator: function (text) { return \"Jamais valide.\" }\n"
        "            }\n"
        "        }\n"
        "    }\n"
        "}\n");
    QVERIFY(form);
    auto *field = m_harness->find(QStringLiteral("code"));
    QVERIFY(field);
    m_harness->waitForFrame();

    // validate() fails and sets the error only on the visible field.
    QVERIFY(!call(form, "validate").toBool());
    QCOMPARE(field->property("errorText").toString(), QStringLiteral("Code trop court."));
    QCOMPARE(m_harness->find(QStringLiteral("hidden"))->property("errorText").toString(), QString()); // hidden: skipped

    // "a b" typed after P passes the formatter as PAB; the caret lands at 3, the end of the
    // formatted text.
    QVERIFY(m_harness->typeText(field, QStringLiteral("a b")));
    QCOMPARE(field->property("text").toString(), QStringLiteral("PAB"));
    auto *input = field->property("input").value<QQuickItem *>();
    QCOMPARE(input->property("cursorPosition").toInt(), 3);
    // Three characters pass the validator, and the error is cleared.
    QVERIFY(call(form, "validate").toBool());
    QCOMPARE(field->property("errorText").toString(), QString());

    // Return in the field emits submitted once.
    m_harness->pressKey(Qt::Key_Return);
    QCOMPARE(form->property("submissions").toInt(), 1);

    QVERIFY(m_harness->typeText(field, QStringLiteral("x")));
    // reset() returns the field to its starting text P, undoing the typed x, and clears its error.
    QMetaObject::invokeMethod(form, "reset");
    QCOMPARE(field->property("text").toString(), QStringLiteral("P"));
    QCOMPARE(field->property("errorText").toString(), QString());
}

// --- Motion -------------------------------------------------------------------------------------

namespace {

// Starts 325 ms late; the red card inside is the child whose opacity and place the tests read, in
// a 200×100 entrance at (40, 50).
const QByteArray kEntrance = "EntranceAnimation {\n"
                             "    objectName: \"entrance\"\n"
                             "    x: 40; y: 50; width: 200; height: 100\n"
                             "    delay: 325\n"
                             "    Rectangle { objectName: \"card\"; color: \"red\" }\n"
                             "}\n";

} // namespace

void WidgetsTest::disabledMotionShowsTheEntranceAtOnce()
{
    // Set before the entrance is created, so it never animates.
    AppMotion::setForcedForTesting(true);
    QQuickItem *entrance = m_harness->createItem(kEntrance);
    QVERIFY(entrance);
    auto *card = m_harness->find(QStringLiteral("card"));
    // With motion forced, the entrance is complete as soon as it is created: progress 1, not
    // running, the card fully opaque at the entrance's origin and at its full size.
    QCOMPARE(entrance->property("progress").toDouble(), 1.0);
    QVERIFY(!entrance->property("running").toBool());
    // The card's parent item carries the opacity read here and in the next test.
    QCOMPARE(card->parentItem()->opacity(), 1.0);
    QCOMPARE(card->mapToScene(QPointF(0, 0)), entrance->mapToScene(QPointF(0, 0)));
    QCOMPARE(card->size(), QSizeF(200, 100));
}

void WidgetsTest::entranceRemovedBeforeItsDelayNeverStarts()
{
    QQuickItem *entrance = m_harness->createItem(kEntrance);
    QVERIFY(entrance);
    // started is already true at creation, though the delay has not run out; until then the card
    // is transparent and placed lower.
    QVERIFY(entrance->property("started").toBool());
    auto *card = m_harness->find(QStringLiteral("card"));
    QCOMPARE(card->parentItem()->opacity(), 0.0);
    QVERIFY(card->mapToScene(QPointF(0, 0)).y() > entrance->mapToScene(QPointF(0, 0)).y()); // 5.5 % lower

    // 100 ms in, well before the 325 ms delay, the entrance leaves the scene.
    QTest::qWait(100);
    entrance->setParentItem(nullptr);
    // 400 ms more makes 500 in all, past the delay; the entrance never started, so progress stays
    // 0.
    QTest::qWait(400);
    QVERIFY(!entrance->property("running").toBool());
    QCOMPARE(entrance->property("progress").toDouble(), 0.0);

    // The same entrance left in place runs after its delay and ends in place.
    QQuickItem *shown = m_harness->createItem(kEntrance);
    // Up to 2 s for the delay and the animation to run to the end.
    QTRY_COMPARE_WITH_TIMEOUT(shown->property("progress").toDouble(), 1.0, 2000);
    delete entrance;
}

void WidgetsTest::entranceDestroyedBeforeItsDelayIsQuiet()
{
    QQuickItem *entrance = m_harness->createItem(kEntrance);
    QVERIFY(entrance);
    // Destroyed 50 ms in, before the 325 ms delay runs out.
    QTest::qWait(50);
    delete entrance;
    // 450 ms more makes 500, past the moment the delay would have ended; nothing may be printed
    // about the destroyed entrance.
    QTest::qWait(450);
    QVERIFY(QmlHarness::warnings().isEmpty());
}

void WidgetsTest::animatedValueSwitchesOnlyOnChange_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<bool>("animates");
    // Setting the same "12" again starts no animation, and a new value does; in both rows shown
    // takes the new text at once.
    QTest::newRow("same text") << "12" << false;
    QTest::newRow("new text") << "13" << true;
}

void WidgetsTest::animatedValueSwitchesOnlyOnChange()
{
    QFETCH(QString, next);
    QFETCH(bool, animates);
    QQuickItem *value = m_harness->createItem("AnimatedValue { value: \"12\"; font.pixelSize: 24 }");
    QVERIFY(value);
    QVERIFY(!value->property("animating").toBool());
    value->setProperty("value", next);
    QCOMPARE(value->property("animating").toBool(), animates);
    QCOMPARE(value->property("shown").toString(), next);
    // The animation ends within a second, leaving the text fully opaque.
    QTRY_VERIFY_WITH_TIMEOUT(!value->property("animating").toBool(), 1000);
    QCOMPARE(m_harness->find(QStringLiteral("valueText"))->opacity(), 1.0);
}

// --- Establishment logo -------------------------------------------------------------------------

void WidgetsTest::logoIdentity_data()
{
    QTest::addColumn<QVariant>("establishment");
    QTest::addColumn<QString>("identity");
    QTest::addColumn<QString>("label");
    // A null establishment gives the default identity and the generic label. Without a logo URL
    // the identity is the id plus "-default" and the label carries the name. With a URL the
    // identity is the id, a dash and the URL, and an empty name gives the generic label.
    QTest::newRow("no establishment") << QVariant::fromValue(nullptr) << "quillmar-default"
                                      << "Logo de l’établissement";
    QTest::newRow("without logo") << QVariant(QVariantMap{{"id", 5}, {"name", "École"}}) << "5-default"
                                  << "Logo École";
    QTest::newRow("with logo") << QVariant(QVariantMap{{"id", 5}, {"name", ""}, {"resolvedLogoUrl", "https://h/l.png"}})
                               << "5-https://h/l.png"
                               << "Logo de l’établissement";
}

void WidgetsTest::logoIdentity()
{
    QFETCH(QVariant, establishment);
    QFETCH(QString, identity);
    QFETCH(QString, label);
    // Both are static functions on the variant and need no window.
    QCOMPARE(EstablishmentLogoTexts::identity(establishment), identity);
    QCOMPARE(EstablishmentLogoTexts::accessibleLabel(establishment), label);
}

void WidgetsTest::logoImageOrApplicationIcon_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("loads");
    QTest::newRow("image served") << "/logos/5.png" << true;
    QTest::newRow("download fails") << "/logos/missing.png" << false;
    QTest::newRow("not an image") << "/logos/broken.png" << false;
}

void WidgetsTest::logoImageOrApplicationIcon()
{
    QFETCH(QString, path);
    QFETCH(bool, loads);

    // A local HTTP server answering three paths: a real PNG, a 404, and a 200 whose body is not an
    // image.
    FakeServer server;
    QVERIFY(server.start());
    server.answer(QStringLiteral("/logos/5.png"), FakeReply::raw(200, pngBytes(), "image/png"));
    server.answer(QStringLiteral("/logos/missing.png"), FakeReply::raw(404, "absent", "text/plain"));
    server.answer(QStringLiteral("/logos/broken.png"), FakeReply::raw(200, "not a png", "image/png"));
    // In both failing rows the image prints a warning; it is declared expected so the warning
    // check in cleanup accepts it.
    if (!loads)
        QmlHarness::expectWarning(QRegularExpression(QStringLiteral("Image")));

    // The logo URL points at this row's path on the fake server.
    const QVariantMap establishment{{"id", 5}, {"name", "École"}, {"resolvedLogoUrl", server.baseUrl() + path}};
    QQuickItem *logo = m_harness->createItem("EstablishmentLogo { size: 64 }", {{"establishment", establishment}});
    QVERIFY(logo);
    auto *image = m_harness->find(QStringLiteral("establishmentLogoImage"));
    QVERIFY(image);
    // A 64-pixel logo asks for its image at 192 pixels, three times its size.
    QCOMPARE(image->property("sourceSize").toSize().width(), 192);
    QTRY_VERIFY_WITH_TIMEOUT(image->property("status").toInt() != 2 /* Loading */, 5000);
    // One request for the path, sent without an Authorization header.
    QCOMPARE(server.countTo(path), 1);
    QVERIFY(!server.requestsTo(path).constFirst().hasHeader("Authorization"));

    // The default tile, found by its object name.
    auto *icon = m_harness->find(QStringLiteral("quillmar-default-logo"));
    // Exactly one of the two shows: the image when it decodes, the default tile otherwise; either
    // way the progress indicator is hidden once loading has stopped.
    QCOMPARE(image->isVisible(), loads);
    QCOMPARE(icon->isVisible(), !loads);
    QVERIFY(!m_harness->find(QStringLiteral("logoProgress"))->isVisible());
    // The label carries the establishment's name whichever of the two is shown.
    QCOMPARE(image->parentItem()->property("label").toString(), QStringLiteral("Logo École"));
}

void WidgetsTest::logoCrossFadesWhenTheIdentityChanges()
{
    // No establishment: the default identity and the default tile.
    QQuickItem *logo = m_harness->createItem("EstablishmentLogo { size: 42 }");
    QVERIFY(logo);
    QCOMPARE(logo->property("shownIdentity").toString(), QStringLiteral("quillmar-default"));
    QVERIFY(m_harness->find(QStringLiteral("quillmar-default-logo"))->isVisible());

    // The new establishment has id 9 and no logo, so its identity is 9-default and it too shows a
    // default tile; during the cross fade both tiles exist.
    logo->setProperty("establishment", QVariantMap{{"id", 9}, {"name", "Annexe"}});
    QCOMPARE(logo->property("shownIdentity").toString(), QStringLiteral("9-default"));
    QCOMPARE(m_harness->findAll(QStringLiteral("quillmar-default-logo")).size(), 2); // both tiles while fading
    // The old tile is gone within a second.
    QTRY_COMPARE_WITH_TIMEOUT(m_harness->findAll(QStringLiteral("quillmar-default-logo")).size(), 1, 1000);

    logo->setProperty("establishment", QVariantMap{{"id", 9}, {"name", "Annexe renommée"}});
    // A new name with the same id keeps the identity, so no second tile appears.
    QCOMPARE(m_harness->findAll(QStringLiteral("quillmar-default-logo")).size(), 1); // same identity: no fade
}

// --- Adaptive page body -------------------------------------------------------------------------

void WidgetsTest::adaptivePageBody_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QRectF>("child");
    // Below 900 the child fills the body. From 900 it gets 28 at each side and 22 at the top: 900
    // − 56 = 844 wide and 600 − 22 = 578 tall. At 1600 the width is capped at 1264 and centred:
    // (1600 − 1264) / 2 = 168.
    QTest::newRow("899: unchanged") << 899 << QRectF(0, 0, 899, 600);
    QTest::newRow("900: margins") << 900 << QRectF(28, 22, 844, 578);
    QTest::newRow("1600: centred, capped") << 1600 << QRectF(168, 22, 1264, 578);
}

void WidgetsTest::adaptivePageBody()
{
    QFETCH(int, windowWidth);
    QFETCH(QRectF, child);
    // Resized before the body is created, so it lays out at the row's width.
    m_harness->resize(QSize(windowWidth, 600));
    QQuickItem *body =
        m_harness->createItem("AdaptivePageBody { anchors.fill: parent; Item { objectName: \"content\" } }");
    QVERIFY(body);
    m_harness->waitForFrame();
    auto *content = m_harness->find(QStringLiteral("content"));
    // The child's rectangle in the body's coordinates.
    QCOMPARE(QRectF(content->mapToItem(body, QPointF(0, 0)), content->size()), child);
}

// --- Themed text --------------------------------------------------------------------------------

void WidgetsTest::themedTextFollowsItsStyle_data()
{
    QTest::addColumn<QByteArray>("settings");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("weight");

    // The body style gives 14 pixels at weight 400, a headline 22 at 700, a label 14 at 600; a
    // weight or pixel size set on the instance replaces the style's.
    QTest::newRow("body by default") << QByteArray() << 14 << 400;
    QTest::newRow("named style") << QByteArray("textStyle: Theme.headline") << 22 << 700;
    QTest::newRow("label weight") << QByteArray("textStyle: Theme.label") << 14 << 600;
    QTest::newRow("weight of its own") << QByteArray("textStyle: Theme.headline; font.weight: Font.Normal") << 22
                                       << 400;
    QTest::newRow("size of its own") << QByteArray("textStyle: Theme.title; font.pixelSize: 43") << 43 << 700;
}

void WidgetsTest::themedTextFollowsItsStyle()
{
    QFETCH(QByteArray, settings);
    QFETCH(int, size);
    QFETCH(int, weight);

    // Beside a plain label: the themed text keeps the colour a label takes from the toolkit.
    QQuickItem *column = m_harness->createItem("Column {\n"
                                               "    AppText { objectName: \"themed\"; text: \"Élèves inscrits\"; " +
                                               settings +
                                               " }\n"
                                               "    Label { objectName: \"plain\"; text: \"Classe\" }\n"
                                               "}");
    QVERIFY(column);
    auto *themed = m_harness->find(QStringLiteral("themed"));
    auto *plain = m_harness->find(QStringLiteral("plain"));
    QVERIFY(themed && plain);

    const QFont font = themed->property("font").value<QFont>();
    // The family is Roboto in every row.
    QCOMPARE(font.family(), QStringLiteral("Roboto"));
    QCOMPARE(font.pixelSize(), size);
    QCOMPARE(int(font.weight()), weight);
    // The same colour as the plain Label beside it.
    QCOMPARE(themed->property("color").value<QColor>(), plain->property("color").value<QColor>());
    // Its accessible name is its text.
    QCOMPARE(test::accessibleName(themed), QStringLiteral("Élèves inscrits"));

    // A style handed in later restyles the text, except where the instance set its own.
    themed->setProperty("textStyle", QVariant::fromValue(AppTheme::forRoles({}).textStyle(AppTheme::Text::Caption)));
    // The caption style of a theme built for no roles gives 13 pixels at weight 400; a pixel size
    // of 43 or a weight the instance set itself is kept instead.
    const QFont restyled = themed->property("font").value<QFont>();
    QCOMPARE(restyled.pixelSize(), size == 43 ? 43 : 13);
    QCOMPARE(int(restyled.weight()), settings.contains("font.weight") ? weight : 400);
}

// --- Painted pieces ------------------------------------------------------------------------------

namespace {

// The window's pixels under an item's point (item coordinates), or an invalid colour.
QColor pixelAt(QQuickWindow *window, QQuickItem *item, QPointF point)
{
    // Unlike the scene-point version used for dialogs, this one maps from the item's own
    // coordinates and reads the colour with pixelColor.
    const QImage frame = window->grabWindow();
    const QPointF onScreen = item->mapToScene(point) * window->effectiveDevicePixelRatio();
    if (!frame.rect().contains(onScreen.toPoint()))
        return QColor();
    return frame.pixelColor(onScreen.toPoint());
}

// Compares red, green and blue within 24 each and ignores alpha; an invalid colour, read outside
// the window, never matches.
bool near(const QColor &actual, const QColor &expected, int tolerance = 24)
{
    return actual.isValid() && std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace

void WidgetsTest::roundedImageCutsItsCornersOnly()
{
    // An opaque red picture: whatever is not red on the white ground was cut away.
    QTemporaryDir folder;
    // A 64×64 image drawn into a 42×42 item: only the shape of the cut matters.
    QImage red(64, 64, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString path = folder.filePath(QStringLiteral("red.png"));
    QVERIFY(red.save(path));

    QQuickItem *ground = m_harness->createItem(
        "Rectangle { width: 100; height: 100; color: \"white\";"
        " RoundedImage { objectName: \"picture\"; x: 10; y: 10; width: 42; height: 42; radius: 13 } }");
    QVERIFY(ground);
    auto *picture = m_harness->find(QStringLiteral("picture"));
    // The source is set after creation; a local file makes ready true at once, before any frame.
    picture->setProperty("source", QUrl::fromLocalFile(path));
    QVERIFY(picture->property("ready").toBool());
    QVERIFY(m_harness->waitForFrame());

    // The picture sits at (10, 10), 42×42, radius 13. The centre and the middles of the left and
    // bottom edges are red; points one pixel in from each corner lie inside the 13-pixel cut and
    // show the white ground.
    QVERIFY(near(pixelAt(m_harness->window(), picture, {21, 21}), Qt::red)); // centre
    QVERIFY(near(pixelAt(m_harness->window(), picture, {1, 21}), Qt::red));  // middle of an edge
    QVERIFY(near(pixelAt(m_harness->window(), picture, {21, 41}), Qt::red));
    for (const QPointF corner : {QPointF(1, 1), QPointF(41, 1), QPointF(1, 41), QPointF(41, 41)})
        QVERIFY2(near(pixelAt(m_harness->window(), picture, corner), Qt::white),
                 qPrintable(QString::number(corner.x())));

    // Only packaged or local files are read: an address elsewhere gives nothing to draw.
    QmlHarness::expectWarning(QRegularExpression(QStringLiteral("cannot read the packaged image")));
    // A loopback address is neither a packaged nor a local file, so ready stays false and the
    // expected warning is printed.
    picture->setProperty("source", QUrl(QStringLiteral("http://127.0.0.1:9/icon.png")));
    QVERIFY(!picture->property("ready").toBool());
}

void WidgetsTest::diagonalPanelRunsCornerToCorner()
{
    // A 200×100 panel with radius 28, from red to blue, on a white 240×140 ground.
    QQuickItem *ground = m_harness->createItem(
        "Rectangle { width: 240; height: 140; color: \"white\";"
        " DiagonalGradientPanel { objectName: \"panel\"; x: 20; y: 20; width: 200; height: 100; radius: 28;"
        " startColor: \"#FF0000\"; endColor: \"#0000FF\" } }");
    QVERIFY(ground);
    auto *panel = m_harness->find(QStringLiteral("panel"));
    QVERIFY(m_harness->waitForFrame());

    const QColor nearStart = pixelAt(m_harness->window(), panel, {30, 30});
    const QColor nearEnd = pixelAt(m_harness->window(), panel, {170, 70});
    // Near the top-left corner mostly red, near the bottom-right mostly blue.
    QVERIFY(nearStart.red() > 180 && nearStart.blue() < 75);
    QVERIFY(nearEnd.blue() > 180 && nearEnd.red() < 75);
    // The colour changes both across and down: it runs from corner to corner.
    const QColor top = pixelAt(m_harness->window(), panel, {100, 15});
    const QColor bottom = pixelAt(m_harness->window(), panel, {100, 85});
    const QColor left = pixelAt(m_harness->window(), panel, {40, 50});
    const QColor right = pixelAt(m_harness->window(), panel, {160, 50});
    // At the same x, blue grows by more than 20 from top to bottom; at the same y, by more than 80
    // from left to right. A gradient along one axis only would fail one of the two.
    QVERIFY2(bottom.blue() - top.blue() > 20, qPrintable(QStringLiteral("%1 %2").arg(top.name(), bottom.name())));
    QVERIFY2(right.blue() - left.blue() > 80, qPrintable(QStringLiteral("%1 %2").arg(left.name(), right.name())));
    // Points one pixel in from each corner lie inside the 28-pixel rounding and show the white
    // ground.
    for (const QPointF corner : {QPointF(1, 1), QPointF(199, 1), QPointF(1, 99), QPointF(199, 99)})
        QVERIFY(near(pixelAt(m_harness->window(), panel, corner), Qt::white));
}

// --- Harness fixtures ---------------------------------------------------------------------------

void WidgetsTest::sessionFixtureStates()
{
    // Signed in with one role and a logo path; the user's establishment gets a full logo URL
    // ending in that path.
    SessionFixture signedIn(SessionFixture::State::SignedIn, {QStringLiteral("ROLE_PARENT")},
                            QStringLiteral("/logos/5.png"));
    QVERIFY(signedIn.session.initialized());
    QVERIFY(signedIn.session.signedIn());
    const QVariantMap user = signedIn.session.userValue().toMap();
    QCOMPARE(user.value(QStringLiteral("roles")).toStringList(), QStringList{QStringLiteral("ROLE_PARENT")});
    QVERIFY(user.value(QStringLiteral("establishment"))
                .toMap()
                .value(QStringLiteral("resolvedLogoUrl"))
                .toString()
                .endsWith(QLatin1String("/logos/5.png")));

    // A signed-out fixture is still initialized.
    SessionFixture signedOut(SessionFixture::State::SignedOut);
    QVERIFY(signedOut.session.initialized());
    QVERIFY(!signedOut.session.signedIn());
}

// QTEST_MAIN creates the application the windows need and runs every private slot in turn, with
// init and cleanup around each and each _data function giving the rows of its test.
QTEST_MAIN(WidgetsTest)
#include "test_widgets.moc"
