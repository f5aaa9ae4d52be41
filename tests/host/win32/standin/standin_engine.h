#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "host/win32/engine_api.h"
#include "standin_counters.h"

struct VelantisRegistrar {
    std::string name;
};

// A stand-in for the UI engine: a child window that draws numbered frames on its own timer and calls
// the next-frame callback after each, plus the behaviours tests ask for through
// VELANTIS_STANDIN_MODE (comma-separated): fail-create (no view controller), never-draw,
// close-after-first-frame (WM_CLOSE to the top-level window a few frames later) and hold-close (the
// hook holds back the first WM_CLOSE, then destroys the window, as the window-management plug-in
// does after the user confirms). Main thread only.
class StandInEngine final {
public:
    explicit StandInEngine(const VelantisEngineProperties& properties);
    ~StandInEngine();

    // Starts the "application module" and makes the view; false when the mode says it fails.
    bool start(int width, int height);
    HWND view() const { return view_; }
    VelantisRegistrar* registrar(const char* name);
    bool handleTopLevel(HWND window, UINT message, LRESULT* result);
    void setNextFrameCallback(VelantisFrameCallback callback, void* userData);
    void forceRedraw();
    void reloadFonts();

    static VelantisStandInCounters& counters();

private:
    static LRESULT CALLBACK viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void drawFrame();
    void paint();
    void reportConsole();
    void reportWindow();

    bool failCreate_ = false;
    bool neverDraw_ = false;
    bool closeAfterFirstFrame_ = false;
    bool holdClose_ = false;
    bool closeHeld_ = false;
    std::wstring applicationLibrary_;
    HMODULE application_ = nullptr;
    HWND view_ = nullptr;
    int frames_ = 0;
    VelantisFrameCallback callback_ = nullptr;
    void* callbackData_ = nullptr;
    std::vector<std::unique_ptr<VelantisRegistrar>> registrars_;
};
