/*
 * Connects the main window to the engine. On creation it builds the engine properties from the
 * project, starts the engine and its view controller at the client size, registers the plug-ins,
 * embeds the view and waits for a frame before showing the window. Messages go to the engine's
 * hook before the base window's handling. The view controller is destroyed when the window is
 * destroyed or the object dies.
 */
#include "host/win32/host_window.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "host/win32/plugin_registrant.h"

namespace velantis::host::win32 {
namespace {

std::wstring utf8ToWide(const std::string& text)
{
    if (text.empty())
        return {};
    // Conversion takes two passes: the first call measures the wide length, and the second fills a
    // string of exactly that length.
    const int length =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

} // namespace

HostWindow::HostWindow(const EngineProject& copied, const EngineApi& engine, HostCalls calls)
    : Win32Window(std::move(calls)), project(copied), engine_(engine)
{
}

HostWindow::~HostWindow()
{
    if (viewController)
        engine_.viewControllerDestroy(std::exchange(viewController, nullptr));
}

bool HostWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;
    const RECT frame = ClientAreaRect();

    // These strings and the arguments vector must stay alive until engineCreate returns, because
    // the properties hold only their raw pointers.
    const std::wstring assets = utf8ToWide(project.assetsPath);
    const std::wstring icuData = utf8ToWide(project.icuDataPath);
    const std::wstring library = utf8ToWide(project.applicationLibraryPath);
    std::vector<const char*> arguments;
    for (const std::string& argument : project.entryPointArguments)
        arguments.push_back(argument.c_str());
    VelantisEngineProperties properties{};
    properties.assetsPath = assets.c_str();
    properties.icuDataPath = icuData.c_str();
    properties.applicationLibraryPath = library.c_str();
    properties.entryPoint = project.entryPoint.c_str();
    properties.argumentCount = static_cast<int>(arguments.size());
    properties.arguments = arguments.empty() ? nullptr : arguments.data();
    properties.optionA = project.optionA;
    properties.optionB = project.optionB;

    VelantisViewControllerRef created = nullptr;
    // If the engine cannot be created, no controller is made and the failure is reported below.
    if (VelantisEngineRef started = engine_.engineCreate(&properties))
        created = engine_.viewControllerCreate(frame.right - frame.left, frame.bottom - frame.top, started);
    if (!created) {
        std::fputs("Failed to create view controller.\n", stderr);
        std::fflush(stderr);
    }
    if (viewController)
        engine_.viewControllerDestroy(viewController);
    viewController = created;

    const VelantisEngineRef engine =
        viewController ? engine_.viewControllerGetEngine(viewController) : nullptr;
    const VelantisViewRef view = viewController ? engine_.viewControllerGetView(viewController) : nullptr;
    // Returning false here makes OpenWindow return false, and RunHost then ends with a start
    // failure.
    if (!engine || !view)
        return false;
    RegisterAllPlugins(engine, engine_);
    AttachChildContent(engine_.viewGetHwnd(view));
    // `this` is the callback's context. The window stays hidden until the engine reports its next
    // frame.
    engine_.engineSetNextFrameCallback(engine, &HostWindow::onNextFrame, this);
    // A redraw is forced so that a frame arrives, the callback fires and the window is shown.
    engine_.viewControllerForceRedraw(viewController);
    return true;
}

void HostWindow::onNextFrame(void* self)
{
    auto* window = static_cast<HostWindow*>(self);
    if (window->shown_.trigger())
        window->ShowHostWindow();
}

void HostWindow::OnWindowDestroyed()
{
    if (viewController)
        engine_.viewControllerDestroy(std::exchange(viewController, nullptr));
}

LRESULT HostWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (viewController) {
        LRESULT result = 0;
        // When the engine's hook handles a message, its result is returned and the window's own
        // handling is skipped.
        if (engine_.handleTopLevelMessage(viewController, window, message, wparam, lparam, &result))
            return result;
    }
    if (message == WM_FONTCHANGE && viewController)
        engine_.engineReloadSystemFonts(engine_.viewControllerGetEngine(viewController));
    return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}

} // namespace velantis::host::win32
