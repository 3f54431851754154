// The tests' engine for the Windows host: the embedding interface with a plain child window as
// the view. It produces its first frame when asked to redraw (also while the view is hidden),
// answers a DPI and refuses to start as the test's environment says, and writes what the host did
// with it to the test log:
//   QUILLMAR_TEST_ENGINE_LOG     the log file
//   QUILLMAR_TEST_ENGINE_DPI     the DPI of every monitor (96 when unset)
//   QUILLMAR_TEST_ENGINE_FAIL    "engine" or "view": that creation fails
//   QUILLMAR_TEST_ENGINE_SCRIPT  what to do once the window is shown, comma-separated, in order:
//                                retheme, dpichange, fontchange, plugins, accessible, close
//                                (default: close)
// Its top-level hook answers a screen reader's request for the window's accessible object with
// kAccessibleRoot, standing in for the view's root.
#include "core/method_codec.h"
#include "core/qm_messenger.h"
#include "core/qm_plugin_registrar.h"
#include "quillmar_engine/embedder.h"
#include "test_log.h"

#include <cstdio>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

using quillmar::engine::ChannelValue;
using quillmar::engine::Messenger;
using quillmar::engine::MethodCall;
using quillmar::engine::MethodCodec;
using quillmar::engine::MethodResult;

namespace {

// Result the top-level hook gives for WM_GETOBJECT. The "accessible" action logs whatever
// SendMessage returns, so the test sees this number only when the host passed the request to the
// hook and returned its answer.
constexpr LRESULT kAccessibleRoot = 0x5a11;
// UiaRootObjectId, without the UI Automation headers.
constexpr LONG kUiaRootObjectId = -25;
// Private messages in the WM_APP range. kRunPosted goes to the dispatcher window; kRenderFrame and
// kRunScript go to the view window, whose procedure hands them to the controller stored in its
// user data.
constexpr UINT kRunPosted = WM_APP + 1;
constexpr UINT kRenderFrame = WM_APP + 2;
constexpr UINT kRunScript = WM_APP + 3;
constexpr wchar_t kDispatcherClass[] = L"QuillmarTestEngineDispatcher";
constexpr wchar_t kViewClass[] = L"QuillmarTestEngineView";

// Reads up to 511 characters. An unset or empty variable returns empty, and so does a longer one,
// because a length of 512 or more means the buffer was too small. Each UTF-16 unit is narrowed to
// one char, so only ASCII values come through intact.
std::string environment(const wchar_t *name)
{
    wchar_t value[512];
    const DWORD length = ::GetEnvironmentVariableW(name, value, 512);
    if (length == 0 || length >= 512)
        return {};
    std::string result;
    for (DWORD i = 0; i < length; ++i)
        result.push_back(static_cast<char>(value[i]));
    return result;
}

// Two passes: the first call measures the UTF-8 size and the second fills the string. Empty input
// returns at once, since a zero-length conversion does not succeed.
std::string utf8(const std::wstring &text)
{
    if (text.empty())
        return {};
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), result.data(), size, nullptr,
                          nullptr);
    return result;
}

// Lowercase hex of every byte, for example "A" followed by byte 0xff gives "41ff". Empty input
// gives "-", so an empty value still leaves a token in the log line.
std::string hex(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string result;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        result.push_back(digits[byte >> 4]);
        result.push_back(digits[byte & 15]);
    }
    return result.empty() ? "-" : result;
}

std::string rectText(const RECT &rect)
{
    return std::to_string(rect.left) + "," + std::to_string(rect.top) + "," + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom);
}

// At most 255 characters. A zero or negative length from GetWindowTextW yields an empty title.
std::string windowTitle(HWND window)
{
    wchar_t title[256];
    const int length = ::GetWindowTextW(window, title, 256);
    return utf8(std::wstring(title, static_cast<std::size_t>(length > 0 ? length : 0)));
}

// Empty pieces are dropped. Tracing "a,,b,": "a" is kept, the empty piece between the commas is
// skipped, "b" is kept, and at start 5 (the end) the final empty piece is skipped before the loop
// breaks, giving {"a", "b"}.
std::vector<std::string> split(const std::string &text)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t comma = text.find(',', start);
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!part.empty())
            parts.push_back(part);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return parts;
}

// The engine's event loop is the host's: posted work runs from a message-only window.
std::deque<std::function<void()>> &postedWork()
{
    // A single queue for the process, created on first use and shared by post and the dispatcher.
    static std::deque<std::function<void()>> work;
    return work;
}

