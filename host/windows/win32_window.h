#pragma once

#include <string>
#include <windows.h>

// A reusable top-level window: DPI-scaled creation, a title bar that follows the user's light or
// dark setting, one content window that fills the client area, and destruction that can end the
// message loop.
class Win32Window {
public:
    struct Point {
        unsigned int x;
        unsigned int y;
    };
    struct Size {
        unsigned int width;
        unsigned int height;
    };

    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window &) = delete;
    Win32Window &operator=(const Win32Window &) = delete;

    // Creates the window hidden, at origin and size given in logical units, then runs OnCreate.
    bool Create(const std::wstring &title, const Point &origin, const Size &size);
    // Shows the window; returns whether it was visible before.
    bool Show();
    void Destroy();
    void SetContentWindow(HWND content);
    void SetQuitOnClose(bool quitOnClose);
    RECT ClientArea();

protected:
    virtual LRESULT MessageHandler(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;
    virtual bool OnCreate();
    virtual void OnDestroy();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) noexcept;

    bool m_quitOnClose = false;
    HWND m_mainWindow = nullptr;
    HWND m_contentWindow = nullptr;
};

// Sets the window's title bar dark or light after the user's "AppsUseLightTheme" setting; leaves
// it alone when the setting cannot be read.
void ApplySystemTheme(HWND window);
