/*
 * Implements StandInEngine, a test engine the host drives. It reads behaviour switches from
 * VELANTIS_STANDIN_MODE, records what it was given and what it sees through StandInReport, and
 * draws frames in a view window created under HWND_MESSAGE. start creates that window with the
 * engine as its creation parameter. viewProc keeps that pointer in GWLP_USERDATA and routes the
 * frame, timer, paint, deferred-destroy and teardown messages back to the engine. The first frame
 * reports window and DPI facts and starts a 15 ms timer. In close-after-first-frame mode the fifth
 * frame posts WM_CLOSE to the root window. The counters are a single static struct shared by all
 * instances.
 */
#include "standin_engine.h"

#include <cstdio>
#include <string>

#include "standin_report.h"

extern "C" UINT velantisGetDpiForMonitor(HMONITOR monitor);

namespace {

constexpr UINT kFrameMessage = WM_APP + 1;
constexpr UINT kDestroyTopLevelMessage = WM_APP + 2;
constexpr UINT_PTR kFrameTimer = 1;
constexpr int kCloseAtFrame = 5;
constexpr const wchar_t* kViewClass = L"VelantisStandInView";

// Finds the module holding this code from the address of this function, without adding a
// reference. The view class is therefore registered under the engine's module rather than the host
// executable's.
HINSTANCE thisModule()
{
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&thisModule), &module);
    return module;
}

// Pads both sides with commas so that only whole entries match. In
// "hold-close,close-after-first-frame", "close" finds no ",close," and is off, while
// ",hold-close," is present.
bool modeHas(const std::wstring& modes, const std::wstring& mode)
{
    const std::wstring padded = L"," + modes + L",";
    return padded.find(L"," + mode + L",") != std::wstring::npos;
}

// Whether `text` appears anywhere in the screen buffer of the process's console.
bool consoleShows(const std::wstring& text)
{
    // Opens CONOUT$ rather than a standard handle, so the read reaches the attached console even
    // when standard output is redirected.
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (out == INVALID_HANDLE_VALUE)
        return false;
    CONSOLE_SCREEN_BUFFER_INFO info{};
    std::wstring screen;
    if (GetConsoleScreenBufferInfo(out, &info)) {
        // Sizes the buffer to width times height cells and reads from the top-left corner. read
        // then trims it to the cells actually returned.
        screen.resize(static_cast<std::size_t>(info.dwSize.X) * static_cast<std::size_t>(info.dwSize.Y));
        DWORD read = 0;
        ReadConsoleOutputCharacterW(out, screen.data(), static_cast<DWORD>(screen.size()), COORD{0, 0},
                                    &read);
        screen.resize(read);
    }
    CloseHandle(out);
    return screen.find(text) != std::wstring::npos;
}

} // namespace

VelantisStandInCounters& StandInEngine::counters()
{
    // A function-local static: one zero-initialised set of counters for this module, shared by
    // every engine instance.
    static VelantisStandInCounters counters{};
    return counters;
}

StandInEngine::StandInEngine(const VelantisEngineProperties& properties)
{
    wchar_t modes[256] = L"";
    // When the variable is unset, modes stays empty and every switch below stays off.
    GetEnvironmentVariableW(L"VELANTIS_STANDIN_MODE", modes, 256);
    failCreate_ = modeHas(modes, L"fail-create");
    neverDraw_ = modeHas(modes, L"never-draw");
    closeAfterFirstFrame_ = modeHas(modes, L"close-after-first-frame");
    holdClose_ = modeHas(modes, L"hold-close");
    // A null library path becomes empty. start then finds no file at that path and reports
    // module=absent.
    applicationLibrary_ = properties.applicationLibraryPath ? properties.applicationLibraryPath : L"";

    // The process tests read these lines back through HostRun::value under assets, icu, library,
    // entry and argc, and collect the arg lines in order.
    StandInReport::append("assets=" + StandInReport::utf8(properties.assetsPath));
    StandInReport::append("icu=" + StandInReport::utf8(properties.icuDataPath));
    StandInReport::append("library=" + StandInReport::utf8(properties.applicationLibraryPath));
    StandInReport::append("entry=" + std::string(properties.entryPoint ? properties.entryPoint : ""));
    StandInReport::append("argc=" + std::to_string(properties.argumentCount));
    for (int i = 0; i < properties.argumentCount; ++i)
        StandInReport::append("arg=" + std::string(properties.arguments[i]));
}

