/*
 * Implements a top-level Win32 window whose object pointer travels through CreateWindowExW's
 * creation parameter into the window's user data. There the shared window procedure finds it and
 * hands each message to the virtual MessageHandler. A function-local registration object registers
 * the window class on first Create and unregisters it once no Win32Window object remains. Create
 * converts the logical origin and size to pixels by the DPI of the monitor nearest the origin,
 * applies the title-bar theme, then runs OnCreate. Destruction, by Destroy or by WM_DESTROY, runs
 * OnDestroy and can post the quit message.
 */
#include "win32_window.h"

#include "quillmar_engine/embedder.h"
#include "resource.h"

#include <dwmapi.h>

namespace {

constexpr const wchar_t kWindowClassName[] = L"HOST_MAIN_WINDOW";

// DWMWA_USE_IMMERSIVE_DARK_MODE; older SDK headers do not name it.
constexpr DWORD kDarkModeAttribute = 20;

// Key under HKEY_CURRENT_USER that holds the AppsUseLightTheme value ApplySystemTheme reads.
constexpr const wchar_t kPersonalizeKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// Live Win32Window objects; the last one to go unregisters the window class.
int activeWindowCount = 0;

int Scale(unsigned int value, double factor)
{
    // Truncates toward zero: 10 at scale 1.25 gives 12, and 1280 at scale 1.5 gives 1920.
    return static_cast<int>(value * factor);
}

// Calls EnableNonClientDpiScaling where this version of Windows has it, so that the title bar and
// borders follow the monitor's DPI.
void EnableFullDpiSupportIfAvailable(HWND window)
{
    HMODULE user32 = ::LoadLibraryW(L"User32.dll");
    if (user32 == nullptr)
        return;
    using EnableNonClientDpiScalingFunction = BOOL(WINAPI *)(HWND);
    // Through void(*)(): the one function type GCC lets a FARPROC become without a warning.
    auto enable = reinterpret_cast<EnableNonClientDpiScalingFunction>(
        reinterpret_cast<void (*)()>(::GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable != nullptr)
        enable(window);
    ::FreeLibrary(user32);
}

// The host's window class, registered on first use.
class WindowClassRegistration {
public:
    static WindowClassRegistration &Instance()
    {
        static WindowClassRegistration instance;
        return instance;
    }

    const wchar_t *WindowClass()
    {
        // Registers at most once until Unregister clears the flag; a later Create then registers
        // the class again.
        if (!m_registered) {
            WNDCLASSW windowClass{};
            windowClass.style = CS_HREDRAW | CS_VREDRAW;
            windowClass.lpfnWndProc = m_procedure;
            windowClass.cbClsExtra = 0;
            windowClass.cbWndExtra = 0;
            windowClass.hInstance = ::GetModuleHandleW(nullptr);
            windowClass.hIcon = ::LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(IDI_APP_ICON));
            windowClass.hCursor = ::LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
            windowClass.hbrBackground = nullptr;
            windowClass.lpszMenuName = nullptr;
            windowClass.lpszClassName = kWindowClassName;
            ::RegisterClassW(&windowClass);
            m_registered = true;
        }
        return kWindowClassName;
    }

    void Unregister()
    {
        ::UnregisterClassW(kWindowClassName, ::GetModuleHandleW(nullptr));
        m_registered = false;
    }

    void SetProcedure(WNDPROC procedure) { m_procedure = procedure; }

private:
    bool m_registered = false;
    WNDPROC m_procedure = nullptr;
};

} // namespace

Win32Window::Win32Window()
{
    // The count follows objects, not native windows, so the class stays registered while any
    // object exists.
    ++activeWindowCount;
}

Win32Window::~Win32Window()
{
    // Decremented before Destroy, so the last object's destruction sees zero and unregisters the
    // class.
    --activeWindowCount;
    Destroy();
}

