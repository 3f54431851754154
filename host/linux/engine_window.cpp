/*
 * Ties an engine view controller to the host window's native lifetime. onCreate builds a
 * controller sized in device pixels, registers the plug-ins and installs the view as the window's
 * content. onDestroy or the destructor tears the controller down. The window shows itself from the
 * engine's next-frame callback, after the forced redraw.
 */
#include "engine_window.h"

#include "register_host_plugins.h"

#include <cmath>

EngineWindow::EngineWindow(quillmar::EngineProject project) : m_project(std::move(project)) {}

EngineWindow::~EngineWindow()
{
    destroyController();
}

bool EngineWindow::onCreate()
{
    if (!HostWindow::onCreate())
        return false;
    const qreal ratio = devicePixelRatio();
    // Sizes are in device pixels: a 1280 by 720 logical window at ratio 1.5 gives 1920 by 1080.
    const int width = static_cast<int>(std::lround(this->width() * ratio));
    const int height = static_cast<int>(std::lround(this->height() * ratio));
    destroyController();
    m_controller = QmViewControllerCreate(width, height, m_project.createEngine());
    QmEngineRef engine = m_controller ? QmViewControllerGetEngine(m_controller) : nullptr;
    QmViewRef view = m_controller ? QmViewControllerGetView(m_controller) : nullptr;
    if (!engine || !view)
        return false;
    RegisterHostPlugins(engine);
    setContentWindow(static_cast<QWindow *>(QmViewGetNativeWindow(view)));
    QmEngineSetNextFrameCallback(
        engine, [](void *self) { static_cast<EngineWindow *>(self)->show(); }, this);
    QmViewControllerForceRedraw(m_controller);
    return true;
}

void EngineWindow::onDestroy()
{
    destroyController();
}

bool EngineWindow::preHandleEvent(QEvent *event)
{
    if (m_controller && QmViewControllerHandleTopLevelEvent(m_controller, this, event))
        return true;
    if (event->type() == QEvent::ApplicationFontChange && m_controller)
        QmEngineReloadSystemFonts(QmViewControllerGetEngine(m_controller));
    return false;
}

void EngineWindow::destroyController()
{
    if (!m_controller)
        return;
    QmViewControllerRef controller = m_controller;
    // Cleared before destroying, so any event delivered during teardown finds no controller in
    // preHandleEvent.
    m_controller = nullptr;
    QmViewControllerDestroy(controller);
}