// One kRunPosted drains the whole queue, including work queued by the items it runs, so several
// posts can be served by one message. Later kRunPosted messages then find the queue empty. Each
// item is moved out and popped before it runs, so new work appends behind it.
LRESULT CALLBACK dispatcherProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message != kRunPosted)
        return ::DefWindowProcW(window, message, wparam, lparam);
    while (!postedWork().empty()) {
        std::function<void()> work = std::move(postedWork().front());
        postedWork().pop_front();
        work();
    }
    return 0;
}

// Created on the first post. The HWND_MESSAGE parent makes it message-only: never shown, and
// receiving only the messages sent or posted to it.
HWND dispatcher()
{
    static HWND window = [] {
        WNDCLASSW windowClass{};
        windowClass.lpfnWndProc = &dispatcherProcedure;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = kDispatcherClass;
        ::RegisterClassW(&windowClass);
        return ::CreateWindowExW(0, kDispatcherClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                 ::GetModuleHandleW(nullptr), nullptr);
    }();
    return window;
}

// The messenger's scheduler. Work never runs inside post; it runs when the host's message loop
// dispatches kRunPosted.
void post(std::function<void()> work)
{
    postedWork().push_back(std::move(work));
    ::PostMessageW(dispatcher(), kRunPosted, 0, 0);
}

// Callback for EnumThreadWindows. It logs the visibility of the host's main window and returns
// TRUE to keep enumerating.
BOOL CALLBACK logHostWindow(HWND window, LPARAM)
{
    wchar_t name[64];
    if (::GetClassNameW(window, name, 64) > 0 && std::wstring(name) == L"HOST_MAIN_WINDOW")
        appendTestLog("host-window visible=" + std::to_string(::IsWindowVisible(window) ? 1 : 0));
    return TRUE;
}

} // namespace

// The object the host holds as QmEngineRef. Its messenger schedules work through post.
struct QmEngine {
    QmEngine() : messenger(&post) {}

    QmMessenger messenger;
    // One registrar per plugin key, owned by the engine and created on first request.
    std::map<std::string, std::unique_ptr<QmPluginRegistrar>> registrars;
    // One-shot callback for the next frame. renderFrame clears it before calling it.
    QmVoidCallback nextFrame = nullptr;
    void *nextFrameData = nullptr;
    // Set by QmViewControllerCreate, so only registrars created after that point get a view.
    QmViewRef view = nullptr;
};

struct QmView {
    // A hidden popup that parents the child view until the host moves it under its own window.
    HWND holder = nullptr;
    HWND window = nullptr;
};

// Owns the engine, so deleting the controller also deletes the engine.
struct QmViewController {
    std::unique_ptr<QmEngine> engine;
    QmView view;
    // Counts every message the host passes to the top-level hook, whatever it is. It is logged at
    // destruction.
    int hookMessages = 0;
    // The actions still to run; runNextAction removes them from the front.
    std::vector<std::string> script;

    // Before the host reparents the view this is the holder popup; after that it is the host's
    // top-level window.
    HWND topLevel() const { return ::GetAncestor(view.window, GA_ROOT); }
    void renderFrame();
    void runNextAction();
    void callPlugin(const std::string &channel, const std::string &method, ChannelValue arguments,
                    const std::string &label);
};

namespace {

void paint(HDC dc, HWND window)
{
    RECT client{};
    ::GetClientRect(window, &client);
    HBRUSH brush = ::CreateSolidBrush(RGB(0x1f, 0x6f, 0x8b));
    ::FillRect(dc, &client, brush);
    ::DeleteObject(brush);
}

// The controller pointer is null until QmViewControllerCreate stores it and again after
// QmViewControllerDestroy clears it. kRenderFrame and kRunScript arriving in those windows do
// nothing.
LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    auto *controller = reinterpret_cast<QmViewController *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT paintStruct;
        // BeginPaint and EndPaint validate the update region; without them Windows keeps sending
        // WM_PAINT.
        HDC dc = ::BeginPaint(window, &paintStruct);
        paint(dc, window);
        ::EndPaint(window, &paintStruct);
        return 0;
    }
    case kRenderFrame:
        if (controller)
            controller->renderFrame();
        return 0;
    case kRunScript:
        if (controller)
            controller->runNextAction();
        return 0;
    default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

// The flag registers the class once per process, so a second view controller does not depend on a
// repeated RegisterClassW.
void registerViewClass()
{
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = &viewProcedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    windowClass.lpszClassName = kViewClass;
    ::RegisterClassW(&windowClass);
    registered = true;
}

