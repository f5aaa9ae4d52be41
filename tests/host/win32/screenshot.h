#pragma once

#include <windows.h>

#include <string>

// Captures a window as it shows on the screen (the X display under Wine) and saves it as PNG.
class Screenshot final {
public:
    // False when the capture or the PNG encoding failed. `centre` receives the colour at the middle
    // of the window's client area.
    static bool save(HWND window, const std::wstring& pngPath, COLORREF& centre);
};
