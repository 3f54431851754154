#include "support/qml_harness.h"
#include "support/test_waits.h"

#include "widgets/icon_fonts.h"
#include "widgets/window_services.h"

#include <QtCore/QLocale>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QPointer>
#include <QtGui/QFont>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtQuickControls2/QQuickStyle>
#include <QtQuickTest/quicktest.h>
#include <QtTest/QTest>

#include <atomic>
#include <cstdio>
#include <memory>

namespace {

struct Recorder {
    QMutex mutex;
    QStringList warnings;
    QList<QRegularExpression> expected;
    QtMessageHandler previous = nullptr;
};

Recorder &recorder()
{
    static Recorder instance;
    return instance;
}

// Whatever the QML and JavaScript engines report: their categories, and the engine's own texts
// when they reach the default category.
bool isQmlWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtWarningMsg && type != QtCriticalMsg && type != QtFatalMsg)
        return false;
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    if (category == "qml" || category == "js" || category.startsWith("qt.qml") || category.startsWith("qt.quick"))
        return true;
    static const QStringList markers{QStringLiteral("TypeError"),
                                     QStringLiteral("ReferenceError"),
                                     QStringLiteral("Binding loop"),
                                     QStringLiteral("is not a type"),
                                     QStringLiteral("Unable to assign"),
                                     QStringLiteral("Cannot assign"),
                                     QStringLiteral("Cannot read property"),
                                     QStringLiteral(".qml:"),
                                     QStringLiteral("QML "),
                                     QStringLiteral("Required property")};
    for (const QString &marker : markers) {
        if (message.contains(marker))
            return true;
    }
    const QString file = context.file ? QString::fromUtf8(context.file) : QString();
    return file.endsWith(QLatin1String(".qml")) || file.endsWith(QLatin1String(".js"));
}

void record(const QString &text)
{
    Recorder &r = recorder();
    QMutexLocker lock(&r.mutex);
    for (qsizetype i = 0; i < r.expected.size(); ++i) {
        if (r.expected.at(i).match(text).hasMatch()) {
            r.expected.removeAt(i);
            return;
        }
    }
    r.warnings.append(text);
}

void handleMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (isQmlWarning(type, context, message))
        record(message);
    if (recorder().previous)
        recorder().previous(type, context, message);
}

void installRecorder()
{
    static const bool installed = [] {
        recorder().previous = qInstallMessageHandler(handleMessage);
        return true;
    }();
    Q_UNUSED(installed);
}

const QByteArray kImports = "import QtQuick\nimport QtQuick.Controls\nimport Quillmar\n";

QByteArray sceneQml(bool themed)
{
    const QByteArray pieces = "    AppNavigator { objectName: \"navigator\"; anchors.fill: parent }\n"
                              "    SnackBarHost { objectName: \"snackBarHost\"; anchors.fill: parent }\n"
                              "    DialogHost { objectName: \"dialogHost\"; anchors.fill: parent }\n";
    if (!themed)
        return kImports + "Item {\n" + pieces + "}\n";
    return kImports + "ThemedRoot {\n    Item {\n        anchors.fill: parent\n" + pieces + "    }\n}\n";
}

// The theme's root joins the scene once the module has it; trying to compile it reports nothing.
bool moduleHasThemedRoot(QQmlEngine *engine)
{
    QQmlComponent probe(engine);
    probe.setData(kImports + "ThemedRoot {}\n", QUrl(QStringLiteral("qrc:/quillmar-test/probe.qml")));
    return probe.isReady();
}

void collectNamed(QObject *object, const QString &name, QList<QObject *> &found, QSet<QObject *> &seen)
{
    if (!object || seen.contains(object))
        return;
    seen.insert(object);
    if (object->objectName() == name)
        found.append(object);
    for (QObject *child : object->children())
        collectNamed(child, name, found, seen);
    if (auto *item = qobject_cast<QQuickItem *>(object)) {
        for (QQuickItem *child : item->childItems())
            collectNamed(child, name, found, seen);
    }
}

QQuickItem *textInputIn(QQuickItem *item)
{
    if (!item)
        return nullptr;
    if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *input = textInputIn(child))
            return input;
    }
    return nullptr;
}

} // namespace

