#include "qm_view_controller.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaObject>
#include <QtGui/QKeyEvent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>

#ifdef _WIN32
#include <oleacc.h>
#include <QtCore/QAbstractEventDispatcher>

namespace {

// Where the host looks for a screen reader's UI Automation root.
constexpr LONG kUiaRootObjectId = -25;

// A hidden top-level window of the engine's own. The view is created as its child, so that Qt
// makes the view a child window (no frame, geometry relative to its parent) which the host can
// then move into its own window; a top-level Qt window moved there by the host would still be
// handled by Qt as a top-level one, its position taken for a screen position.
HWND createNursery()
{
    static const wchar_t *const kClassName = L"QUILLMAR_ENGINE_NURSERY";
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    static const bool registered = [instance] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = kClassName;
        return ::RegisterClassW(&windowClass) != 0;
    }();
    if (!registered)
        return nullptr;
    return ::CreateWindowExW(0, kClassName, L"", WS_OVERLAPPED | WS_CLIPCHILDREN, 0, 0, 1, 1, nullptr, nullptr,
                             instance, nullptr);
}

} // namespace
#endif

std::unique_ptr<QmViewController> QmViewController::create(int width, int height, std::unique_ptr<QmEngine> engine,
                                                           QString *error)
{
    if (!engine) {
        *error = QStringLiteral("no engine");
        return nullptr;
    }
    if (width <= 0 || height <= 0) {
        *error = QStringLiteral("invalid view size %1 x %2").arg(width).arg(height);
        return nullptr;
    }
    std::unique_ptr<QmViewController> controller(new QmViewController());
    controller->m_engine = std::move(engine);
    controller->m_qmlEngine = std::make_unique<QQmlEngine>();
    auto *window = new QQuickWindow();
    controller->m_view.window = window;
#ifdef _WIN32
    controller->m_nursery = createNursery();
    if (!controller->m_nursery) {
        *error = QStringLiteral("the view's window cannot be created");
        return nullptr;
    }
    controller->m_nurseryWindow.reset(QWindow::fromWinId(reinterpret_cast<WId>(controller->m_nursery)));
    window->setParent(controller->m_nurseryWindow.get());
#endif

    const qreal ratio = window->devicePixelRatio() > 0 ? window->devicePixelRatio() : 1.0;
    window->resize(qMax(1, qRound(width / ratio)), qMax(1, qRound(height / ratio)));
    window->create();
    if (!window->handle()) {
        *error = QStringLiteral("the view's window cannot be created");
        return nullptr;
    }
    controller->m_qmlEngine->setIncubationController(window->incubationController());
#ifdef _WIN32
    // A child shows when its parent does: visible now, it is drawn once the host shows its window.
    window->setVisible(true);
#endif

    QmViewController *self = controller.get();
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [self] {
        self->m_awaitingFrame = false;
        self->m_engine->frameReady();
        },
        Qt::QueuedConnection);

    controller->m_engine->setView(&controller->m_view);
    if (!controller->m_engine->startModule(controller->m_qmlEngine.get(), window, error))
        return nullptr;
    return controller;
}

QmViewController::~QmViewController()
{
    if (m_engine) {
        m_engine->setView(nullptr);
        m_engine->shutdown();
    }
    if (QQuickWindow *window = m_view.window) {
#ifndef _WIN32
        // The host may still hold the view as its child: take it back before it goes.
        window->setParent(nullptr);
#endif
        delete window;
    }
    m_qmlEngine.reset();
    m_engine.reset();
#ifdef _WIN32
    m_nurseryWindow.reset();
    if (m_nursery)
        ::DestroyWindow(m_nursery);
#endif
}

void QmViewController::forceRedraw()
{
    QQuickWindow *window = m_view.window;
    if (!window)
        return;
    if (window->isExposed()) {
        window->update();
        return;
    }
    // A hidden view is never exposed, so no frame would ever come and a host that waits for the
    // first frame before showing its window would wait forever. Its frame is its scene as the
    // module has built it by now: the host shows the window, and the view draws that scene as
    // soon as it is exposed. Drawing it off screen first (a grab) bought nothing: it took a
    // graphics context of its own, compiled its pipelines there, rendered and read back the whole
    // scene on the UI thread, and the window still drew its first visible frame only once shown.
    if (m_awaitingFrame)
        return;
    m_awaitingFrame = true;
    QPointer<QQuickWindow> guard(window);
    QmViewController *self = this;
    QMetaObject::invokeMethod(
        window,
        [self, guard] {
        if (!guard || !self->m_awaitingFrame)
            return;
        self->m_awaitingFrame = false;
        self->m_engine->frameReady();
        },
        Qt::QueuedConnection);
}

#ifdef _WIN32
bool QmViewController::handleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam, LRESULT *result)
{
    QQuickWindow *view = m_view.window;
    if (!view)
        return false;
    const auto viewWindow = reinterpret_cast<HWND>(view->winId());
    // A screen reader asks the top-level window for its accessible root: the view's tree is the
    // window's content, so the view answers.
    if (message == WM_GETOBJECT) {
        const auto object = static_cast<LONG>(lparam);
        if (object != static_cast<LONG>(OBJID_CLIENT) && object != kUiaRootObjectId)
            return false;
        const LRESULT answer = ::SendMessageW(viewWindow, WM_GETOBJECT, wparam, lparam);
        if (answer == 0)
            return false;
        *result = answer;
        return true;
    }
    // Windows tells of setting changes (animations, colours, fonts) to top-level windows only, and
    // the view is a child: its native event filters see them as they would see their own window's.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        MSG msg{};
        msg.hwnd = window;
        msg.message = message;
        msg.wParam = wparam;
        msg.lParam = lparam;
        qintptr filtered = 0;
        if (dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), &msg, &filtered)) {
            *result = static_cast<LRESULT>(filtered);
            return true;
        }
    }
    return false;
}
#else
bool QmViewController::handleTopLevelEvent(QWindow *window, QEvent *event)
{
    QQuickWindow *view = m_view.window;
    if (!view || !window || !event || window == view)
        return false;
    // Keys reach the top-level window while the view has no keyboard focus of its own; they
    // belong to the view all the same.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
        event->setAccepted(false);
        QCoreApplication::sendEvent(view, event);
        return event->isAccepted();
    default:
        return false;
    }
}
#endif
