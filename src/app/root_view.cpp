#include "app/root_view.h"

#include "app/quillmar_app_state.h"
#include "quillmar_engine/first_frame_report.h"
#include "widgets/icon_fonts.h"
#include "widgets/window_services.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLoggingCategory>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QSignalBlocker>
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtQuickControls2/QQuickStyle>

#include <atomic>
#include <functional>
#include <memory>

namespace quillmar {
namespace {

Q_LOGGING_CATEGORY(lcRoot, "quillmar.root")

QPointer<QQuickItem> &root()
{
    static QPointer<QQuickItem> item;
    return item;
}

// Runs `built` once the first screen is complete: once the home is no longer the start-up
// spinner, whichever screen it became. The home's loader builds that screen while the state
// notifies, before this connection is told.
void whenFirstScreenBuilt(QuillmarAppState *state, QQuickWindow *window, std::function<void()> built)
{
    if (!state)
        return;
    auto done = std::make_shared<bool>(false);
    const auto check = [state, done, built = std::move(built)] {
        if (*done || state->home() == QuillmarAppState::Startup)
            return;
        *done = true;
        built();
    };
    check();
    if (!*done)
        QObject::connect(state, &QuillmarAppState::rebuilt, window, check);
}

// The icon styles the welcome screen does not show load after its first frame, instead of
// before it. The frame is told on the render thread; the load runs on the UI thread, posted to
// the application, which outlives every window.
void loadOtherIconFontsAfterNextFrame(QQuickWindow *window)
{
    auto posted = std::make_shared<std::atomic_bool>(false);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [posted] {
        if (posted->exchange(true))
            return;
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [] { IconFonts::ensureLoaded(); }, Qt::QueuedConnection);
        },
        Qt::DirectConnection);
    window->update();
}

} // namespace

bool prepareViews()
{
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // The other styles come once the first screen is drawn (or before a first screen that needs
    // them is built, QuillmarAppState).
    // The window, empty still, is not told that the fonts changed: told, it would drop every font
    // engine and lay every text out again while its first frame waits.
    const QSignalBlocker unannounced(QGuiApplication::instance());
    return IconFonts::ensureFilledLoaded();
}

bool showRootView(QQmlEngine *engine, QQuickWindow *window)
{
    if (!engine || !window)
        return false;
    // Qt 6.4 does not look for modules in the resources by itself.
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The window owns its snack bar, dialogs and page stack; the root's pieces find them there.
    WindowServices::of(window);
    QQmlComponent component(engine);
    component.setData("import Quillmar\nQuillmarApp {}\n", QUrl(QStringLiteral("qrc:/quillmar/root.qml")));
    QObject *created = component.create();
    auto *item = qobject_cast<QQuickItem *>(created);
    if (!item) {
        qCCritical(lcRoot).noquote() << "cannot create the root view:" << component.errorString();
        delete created;
        return false;
    }
    item->setParentItem(window->contentItem());
    item->setSize(window->contentItem()->size());
    QObject::connect(window->contentItem(), &QQuickItem::widthChanged, item,
                     [item, window] { item->setWidth(window->contentItem()->width()); });
    QObject::connect(window->contentItem(), &QQuickItem::heightChanged, item,
                     [item, window] { item->setHeight(window->contentItem()->height()); });
    window->setTitle(QStringLiteral("Quillmar"));
    root() = item;
    whenFirstScreenBuilt(item->property("appState").value<QuillmarAppState *>(), window, [window] {
        // For the start-up benchmark only: off unless its variable is set.
        reportFirstFrame(window);
        loadOtherIconFontsAfterNextFrame(window);
    });
    return true;
}

void disposeRootView()
{
    // The root's own destruction runs its dispose step (QuillmarAppState's destructor).
    delete root().data();
}

} // namespace quillmar
