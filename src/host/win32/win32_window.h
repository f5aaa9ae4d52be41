#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

#include "host/host_logic.h"
#include "host/win32/host_calls.h"

namespace velantis::host::win32 {

inline constexpr const wchar_t* kWindowClassName = L"HOST_MAIN_WINDOW";
inline constexpr int kIconResourceId = 101;

// A top-level window of class HOST_MAIN_WINDOW with DPI handling, one child-content slot and a
// title bar that follows the user's dark-mode setting. The object owns its window: destroying the
// object destroys the window, and the class is unregistered once no window object is left.
// Main thread only.
class Win32Window {
public:
    explicit Win32Window(HostCalls calls);
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

    // Creates the hidden window at `origin` and `size` (logical pixels) scaled for the monitor
    // nearest the origin. True when the window exists and OnWindowCreated succeeded.
    bool OpenWindow(const std::wstring& title, Point origin, Size size);
    void TearDownWindow();
    RECT ClientAreaRect() const;
    void AttachChildContent(HWND content);
    void SetQuitOnDestroy(bool quit) { quitOnDestroy = quit; }
    void ShowHostWindow();
    // The dark-title-bar rule for `window`, from HKCU's AppsUseLightTheme.
    void ApplySystemTheme(HWND window);

    HWND handle() const { return windowHandle; }
    HWND content() const { return childContent; }

    static LRESULT CALLBACK HostWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    static std::int32_t LiveWindowCount();
    static bool WindowClassRegistered();

protected:
    virtual bool OnWindowCreated() { return true; }
    virtual void OnWindowDestroyed() {}

    const HostCalls& calls() const { return calls_; }

private:
    HostCalls calls_;
    bool quitOnDestroy = false;
    HWND windowHandle = nullptr;
    HWND childContent = nullptr;
};

} // namespace velantis::host::win32