QmlHarness::QmlHarness(QSize size)
{
    installRecorder();
    static const bool styled = [] {
        QQuickStyle::setStyle(QStringLiteral("Material"));
        return true;
    }();
    Q_UNUSED(styled);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    if (!IconFonts::ensureLoaded())
        qWarning("QML harness: the icon fonts are missing");
    QGuiApplication::setFont(QFont(QStringLiteral("Roboto")));

    m_engine = std::make_unique<QQmlEngine>();
    // Qt 6.4 does not look for modules in the resources by itself; the module's QML files are there.
    m_engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The engine's own warnings are recorded here and printed once, not again by the handler.
    QObject::connect(m_engine.get(), &QQmlEngine::warnings, [](const QList<QQmlError> &errors) {
        for (const QQmlError &error : errors) {
            record(error.toString());
            std::fprintf(stderr, "QML warning: %s\n", qPrintable(error.toString()));
        }
    });
    m_engine->setOutputWarningsToStandardError(false);

    m_window = std::make_unique<QQuickWindow>();
    m_window->resize(size);
    m_scene = createInScene(sceneQml(moduleHasThemedRoot(m_engine.get())), QStringLiteral("scene"), {});
    if (m_scene) {
        m_scene->setParentItem(m_window->contentItem());
        m_scene->setSize(m_window->contentItem()->size());
        QObject::connect(m_window->contentItem(), &QQuickItem::widthChanged, m_scene,
                         [this] { m_scene->setWidth(m_window->contentItem()->width()); });
        QObject::connect(m_window->contentItem(), &QQuickItem::heightChanged, m_scene,
                         [this] { m_scene->setHeight(m_window->contentItem()->height()); });
    }
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("QML harness: the window was never exposed");
    // Keys reach the focused item (a popup's Escape, a field's Enter) only in the active window.
    m_window->requestActivate();
    // Without a window manager (Xvfb) activation may never be confirmed; keys still arrive.
    [[maybe_unused]] const bool active = QTest::qWaitForWindowActive(m_window.get(), 2000);
}

QmlHarness::~QmlHarness()
{
    // Pages, popups and the scene go before the engine that created them.
    delete m_scene.data();
    m_window.reset();
    m_engine.reset();
}

QQmlEngine *QmlHarness::engine() const
{
    return m_engine.get();
}

QQuickWindow *QmlHarness::window() const
{
    return m_window.get();
}

QObject *QmlHarness::navigator() const
{
    return find<QObject>(QStringLiteral("navigator"));
}

SnackBars &QmlHarness::snackBars() const
{
    return WindowServices::of(m_window.get())->snackBars();
}

Dialogs &QmlHarness::dialogs() const
{
    return WindowServices::of(m_window.get())->dialogs();
}

Navigation &QmlHarness::navigation() const
{
    return WindowServices::of(m_window.get())->navigation();
}

void QmlHarness::resize(QSize size)
{
    m_window->resize(size);
    m_window->contentItem()->setSize(size);
    waitForFrame();
}

QQuickItem *QmlHarness::createInScene(const QByteArray &qml, const QString &name, const QVariantMap &properties)
{
    QQmlComponent component(m_engine.get());
    component.setData(qml, QUrl(QStringLiteral("qrc:/quillmar-test/%1.qml").arg(name)));
    if (!component.isReady()) {
        record(component.errorString());
        return nullptr;
    }
    QObject *created = component.createWithInitialProperties(properties);
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        record(component.errorString().isEmpty() ? QStringLiteral("%1 is not an item").arg(name)
                                                 : component.errorString());
        delete created;
        return nullptr;
    }
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    return item;
}

QQuickItem *QmlHarness::createScreen(const QString &typeName, const QVariantMap &properties)
{
    auto *component = new QQmlComponent(m_engine.get(), m_engine.get());
    component->setData(kImports + typeName.toUtf8() + " {}\n",
                       QUrl(QStringLiteral("qrc:/quillmar-test/%1.qml").arg(typeName)));
    if (!component->isReady()) {
        record(component->errorString());
        return nullptr;
    }
    QObject *before = navigator() ? navigator()->property("currentItem").value<QObject *>() : nullptr;
    // The page's result is of no interest to the harness; the push completes when the page leaves.
    navigation().pushPage(QVariant::fromValue<QObject *>(component), properties);
    auto *page = navigator() ? navigator()->property("currentItem").value<QQuickItem *>() : nullptr;
    if (!page || page == before)
        return nullptr;
    waitForFrame();
    return page;
}

