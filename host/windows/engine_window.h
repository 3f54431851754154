#pragma once

#include "quillmar_engine/engine_project.h"
#include "win32_window.h"

// The main window: hosts the engine's view, registers the plug-ins, and shows itself once the
// engine has produced its first frame.
class EngineWindow : public Win32Window {
public:
    explicit EngineWindow(const quillmar::EngineProject &project);
    ~EngineWindow() override;

protected:
    LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept override;
    bool OnCreate() override;
    void OnDestroy() override;

private:
    void DestroyController();

    quillmar::EngineProject m_project;
    QmViewControllerRef m_controller = nullptr;
};
