// Looks at the client's main window from outside, as a user would, for the Wine checks of the
// full bundle: whether it is shown and with what title and frame, what it draws, and typing into
// it and closing it. One command per run; exit code 0 when it could do what was asked.
//   quillmar_window_probe wait-shown SECONDS     "window title=... rect=l,t,r,b client=WxH"
//   quillmar_window_probe capture FILE.bmp       the window as drawn on screen, "capture colours=N"
//   quillmar_window_probe keys TEXT              letters, digits, "-", {TAB} {SPACE} {ENTER}
//   quillmar_window_probe close                  asks the window to close, as its close box does
#include <cstdio>
#include <set>
#include <string>
#include <vector>
#include <windows.h>

namespace {

constexpr const wchar_t *kClassName = L"HOST_MAIN_WINDOW";

HWND visibleMainWindow()
{
    const HWND window = ::FindWindowW(kClassName, nullptr);
    return window != nullptr && ::IsWindowVisible(window) ? window : nullptr;
}

std::string utf8(const std::wstring &text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string result(static_cast<std::size_t>(size - 1), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, result.data(), size, nullptr, nullptr);
    return result;
}

int waitShown(int seconds)
{
    HWND window = nullptr;
    for (int tenth = 0; tenth < seconds * 10 && window == nullptr; ++tenth) {
        window = visibleMainWindow();
        if (window == nullptr)
            ::Sleep(100);
    }
    if (window == nullptr) {
        std::printf("no visible main window after %d s\n", seconds);
        return 1;
    }
    wchar_t title[256] = {};
    ::GetWindowTextW(window, title, 256);
    RECT frame{};
    RECT client{};
    ::GetWindowRect(window, &frame);
    ::GetClientRect(window, &client);
    std::printf("window title=%s rect=%ld,%ld,%ld,%ld client=%ldx%ld\n", utf8(title).c_str(), frame.left, frame.top,
                frame.right, frame.bottom, client.right - client.left, client.bottom - client.top);
    return 0;
}

// The client area as the screen shows it (what the view drew, not what a window says of itself),
// written as a 24-bit BMP; the number of distinct colours tells a drawn screen from a blank one.
int capture(const char *path)
{
    const HWND window = visibleMainWindow();
    if (window == nullptr) {
        std::printf("no visible main window\n");
        return 1;
    }
    RECT client{};
    ::GetClientRect(window, &client);
    POINT origin{0, 0};
    ::ClientToScreen(window, &origin);
    const int width = client.right;
    const int height = client.bottom;
    if (width <= 0 || height <= 0) {
        std::printf("empty client area\n");
        return 1;
    }
    const HDC screen = ::GetDC(nullptr);
    const HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as a BMP file stores it
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    const HBITMAP bitmap = ::CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ previous = ::SelectObject(memory, bitmap);
    const bool copied = ::BitBlt(memory, 0, 0, width, height, screen, origin.x, origin.y, SRCCOPY) != 0;
    ::GdiFlush();
    const int stride = ((width * 3) + 3) & ~3;
    const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    std::set<unsigned> colours;
    const auto *pixels = static_cast<const unsigned char *>(bits);
    for (int y = 0; copied && y < height && colours.size() < 100000; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char *p = pixels + static_cast<std::size_t>(y) * stride + static_cast<std::size_t>(x) * 3;
            colours.insert(unsigned(p[0]) | unsigned(p[1]) << 8 | unsigned(p[2]) << 16);
        }
    }
    bool written = false;
    if (copied) {
        if (std::FILE *file = std::fopen(path, "wb")) {
            BITMAPFILEHEADER header{};
            header.bfType = 0x4D42;
            header.bfOffBits = sizeof header + sizeof info.bmiHeader;
            header.bfSize = static_cast<DWORD>(header.bfOffBits + size);
            written = std::fwrite(&header, sizeof header, 1, file) == 1 &&
                      std::fwrite(&info.bmiHeader, sizeof info.bmiHeader, 1, file) == 1 &&
                      std::fwrite(bits, 1, size, file) == size;
            written = std::fclose(file) == 0 && written;
        }
    }
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    if (!written) {
        std::printf("cannot capture the window into %s\n", path);
        return 1;
    }
    std::printf("capture colours=%zu size=%dx%d\n", colours.size(), width, height);
    return 0;
}

void press(WORD key)
{
    INPUT inputs[2] = {};
    inputs[0].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = key;
    inputs[0].ki.wScan = static_cast<WORD>(::MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    inputs[1] = inputs[0];
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ::SendInput(2, inputs, sizeof(INPUT));
    // Each key is its own event for the view, as typed by hand.
    ::Sleep(60);
}

int keys(const std::string &text)
{
    const HWND window = visibleMainWindow();
    if (window == nullptr) {
        std::printf("no visible main window\n");
        return 1;
    }
    ::SetForegroundWindow(window);
    ::Sleep(200);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '{') {
            const std::size_t end = text.find('}', i);
            if (end == std::string::npos) {
                std::printf("unclosed key name in %s\n", text.c_str());
                return 1;
            }
            const std::string name = text.substr(i + 1, end - i - 1);
            if (name == "TAB")
                press(VK_TAB);
            else if (name == "SPACE")
                press(VK_SPACE);
            else if (name == "ENTER")
                press(VK_RETURN);
            else {
                std::printf("unknown key {%s}\n", name.c_str());
                return 1;
            }
            i = end;
        } else if (c >= 'a' && c <= 'z') {
            press(static_cast<WORD>(c - 'a' + 'A'));
        } else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
            press(static_cast<WORD>(c));
        } else if (c == '-') {
            press(VK_OEM_MINUS);
        } else {
            std::printf("cannot type '%c'\n", c);
            return 1;
        }
    }
    return 0;
}

int close()
{
    const HWND window = visibleMainWindow();
    if (window == nullptr) {
        std::printf("no visible main window\n");
        return 1;
    }
    ::PostMessageW(window, WM_CLOSE, 0, 0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (command == "wait-shown" && argc == 3)
        return waitShown(std::atoi(argv[2]));
    if (command == "capture" && argc == 3)
        return capture(argv[2]);
    if (command == "keys" && argc == 3)
        return keys(argv[2]);
    if (command == "close" && argc == 2)
        return close();
    std::printf("usage: quillmar_window_probe wait-shown SECONDS | capture FILE.bmp | keys TEXT | close\n");
    return 2;
}