// Relative paths are resolved against the executable's folder, not the current directory. A path
// whose second character is ':' is used as it stands: "C:\a\m.so" is checked as given, while
// "lib\m.so" becomes the executable's folder followed by "lib\m.so".
bool moduleExists(const std::wstring &path)
{
    wchar_t self[MAX_PATH];
    const DWORD length = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring folder(self, length);
    folder = folder.substr(0, folder.find_last_of(L'\\') + 1);
    const std::wstring resolved = path.size() > 1 && path[1] == L':' ? path : folder + path;
    return ::GetFileAttributesW(resolved.c_str()) != INVALID_FILE_ATTRIBUTES;
}

} // namespace

// Paints through GetDC instead of waiting for WM_PAINT, so a frame is produced even while the
// top-level window is hidden.
void QmViewController::renderFrame()
{
    HDC dc = ::GetDC(view.window);
    paint(dc, view.window);
    ::ReleaseDC(view.window, dc);

    HWND top = topLevel();
    // Logged before the host's callback. The "shown" line below, logged after it, shows what the
    // callback did to the window.
    appendTestLog("frame visible=" + std::to_string(::IsWindowVisible(top) ? 1 : 0));
    QmVoidCallback callback = engine->nextFrame;
    void *data = engine->nextFrameData;
    // Cleared before the call, so the callback runs once, and a callback that registers a new one
    // keeps that new one.
    engine->nextFrame = nullptr;
    // Without a callback the frame is only logged and the script never starts.
    if (!callback)
        return;
    callback(data);

    RECT frame{};
    RECT client{};
    RECT viewClient{};
    ::GetWindowRect(top, &frame);
    ::GetClientRect(top, &client);
    ::GetClientRect(view.window, &viewClient);
    appendTestLog("shown visible=" + std::to_string(::IsWindowVisible(top) ? 1 : 0) + " title=" + windowTitle(top) +
                  " rect=" + rectText(frame) + " view-fills-client=" +
                  std::to_string(::EqualRect(&client, &viewClient) && ::GetParent(view.window) == top ? 1 : 0));
    std::string actions = environment(L"QUILLMAR_TEST_ENGINE_SCRIPT");
    // Read when the first shown frame arrives. The default "close" still ends the program when a
    // test sets no script.
    script = split(actions.empty() ? "close" : actions);
    ::PostMessageW(view.window, kRunScript, 0, 0);
}

// Sends from the module side. The answer is logged as "true" or "false" for a success holding a
// bool, "value" for any other success, "error" plus the code for an error, and "nothing"
// otherwise. The next action is then posted. The controller must still exist when the answer
// arrives, since the callback uses this.
void QmViewController::callPlugin(const std::string &channel, const std::string &method, ChannelValue arguments,
                                  const std::string &label)
{
    // The module's side of the messenger, as the application module would call it.
    engine->messenger.core.send(Messenger::Side::Module, channel,
                                MethodCodec::encodeMethodCall(MethodCall{method, std::move(arguments)}),
                                [this, label](bool hasAnswer, const Messenger::Bytes &answer) {
        // Without an answer a null pointer is passed, so decodeResult sees no reply at all.
        const MethodResult result = MethodCodec::decodeResult(hasAnswer ? answer.data() : nullptr, answer.size());
        std::string text = "nothing";
        if (result.kind == MethodResult::Kind::Error)
            text = "error " + result.errorCode;
        else if (result.kind == MethodResult::Kind::Success)
            text = result.value.as<bool>() ? (*result.value.as<bool>() ? "true" : "false") : "value";
        appendTestLog(label + " " + text);
        ::PostMessageW(view.window, kRunScript, 0, 0);
    });
}

