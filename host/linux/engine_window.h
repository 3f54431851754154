#pragma once

#include "host_window.h"
#include "quillmar_engine/engine_project.h"

// The host window with the engine's view as its content. It is shown when the engine has
// produced its first frame, and closing it shuts the engine and the module down.
class EngineWindow : public HostWindow {
public:
    explicit EngineWindow(quillmar::EngineProject project);
    ~EngineWindow() override;

protected:
    bool onCreate() override;
    void onDestroy() override;
    bool preHandleEvent(QEvent *event) override;

private:
    void destroyController();

    quillmar::EngineProject m_project;
    QmViewControllerRef m_controller = nullptr;
};