QQuickItem *QmlHarness::createItem(const QByteArray &qml, const QVariantMap &properties)
{
    QQuickItem *item = createInScene(kImports + qml, QStringLiteral("item"), properties);
    if (item && m_scene) {
        item->setParent(m_scene);
        item->setParentItem(m_scene);
    }
    return item;
}

QList<QObject *> QmlHarness::findAll(const QString &objectName) const
{
    QList<QObject *> found;
    QSet<QObject *> seen;
    collectNamed(m_window->contentItem(), objectName, found, seen);
    return found;
}

bool QmlHarness::click(QQuickItem *target)
{
    const QPointer<QQuickItem> item(target);
    // A page stack drops every press while a page slides in or out; a user waits for the page to
    // settle, and so does the click (on a busy machine a transition outlasts the first frame).
    QList<QPointer<QQuickItem>> stacks;
    for (QQuickItem *above = item ? item->parentItem() : nullptr; above; above = above->parentItem()) {
        if (above->inherits("QQuickStackView"))
            stacks.append(above);
    }
    for (const QPointer<QQuickItem> &stack : stacks) {
        if (!QTest::qWaitFor([&stack] { return !stack || !stack->property("busy").toBool(); }, test::kWaitMs))
            return false;
    }
    // A view lays its rows out when the window polishes; until then a row that moved keeps its
    // old place, and a press there could land on its neighbour or outside a list that shrank.
    if (item && item->window() && QQuickTest::qIsPolishScheduled(item->window()))
        waitForFrame();
    if (!item || !item->isVisible() || !item->window())
        return false;
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    if (!QRectF(QPointF(0, 0), m_window->size()).contains(centre))
        return false;
    QTest::mouseClick(m_window.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    return true;
}

bool QmlHarness::typeText(QQuickItem *item, const QString &text)
{
    QQuickItem *input = textInputIn(item);
    if (!input)
        return false;
    input->forceActiveFocus(Qt::MouseFocusReason);
    input->setProperty("cursorPosition", input->property("length"));
    for (const QChar ch : text) {
        if (ch.unicode() < 0x80)
            QTest::keyClick(m_window.get(), ch.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    return true;
}

void QmlHarness::pressKey(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QTest::keyClick(m_window.get(), key, modifiers);
}

bool QmlHarness::waitForFrame(int timeoutMs)
{
    // The render thread emits frameSwapped, frame after frame while anything animates. Nothing
    // of this stack may receive it: a queued call posted to a receiver that is being destroyed
    // lands in freed memory (the signal's sender posts it after letting go of the receiver's
    // lock). The render thread only sets a flag that the call shares, and the connection goes
    // before this returns.
    const auto swapped = std::make_shared<std::atomic_bool>(false);
    const QMetaObject::Connection link =
        QObject::connect(m_window.get(), &QQuickWindow::frameSwapped, [swapped] { swapped->store(true); });
    m_window->update();
    const bool drawn = QTest::qWaitFor([&swapped] { return swapped->load(); }, timeoutMs);
    QObject::disconnect(link);
    return drawn;
}

QStringList QmlHarness::warnings()
{
    QMutexLocker lock(&recorder().mutex);
    return recorder().warnings;
}

void QmlHarness::clearWarnings()
{
    QMutexLocker lock(&recorder().mutex);
    recorder().warnings.clear();
    recorder().expected.clear();
}

void QmlHarness::expectWarning(const QRegularExpression &pattern)
{
    QMutexLocker lock(&recorder().mutex);
    recorder().expected.append(pattern);
}

void QmlHarness::verifyNoWarnings()
{
    const QStringList recorded = warnings();
    clearWarnings();
    if (!recorded.isEmpty())
        QTest::qFail(qPrintable(QStringLiteral("QML warnings:\n") + recorded.join(QLatin1Char('\n'))), __FILE__,
                     __LINE__);
}