bool Win32Window::Create(const std::wstring &title, const Point &origin, const Size &size)
{
    Destroy();
    WindowClassRegistration &registration = WindowClassRegistration::Instance();
    registration.SetProcedure(&Win32Window::WindowProcedure);
    const wchar_t *windowClass = registration.WindowClass();

    const POINT target{static_cast<LONG>(origin.x), static_cast<LONG>(origin.y)};
    HMONITOR monitor = ::MonitorFromPoint(target, MONITOR_DEFAULTTONEAREST);
    // 96 DPI is scale 1.0; a monitor at 144 DPI gives 1.5.
    const double scale = QmGetDpiForMonitor(monitor) / 96.0;

    // The this pointer is the creation parameter; WindowProcedure stores it at WM_NCCREATE, so
    // m_mainWindow is set before CreateWindowExW returns.
    HWND window = ::CreateWindowExW(0, windowClass, title.c_str(), WS_OVERLAPPEDWINDOW, Scale(origin.x, scale),
                                    Scale(origin.y, scale), Scale(size.width, scale), Scale(size.height, scale),
                                    nullptr, nullptr, ::GetModuleHandleW(nullptr), this);
    if (window == nullptr)
        return false;
    ApplySystemTheme(window);
    return OnCreate();
}

bool Win32Window::Show()
{
    // ShowWindow returns nonzero when the window was visible before the call.
    return ::ShowWindow(m_mainWindow, SW_SHOWNORMAL) != 0;
}

void Win32Window::Destroy()
{
    // OnDestroy runs on every call, also when there is no native window, so overrides must accept
    // repeated calls.
    OnDestroy();
    if (m_mainWindow != nullptr) {
        ::DestroyWindow(m_mainWindow);
        m_mainWindow = nullptr;
    }
    if (activeWindowCount == 0)
        WindowClassRegistration::Instance().Unregister();
}

void Win32Window::SetContentWindow(HWND content)
{
    m_contentWindow = content;
    ::SetParent(content, m_mainWindow);
    const RECT frame = ClientArea();
    ::MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    ::SetFocus(content);
}

void Win32Window::SetQuitOnClose(bool quitOnClose)
{
    m_quitOnClose = quitOnClose;
}

RECT Win32Window::ClientArea()
{
    RECT frame{};
    ::GetClientRect(m_mainWindow, &frame);
    return frame;
}

LRESULT Win32Window::MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    switch (message) {
    case WM_DESTROY:
        // Cleared before Destroy so that DestroyWindow is not called on the window already being
        // destroyed.
        m_mainWindow = nullptr;
        Destroy();
        if (m_quitOnClose)
            ::PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (m_contentWindow != nullptr) {
            const RECT frame = ClientArea();
            ::MoveWindow(m_contentWindow, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
                         TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_contentWindow != nullptr)
            ::SetFocus(m_contentWindow);
        return 0;
    case WM_DPICHANGED: {
        // lparam points to the rectangle Windows suggests for the new DPI; adopting it refits the
        // content through WM_SIZE when the size changes.
        const auto *suggested = reinterpret_cast<const RECT *>(lparam);
        ::SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                       suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        // Re-reads the light or dark setting when the system's colours change.
        ApplySystemTheme(window);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
}

bool Win32Window::OnCreate()
{
    return true;
}

void Win32Window::OnDestroy() {}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept
{
    // WM_NCCREATE arrives before CreateWindowExW returns; storing the object here lets every later
    // message reach MessageHandler.
    if (message == WM_NCCREATE) {
        const auto *creation = reinterpret_cast<const CREATESTRUCTW *>(lparam);
        auto *self = static_cast<Win32Window *>(creation->lpCreateParams);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        EnableFullDpiSupportIfAvailable(window);
        self->m_mainWindow = window;
        return ::DefWindowProcW(window, message, wparam, lparam);
    }
    auto *self = reinterpret_cast<Win32Window *>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self != nullptr)
        return self->MessageHandler(window, message, wparam, lparam);
    // Messages that come before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object and get the
    // default handling.
    return ::DefWindowProcW(window, message, wparam, lparam);
}

void ApplySystemTheme(HWND window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof lightTheme;
    const LSTATUS status = ::RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD,
                                          nullptr, &lightTheme, &size);
    if (status != ERROR_SUCCESS)
        return;
    // A stored 0 means dark; any other value gives a light title bar.
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    ::DwmSetWindowAttribute(window, kDarkModeAttribute, &dark, sizeof dark);
}
