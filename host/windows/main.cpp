/*
 * Starts the Windows host: console, COM for this thread, the module's arguments, the hidden
 * window, then the message loop until a quit message ends it.
 */
#include "engine_window.h"
#include "utils.h"

#include <memory>
#include <objbase.h>
#include <windows.h>

int APIENTRY wWinMain(HINSTANCE, HINSTANCE, wchar_t *, int)
{
    // Started from a console, write there; under a debugger without one, open one.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::IsDebuggerPresent())
        CreateDebugConsole();

    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

    quillmar::EngineProject project(L"data");
    project.setEntrypointArguments(ReadCommandLineArguments());

    auto window = std::make_unique<EngineWindow>(project);
    if (!window->Create(L"Quillmar", Win32Window::Point{10, 10}, Win32Window::Size{1280, 720})) {
        window.reset();
        return EXIT_FAILURE;
    }
    window->SetQuitOnClose(true);

    MSG message;
    // GetMessageW returns zero on WM_QUIT, which the window posts when it is destroyed with
    // quit-on-close set.
    while (::GetMessageW(&message, nullptr, 0, 0)) {
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }

    ::CoUninitialize();
    window.reset();
    return EXIT_SUCCESS;
}
