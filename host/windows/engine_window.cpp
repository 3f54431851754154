#include "engine_window.h"

#include "register_host_plugins.h"

EngineWindow::EngineWindow(const quillmar::EngineProject &project) : m_project(project) {}

EngineWindow::~EngineWindow()
{
    DestroyController();
}

bool EngineWindow::OnCreate()
{
    if (!Win32Window::OnCreate())
        return false;
    const RECT frame = ClientArea();
    DestroyController();
    m_controller = QmViewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, m_project.createEngine());
    QmEngineRef engine = m_controller != nullptr ? QmViewControllerGetEngine(m_controller) : nullptr;
    QmViewRef view = m_controller != nullptr ? QmViewControllerGetView(m_controller) : nullptr;
    if (engine == nullptr || view == nullptr)
        return false;
    RegisterHostPlugins(engine);
    SetContentWindow(QmViewGetNativeWindow(view));
    QmEngineSetNextFrameCallback(
        engine, [](void *self) { static_cast<EngineWindow *>(self)->Show(); }, this);
    // Produces a frame even though the window is hidden, so that it is shown with content.
    QmViewControllerForceRedraw(m_controller);
    return true;
}

void EngineWindow::OnDestroy()
{
    DestroyController();
}

LRESULT EngineWindow::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // Offered first so that the engine can also answer a screen reader's WM_GETOBJECT with its
    // view's accessible root: the view is a child window, and the tree starts at this one.
    if (m_controller != nullptr) {
        LRESULT result = 0;
        if (QmViewControllerHandleTopLevelWindowProc(m_controller, window, message, wparam, lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && m_controller != nullptr)
        QmEngineReloadSystemFonts(QmViewControllerGetEngine(m_controller));
    return Win32Window::MessageHandler(window, message, wparam, lparam);
}

void EngineWindow::DestroyController()
{
    if (m_controller == nullptr)
        return;
    // Cleared first: destroying the view sends messages back to this window.
    QmViewControllerRef controller = m_controller;
    m_controller = nullptr;
    QmViewControllerDestroy(controller);
}