StandInEngine::~StandInEngine()
{
    // Only a view that still exists is torn down. WM_NCDESTROY clears view_ when the window goes
    // away by other means, so the counter drops only once.
    if (view_) {
        KillTimer(view_, kFrameTimer);
        DestroyWindow(view_);
        --counters().controllersAlive;
        StandInReport::append("controller-destroyed");
    }
    if (application_)
        FreeLibrary(application_);
}

bool StandInEngine::start(int width, int height)
{
    if (failCreate_) {
        StandInReport::append("start=failed");
        return false;
    }
    // A real engine loads the application module from the path it was given, as given.
    const DWORD attributes = GetFileAttributesW(applicationLibrary_.c_str());
    // A missing file is reported and never passed to LoadLibraryW, which keeps module=absent apart
    // from module=failed.
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        StandInReport::append("module=absent");
    } else {
        application_ = LoadLibraryW(applicationLibrary_.c_str());
        StandInReport::append(application_ ? "module=loaded" : "module=failed");
    }
    reportConsole();

    WNDCLASSW viewClass{};
    // Registers the class once per module. A later engine finds it through GetClassInfoW and
    // reuses it.
    if (!GetClassInfoW(thisModule(), kViewClass, &viewClass)) {
        viewClass.lpfnWndProc = &StandInEngine::viewProc;
        viewClass.hInstance = thisModule();
        viewClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        viewClass.lpszClassName = kViewClass;
        RegisterClassW(&viewClass);
    }
    // this is passed as the creation parameter, which viewProc stores at WM_NCCREATE so that the
    // view's messages reach this engine.
    view_ = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                            nullptr, thisModule(), this);
    if (!view_)
        return false;
    ++counters().controllersAlive;
    StandInReport::append("start=ok size=" + std::to_string(width) + "x" + std::to_string(height));
    return true;
}

void StandInEngine::reportConsole()
{
    // GetConsoleWindow returns null when the process has no console attached, as with
    // DETACHED_PROCESS.
    if (!GetConsoleWindow()) {
        StandInReport::append("console=none");
        return;
    }
    StandInReport::append("console=attached");
    // Straight to the console the process is attached to, whatever standard output is.
    HANDLE out = CreateFileW(L"CONOUT$", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             OPEN_EXISTING, 0, nullptr);
    if (out != INVALID_HANDLE_VALUE) {
        // Includes the process id so that each run's marker is distinct on a console shared with
        // other processes.
        const std::string marker =
            "velantis-standin-conout-" + std::to_string(GetCurrentProcessId()) + "\r\n";
        DWORD written = 0;
        WriteFile(out, marker.data(), static_cast<DWORD>(marker.size()), &written, nullptr);
        CloseHandle(out);
    }
    // Writes through the C streams and flushes each one, then reads the console buffer back. A
    // marker shows there only if that stream currently reaches the console.
    std::fputs("velantis-standin-stdout\n", stdout);
    std::fflush(stdout);
    std::fputs("velantis-standin-stderr\n", stderr);
    std::fflush(stderr);
    StandInReport::append(std::string("console-stdout=") +
                          (consoleShows(L"velantis-standin-stdout") ? "shown" : "missing"));
    StandInReport::append(std::string("console-stderr=") +
                          (consoleShows(L"velantis-standin-stderr") ? "shown" : "missing"));
}

VelantisRegistrar* StandInEngine::registrar(const char* name)
{
    // Each registrar sits behind a unique_ptr, so the returned address stays valid as the vector
    // grows. All of them are freed with the engine.
    registrars_.push_back(std::make_unique<VelantisRegistrar>(VelantisRegistrar{name}));
    return registrars_.back().get();
}

bool StandInEngine::handleTopLevel(HWND window, UINT message, LRESULT* result)
{
    // Counts every message offered, including those the engine does not handle.
    ++counters().hookOffers;
    if (message == VELANTIS_STANDIN_PROBE_MESSAGE) {
        *result = VELANTIS_STANDIN_PROBE_ANSWER;
        return true;
    }
    // Holds back only the first WM_CLOSE. The hook answers it with 0 and posts a message so that
    // viewProc destroys the top-level window later, outside this hook.
    if (message == WM_CLOSE && holdClose_ && !closeHeld_) {
        closeHeld_ = true;
        ++counters().closesHeld;
        StandInReport::append("close-held");
        PostMessageW(view_, kDestroyTopLevelMessage, 0, reinterpret_cast<LPARAM>(window));
        *result = 0;
        return true;
    }
    return false;
}

void StandInEngine::setNextFrameCallback(VelantisFrameCallback callback, void* userData)
{
    callback_ = callback;
    callbackData_ = userData;
}

