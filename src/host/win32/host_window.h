#pragma once

#include "host/host_logic.h"
#include "host/win32/engine_library.h"
#include "host/win32/win32_window.h"

namespace velantis::host::win32 {

// The main window: embeds the engine's view as its child content, offers every message to the
// engine's top-level hook first and shows itself once, when the engine reports its first frame.
// It owns the view controller (and through it the engine) from OnWindowCreated to
// OnWindowDestroyed. `engine` must outlive the window. Main thread only.
class HostWindow final : public Win32Window {
public:
    // `project` holds absolute paths; the window keeps its own copy.
    HostWindow(const EngineProject& project, const EngineApi& engine, HostCalls calls);
    ~HostWindow() override;

    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;

    VelantisViewControllerRef controller() const { return viewController; }

protected:
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    static void onNextFrame(void* self);

    EngineProject project;
    const EngineApi& engine_;
    VelantisViewControllerRef viewController = nullptr;
    ShowOnceLatch shown_;
};

} // namespace velantis::host::win32
