// The embedding interface, over Qt.
#include "qm_engine.h"
#include "qm_view_controller.h"
#include "quillmar_engine/embedder.h"
#include "secret_redaction.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtQuick/QQuickWindow>

#ifdef _WIN32
#include <shellscalingapi.h>
#endif

namespace {

// The C functions can only return null or false, so this stderr line is where a failure's reason
// surfaces; flushing puts it out before the call returns.
void report(const QString &reason)
{
    std::fprintf(stderr, "quillmar engine: %s\n", reason.toLocal8Bit().constData());
    std::fflush(stderr);
}

// The engine runs Qt; a host that is no Qt program gets its application object here.
bool ensureApplication()
{
    // qobject_cast yields null for a plain QCoreApplication, so only an existing graphical
    // application is reused.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return true;
    // Qt allows one application object per process, and a non-graphical one cannot host windows,
    // so the engine gives up rather than replace it.
    if (QCoreApplication::instance()) {
        report(QStringLiteral("the process already runs a non-graphical Qt application"));
        return false;
    }
    // Static, because the application object keeps argc and argv for its whole life; name is a
    // writable array because argv holds char pointers.
    static int argc = 1;
    static char name[] = "quill_mar";
    static char *argv[] = {name, nullptr};
    new QGuiApplication(argc, argv); // lives as long as the process
    return true;
}

} // namespace

extern "C" {

QM_ENGINE_EXPORT QmEngineRef QmEngineCreate(const QmEngineProperties *properties)
{
    if (!properties) {
        report(QStringLiteral("no engine properties"));
        return nullptr;
    }
    // Before the module runs: its output, and the toolkit's on its behalf, quote addresses.
    installSecretRedaction();
    // Must come before QmEngine::create, whose relative paths resolve against
    // QCoreApplication::applicationDirPath, which needs the application object.
    if (!ensureApplication())
        return nullptr;
    QString error;
    std::unique_ptr<QmEngine> engine = QmEngine::create(*properties, &error);
    if (!engine)
        report(error);
    // A failed create releases null, so the host gets null; on success the host owns the engine
    // until QmEngineDestroy or QmViewControllerCreate takes it.
    return engine.release();
}

QM_ENGINE_EXPORT void QmEngineDestroy(QmEngineRef engine)
{
    // The engine's destructor runs its shutdown, which calls the module's exit if the module was
    // entered.
    delete engine;
}

QM_ENGINE_EXPORT QmMessengerRef QmEngineGetMessenger(QmEngineRef engine)
{
    return engine ? engine->messenger() : nullptr;
}

QM_ENGINE_EXPORT QmPluginRegistrarRef QmEngineGetPluginRegistrar(QmEngineRef engine, const char *plugin_key)
{
    if (!engine || !plugin_key)
        return nullptr;
    return engine->registrar(plugin_key);
}

QM_ENGINE_EXPORT void QmEngineSetNextFrameCallback(QmEngineRef engine, QmVoidCallback callback, void *user_data)
{
    if (engine)
        engine->setNextFrameCallback(callback, user_data);
}

QM_ENGINE_EXPORT void QmEngineReloadSystemFonts(QmEngineRef engine)
{
    if (engine)
        engine->reloadSystemFonts();
}

QM_ENGINE_EXPORT QmViewControllerRef QmViewControllerCreate(int width, int height, QmEngineRef engine)
{
    // Ownership is taken at once, so the engine is freed even when creation fails; the host must
    // not destroy it after this call, whatever the result.
    std::unique_ptr<QmEngine> owned(engine);
    QString error;
    std::unique_ptr<QmViewController> controller = QmViewController::create(width, height, std::move(owned), &error);
    if (!controller)
        report(error);
    return controller.release();
}

QM_ENGINE_EXPORT void QmViewControllerDestroy(QmViewControllerRef controller)
{
    delete controller;
}

QM_ENGINE_EXPORT QmEngineRef QmViewControllerGetEngine(QmViewControllerRef controller)
{
    return controller ? controller->engine() : nullptr;
}

QM_ENGINE_EXPORT QmViewRef QmViewControllerGetView(QmViewControllerRef controller)
{
    // A view whose window is gone is reported as no view.
    return controller && controller->view()->window ? controller->view() : nullptr;
}

QM_ENGINE_EXPORT void QmViewControllerForceRedraw(QmViewControllerRef controller)
{
    if (controller)
        controller->forceRedraw();
}

#ifdef _WIN32
QM_ENGINE_EXPORT QmNativeWindow QmViewGetNativeWindow(QmViewRef view)
{
    return view && view->window ? reinterpret_cast<HWND>(view->window->winId()) : nullptr;
}

QM_ENGINE_EXPORT bool QmViewControllerHandleTopLevelWindowProc(QmViewControllerRef controller, HWND window,
                                                               UINT message, WPARAM wparam, LPARAM lparam,
                                                               LRESULT *result)
{
    if (!controller || !result)
        return false;
    return controller->handleTopLevelMessage(window, message, wparam, lparam, result);
}

// Asked before any Qt exists (the host sizes its window first), so it asks Windows.
QM_ENGINE_EXPORT unsigned int QmGetDpiForMonitor(QmMonitor monitor)
{
    UINT dpiX = 0;
    UINT dpiY = 0;
    // A missing monitor, a failed query or a zero DPI falls back to 96, the unscaled value.
    if (monitor && SUCCEEDED(::GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) && dpiX > 0)
        return dpiX;
    return 96;
}
#else
QM_ENGINE_EXPORT QmNativeWindow QmViewGetNativeWindow(QmViewRef view)
{
    return view ? static_cast<QWindow *>(view->window.data()) : nullptr;
}

QM_ENGINE_EXPORT bool QmViewControllerHandleTopLevelEvent(QmViewControllerRef controller, void *window, void *event)
{
    if (!controller)
        return false;
    // The pointers are cast unchecked: the host must pass a QWindow and a QEvent.
    return controller->handleTopLevelEvent(static_cast<QWindow *>(window), static_cast<QEvent *>(event));
}

QM_ENGINE_EXPORT unsigned int QmGetDpiForMonitor(QmMonitor monitor)
{
    auto *screen = static_cast<QScreen *>(monitor);
    // The primary screen is only asked for when a graphical application exists.
    if (!screen && qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return 96;
    // The scale factor becomes a DPI: a ratio of 1.5 gives 144, and 1.25 gives 120.
    return static_cast<unsigned int>(std::lround(96.0 * screen->devicePixelRatio()));
}
#endif

QM_ENGINE_EXPORT void QmEngineResyncOutputStreams(void)
{
    // Pending C output is flushed first so that nothing written before the resync appears after
    // later iostream output.
    std::fflush(stdout);
    std::fflush(stderr);
    std::ios_base::sync_with_stdio(true);
    // Clearing resets the error state that a failed write leaves on a stream; while it stays set,
    // the stream drops every later write.
    std::cout.clear();
    std::cerr.clear();
    std::clog.clear();
}

} // extern "C"