void StandInEngine::forceRedraw()
{
    // Posted rather than drawn at once, so the frame runs later from the view's message handling,
    // not inside the caller.
    PostMessageW(view_, kFrameMessage, 0, 0);
}

void StandInEngine::reloadFonts()
{
    ++counters().fontReloads;
    StandInReport::append("fonts-reloaded");
}

void StandInEngine::drawFrame()
{
    // In never-draw mode no frame counts and no timer starts, so close-after-first-frame never
    // reaches its frame.
    if (neverDraw_)
        return;
    ++frames_;
    ++counters().framesDrawn;
    InvalidateRect(view_, nullptr, FALSE);
    // Window facts are reported only on the first frame. The 15 ms timer started there keeps
    // drawing frames without further forceRedraw calls.
    if (frames_ == 1) {
        reportWindow();
        SetTimer(view_, kFrameTimer, 15, nullptr);
    }
    if (callback_) {
        // The callback is cleared before it is called, so it runs at most once per
        // setNextFrameCallback and may register a new one from inside.
        const VelantisFrameCallback callback = callback_;
        callback_ = nullptr;
        callback(callbackData_);
        StandInReport::append("frame-callback");
    }
    // WM_CLOSE is posted when frames_ reaches kCloseAtFrame, 5. Frames from forceRedraw and from
    // the timer both count toward it, so the first-frame report and several timer frames come
    // first.
    if (closeAfterFirstFrame_ && frames_ == kCloseAtFrame)
        PostMessageW(GetAncestor(view_, GA_ROOT), WM_CLOSE, 0, 0);
}

void StandInEngine::reportWindow()
{
    const HWND root = GetAncestor(view_, GA_ROOT);
    RECT frame{};
    GetWindowRect(root, &frame);
    MINMAXINFO limits{};
    // Sent with a zeroed struct, so min-track shows only what the root's window procedure writes
    // into it.
    SendMessageW(root, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    StandInReport::append("dpi-monitor=" + std::to_string(velantisGetDpiForMonitor(
                                               MonitorFromWindow(root, MONITOR_DEFAULTTONEAREST))));
    StandInReport::append("dpi-window=" + std::to_string(GetDpiForWindow(root)));
    StandInReport::append("dpi-system=" + std::to_string(GetDpiForSystem()));
    StandInReport::append("window=" + std::to_string(frame.left) + "," + std::to_string(frame.top) + "," +
                          std::to_string(frame.right - frame.left) + "," +
                          std::to_string(frame.bottom - frame.top));
    StandInReport::append("min-track=" + std::to_string(limits.ptMinTrackSize.x) + "," +
                          std::to_string(limits.ptMinTrackSize.y));
    StandInReport::append(std::string("visible-at-first-frame=") + (IsWindowVisible(root) ? "1" : "0"));
}

void StandInEngine::paint()
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(view_, &ps);
    RECT client{};
    GetClientRect(view_, &client);
    HBRUSH fill = CreateSolidBrush(VELANTIS_STANDIN_FRAME_COLOUR);
    FillRect(dc, &client, fill);
    DeleteObject(fill);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0x1A, 0x1A, 0x1A));
    const std::wstring text = L"Velantis stand-in engine, frame " + std::to_wstring(frames_);
    // The text sits in a band 16 pixels from the left and spanning y 16 to 48, over the frame
    // colour filled above.
    RECT line{16, 16, client.right, 48};
    DrawTextW(dc, text.c_str(), -1, &line, DT_LEFT | DT_SINGLELINE);
    EndPaint(view_, &ps);
}

LRESULT CALLBACK StandInEngine::viewProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // WM_NCCREATE carries the engine pointer. Any message that arrives before it, or after
    // WM_NCDESTROY clears it, finds no engine and goes to DefWindowProcW.
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* engine = reinterpret_cast<StandInEngine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!engine)
        return DefWindowProcW(window, message, wparam, lparam);
    switch (message) {
    case kFrameMessage:
    case WM_TIMER:
        engine->drawFrame();
        return 0;
    case kDestroyTopLevelMessage:
        // lparam holds the top-level window that handleTopLevel passed along when it held back the
        // close.
        DestroyWindow(reinterpret_cast<HWND>(lparam));
        return 0;
    case WM_PAINT:
        engine->paint();
        return 0;
    case WM_NCDESTROY:
        // Clears both links so the destructor does not destroy the window a second time and later
        // messages find no engine.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        engine->view_ = nullptr;
        break;
    default:
        break;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}