// Each action runs from its own kRunScript message, after the host has handled what the previous
// one sent. The plugin actions return early and continue from their answer callbacks. An empty
// script stops the chain.
void QmViewController::runNextAction()
{
    if (script.empty())
        return;
    const std::string action = script.front();
    script.erase(script.begin());
    HWND top = topLevel();
    if (action == "retheme") {
        // Writes AppsUseLightTheme=1 for the current user and then sends the colour-change
        // message, so the host reads the new theme. The value stays in the registry afterwards.
        DWORD light = 1;
        ::RegSetKeyValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                          L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
        ::SendMessageW(top, WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
    } else if (action == "dpichange") {
        // A 1600x900 rectangle at (100, 50), sent with 144 DPI in both halves of wparam. The
        // logged rectangle shows whether the host took the suggestion.
        RECT suggested{100, 50, 1700, 950};
        ::SendMessageW(top, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
        RECT frame{};
        ::GetWindowRect(top, &frame);
        appendTestLog("dpi-changed rect=" + rectText(frame));
    } else if (action == "fontchange") {
        ::SendMessageW(top, WM_FONTCHANGE, 0, 0);
    } else if (action == "plugins") {
        // Three calls in a row; each answer moves the script on.
        script.insert(script.begin(), {"plugin-secure-storage", "plugin-url-launcher"});
        callPlugin("quillmar.push_core", "initializeCore", {}, "push-core");
        return;
    } else if (action == "plugin-secure-storage") {
        callPlugin("quillmar.secure_storage", "read", ChannelValue::Map{{"key", "x"}}, "secure-storage");
        return;
    } else if (action == "plugin-url-launcher") {
        callPlugin("quillmar.url_launcher", "launch", ChannelValue::Map{{"url", "mailto:direction@quillmar.example"}},
                   "url-launcher-mailto");
        return;
    } else if (action == "accessible") {
        // As a screen reader asks, through the client area's object and through UI Automation's root.
        for (const LONG object : {static_cast<LONG>(OBJID_CLIENT), kUiaRootObjectId}) {
            const LRESULT answer = ::SendMessageW(top, WM_GETOBJECT, 0, object);
            // 0x5a11 shows up here only when the host's hook path answered.
            appendTestLog("accessible object=" + std::to_string(object) + " answer=" + std::to_string(answer));
        }
    } else if (action == "close") {
        ::PostMessageW(top, WM_CLOSE, 0, 0);
    } else {
        // Unknown actions are logged and skipped; the script goes on.
        appendTestLog("unknown action " + action);
    }
    ::PostMessageW(view.window, kRunScript, 0, 0);
}

extern "C" {

// Rejects null properties and any struct_size smaller than this build's struct. The properties are
// logged before either refusal, so the log always has the project line and the arguments. The
// entrypoint and every argument are logged as hex so the exact bytes can be compared.
QM_ENGINE_EXPORT QmEngineRef QmEngineCreate(const QmEngineProperties *properties)
{
    if (properties == nullptr || properties->struct_size < sizeof(QmEngineProperties))
        return nullptr;
    std::string line = "project assets=" + utf8(properties->assets_path) + " icu=" + utf8(properties->icu_data_path) +
                       " module=" + utf8(properties->module_path) +
                       " entry=" + hex(properties->entrypoint ? properties->entrypoint : "") +
                       " options=" + std::to_string(properties->options[0]) + "," +
                       std::to_string(properties->options[1]) + "," + std::to_string(properties->options[2]);
    appendTestLog(line);
    appendTestLog("argc " + std::to_string(properties->entrypoint_argc));
    for (int i = 0; i < properties->entrypoint_argc; ++i)
        appendTestLog("arg " + std::to_string(i) + " " + hex(properties->entrypoint_argv[i]));
    if (environment(L"QUILLMAR_TEST_ENGINE_FAIL") == "engine") {
        appendTestLog("engine refused");
        return nullptr;
    }
    if (!moduleExists(properties->module_path)) {
        appendTestLog("module missing");
        return nullptr;
    }
    // The caller owns the engine until it is passed to QmViewControllerCreate.
    return new QmEngine();
}

// Only for an engine never passed to QmViewControllerCreate, which takes ownership of it.
QM_ENGINE_EXPORT void QmEngineDestroy(QmEngineRef engine)
{
    delete engine;
}

QM_ENGINE_EXPORT QmMessengerRef QmEngineGetMessenger(QmEngineRef engine)
{
    return engine ? &engine->messenger : nullptr;
}

// Logs every request. Repeated requests for the same key return the same registrar, built on the
// first request with the engine's messenger and the view as it was at that moment.
QM_ENGINE_EXPORT QmPluginRegistrarRef QmEngineGetPluginRegistrar(QmEngineRef engine, const char *plugin_key)
{
    if (!engine || !plugin_key)
        return nullptr;
    appendTestLog(std::string("registrar ") + plugin_key);
    std::unique_ptr<QmPluginRegistrar> &slot = engine->registrars[plugin_key];
    if (!slot) {
        slot = std::make_unique<QmPluginRegistrar>();
        slot->key = plugin_key;
        slot->messenger = &engine->messenger;
        slot->view = engine->view;
    }
    return slot.get();
}

// Replaces any earlier callback. renderFrame consumes it once.
QM_ENGINE_EXPORT void QmEngineSetNextFrameCallback(QmEngineRef engine, QmVoidCallback callback, void *user_data)
{
    if (!engine)
        return;
    engine->nextFrame = callback;
    engine->nextFrameData = user_data;
}

QM_ENGINE_EXPORT void QmEngineReloadSystemFonts(QmEngineRef engine)
{
    if (engine)
        appendTestLog("fonts reloaded");
}

// Takes ownership of the engine at once, so every failure below deletes it too; the caller must
// not destroy the engine after this call. On the "view" refusal, the host main window's visibility
// is logged to show its state before any view existed.
QM_ENGINE_EXPORT QmViewControllerRef QmViewControllerCreate(int width, int height, QmEngineRef engine)
{
    std::unique_ptr<QmEngine> owned(engine);
    if (!owned)
        return nullptr;
    if (environment(L"QUILLMAR_TEST_ENGINE_FAIL") == "view") {
        appendTestLog("view refused");
        ::EnumThreadWindows(::GetCurrentThreadId(), &logHostWindow, 0);
        return nullptr;
    }
    registerViewClass();
    auto controller = std::make_unique<QmViewController>();
    controller->engine = std::move(owned);
    // A child window needs a parent until the host adopts it.
    controller->view.holder = ::CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, width, height, nullptr, nullptr,
                                                ::GetModuleHandleW(nullptr), nullptr);
    controller->view.window = ::CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height,
                                                controller->view.holder, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    if (controller->view.window == nullptr)
        return nullptr;
    ::SetWindowLongPtrW(controller->view.window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(controller.get()));
    controller->engine->view = &controller->view;
    appendTestLog("view " + std::to_string(width) + "x" + std::to_string(height));
    return controller.release();
}

// Shuts the messenger down before the windows go. Clearing the user data first keeps messages sent
// during DestroyWindow from reaching a controller that is about to be deleted.
QM_ENGINE_EXPORT void QmViewControllerDestroy(QmViewControllerRef controller)
{
    if (!controller)
        return;
    appendTestLog("destroyed hook-messages=" + std::to_string(controller->hookMessages));
    controller->engine->messenger.core.shutdown();
    ::SetWindowLongPtrW(controller->view.window, GWLP_USERDATA, 0);
    ::DestroyWindow(controller->view.window);
    ::DestroyWindow(controller->view.holder);
    delete controller;
}

QM_ENGINE_EXPORT QmEngineRef QmViewControllerGetEngine(QmViewControllerRef controller)
{
    return controller ? controller->engine.get() : nullptr;
}

QM_ENGINE_EXPORT QmViewRef QmViewControllerGetView(QmViewControllerRef controller)
{
    return controller ? &controller->view : nullptr;
}

// Posted, so the frame comes later from the message loop, and it does so even while the window is
// hidden.
QM_ENGINE_EXPORT void QmViewControllerForceRedraw(QmViewControllerRef controller)
{
    if (controller)
        ::PostMessageW(controller->view.window, kRenderFrame, 0, 0);
}

QM_ENGINE_EXPORT QmNativeWindow QmViewGetNativeWindow(QmViewRef view)
{
    return view ? view->window : nullptr;
}

// Returning false leaves the message to the host. Only WM_GETOBJECT for the top-level window,
// asking for the client object or the UI Automation root, gets an answer. lparam is narrowed to
// LONG so that -25 compares equal.
QM_ENGINE_EXPORT bool QmViewControllerHandleTopLevelWindowProc(QmViewControllerRef controller, HWND window,
                                                               UINT message, WPARAM, LPARAM lparam, LRESULT *result)
{
    if (!controller)
        return false;
    ++controller->hookMessages;
    const auto object = static_cast<LONG>(lparam);
    if (message != WM_GETOBJECT || window != controller->topLevel() ||
        (object != static_cast<LONG>(OBJID_CLIENT) && object != kUiaRootObjectId))
        return false;
    *result = kAccessibleRoot;
    return true;
}

// The same DPI for every monitor. A value that is not numeric makes std::stoul throw.
QM_ENGINE_EXPORT unsigned int QmGetDpiForMonitor(QmMonitor)
{
    const std::string dpi = environment(L"QUILLMAR_TEST_ENGINE_DPI");
    return dpi.empty() ? 96u : static_cast<unsigned int>(std::stoul(dpi));
}

QM_ENGINE_EXPORT void QmEngineResyncOutputStreams(void)
{
    appendTestLog("streams resynced");
}

} // extern "C"
