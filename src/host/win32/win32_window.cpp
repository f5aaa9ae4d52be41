/*
 * Implements the top-level window. It registers its class on first open, creates the hidden window
 * scaled for the nearest monitor's DPI, routes messages from the static window procedure to the
 * object stored in the window's user data, and keeps the title bar in line with the user's theme.
 * A process-wide count of live objects decides when the class may be unregistered. TearDownWindow
 * is reentered from WM_DESTROY, and it is written to be run more than once.
 */
#include "host/win32/win32_window.h"

#include <optional>
#include <utility>

namespace velantis::host::win32 {
namespace {

constexpr DWORD kUseImmersiveDarkMode = 20; // DWMWA_USE_IMMERSIVE_DARK_MODE
constexpr const wchar_t* kPersonalizeKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

// This counts Win32Window objects, not open windows.
std::int32_t liveWindowCount = 0;

// Whether HOST_MAIN_WINDOW is registered; made on first use and kept for the process.
struct WindowClassRegistrar {
    bool registered = false;
};

WindowClassRegistrar& windowClassRegistrar()
{
    // The registrar is allocated once and never deleted, so the flag stays usable however late
    // TearDownWindow runs.
    static WindowClassRegistrar* const registrar = new WindowClassRegistrar;
    return *registrar;
}

void registerWindowClass()
{
    WindowClassRegistrar& registrar = windowClassRegistrar();
    if (registrar.registered)
        return;
    WNDCLASSW windowClass{};
    windowClass.style = CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = Win32Window::HostWindowProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kIconResourceId));
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.lpszClassName = kWindowClassName;
    RegisterClassW(&windowClass);
    registrar.registered = true;
}

void enableNonClientDpiScaling(HWND window)
{
    // User32 is already loaded in a windowed process, so FreeLibrary only drops the reference
    // taken here. The function is looked up by name and is skipped where the library lacks it.
    HMODULE user32 = LoadLibraryExW(L"User32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!user32)
        return;
    using EnableFn = BOOL(WINAPI*)(HWND);
    const auto enable = reinterpret_cast<EnableFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling")));
    if (enable)
        enable(window);
    FreeLibrary(user32);
}

std::optional<std::uint32_t> appsUseLightTheme()
{
    DWORD value = 0;
    DWORD size = sizeof(value);
    // A missing value, or one that is not a DWORD, yields nullopt.
    if (RegGetValueW(HKEY_CURRENT_USER, kPersonalizeKey, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                     &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

} // namespace

Win32Window::Win32Window(HostCalls calls) : calls_(std::move(calls))
{
    ++liveWindowCount;
}

Win32Window::~Win32Window()
{
    // The count is decremented before teardown so that the last object's teardown sees zero and
    // can unregister the class.
    --liveWindowCount;
    TearDownWindow();
}

std::int32_t Win32Window::LiveWindowCount()
{
    return liveWindowCount;
}

bool Win32Window::WindowClassRegistered()
{
    return windowClassRegistrar().registered;
}

bool Win32Window::OpenWindow(const std::wstring& title, Point origin, Size size)
{
    // Any earlier window of this object is destroyed first.
    TearDownWindow();
    registerWindowClass();

    const HMONITOR monitor = MonitorFromPoint(POINT{origin.x, origin.y}, MONITOR_DEFAULTTONEAREST);
    const Rect scaled = scaledWindowRect(origin, size, static_cast<int>(calls_.monitorDpi(monitor)));

    // `this` is passed as the create parameter, and HostWindowProc stores it at WM_NCCREATE.
    // Without WS_VISIBLE the window starts hidden.
    const HWND window = CreateWindowExW(
        0, kWindowClassName, title.c_str(), WS_OVERLAPPEDWINDOW, scaled.origin.x, scaled.origin.y,
        scaled.size.width, scaled.size.height, nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplySystemTheme(window);
    return OnWindowCreated();
}

void Win32Window::TearDownWindow()
{
    // Subclass cleanup runs before the window handle goes away.
    OnWindowDestroyed();
    if (windowHandle) {
        // DestroyWindow sends WM_DESTROY, which reenters TearDownWindow with the handle already
        // cleared.
        DestroyWindow(windowHandle);
        windowHandle = nullptr;
    }
    // While a window of the class still exists the unregistration fails; the flag then stays set,
    // so that it always tells the truth.
    if (liveWindowCount == 0 && UnregisterClassW(kWindowClassName, GetModuleHandleW(nullptr)))
        windowClassRegistrar().registered = false;
}

RECT Win32Window::ClientAreaRect() const
{
    RECT rect{};
    GetClientRect(windowHandle, &rect);
    return rect;
}

void Win32Window::AttachChildContent(HWND content)
{
    childContent = content;
    // The content is reparented first, then sized to fill the client area and given focus.
    SetParent(content, windowHandle);
    const RECT frame = ClientAreaRect();
    MoveWindow(content, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top, TRUE);
    SetFocus(content);
}

void Win32Window::ShowHostWindow()
{
    ShowWindow(windowHandle, SW_SHOWNORMAL);
}

void Win32Window::ApplySystemTheme(HWND window)
{
    const TitleBarTheme theme = titleBarThemeFor(appsUseLightTheme());
    if (theme == TitleBarTheme::SystemDefault)
        return;
    const BOOL dark = theme == TitleBarTheme::Dark ? TRUE : FALSE;
    calls_.setWindowAttribute(window, kUseImmersiveDarkMode, &dark, sizeof(dark));
}

LRESULT CALLBACK Win32Window::HostWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* that = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(that));
        enableNonClientDpiScaling(window);
        // The handle is set here so that handle() is valid for messages that arrive before
        // CreateWindowExW returns.
        that->windowHandle = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    // Messages sent before WM_NCCREATE, such as WM_GETMINMAXINFO, find no object in the user data
    // and go to DefWindowProcW.
    if (auto* that = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA)))
        return that->HandleWindowMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        // The handle is cleared first so that the nested TearDownWindow does not call
        // DestroyWindow on a window already being destroyed.
        windowHandle = nullptr;
        TearDownWindow();
        if (quitOnDestroy)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE: {
        const RECT frame = ClientAreaRect();
        if (childContent)
            MoveWindow(childContent, frame.left, frame.top, frame.right - frame.left,
                       frame.bottom - frame.top, TRUE);
        return 0;
    }
    case WM_ACTIVATE:
        if (childContent)
            SetFocus(childContent);
        return 0;
    case WM_GETMINMAXINFO: {
        // The minimum tracking size is recomputed at the window's current DPI on each query.
        const Size minimum = minimumTrackingSize(static_cast<int>(calls_.windowDpi(window)));
        auto* info = reinterpret_cast<MINMAXINFO*>(lparam);
        info->ptMinTrackSize = POINT{minimum.width, minimum.height};
        return 0;
    }
    case WM_DPICHANGED: {
        // Adopts the rectangle that Windows suggests for the new DPI.
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        // A colour change may come with a theme change, so the title-bar rule is applied again.
        ApplySystemTheme(windowHandle);
        return 0;
    default:
        return DefWindowProcW(windowHandle, message, wparam, lparam);
    }
}

} // namespace velantis::host::win32
