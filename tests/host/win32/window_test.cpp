#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/host_logic.h"
#include "host/win32/engine_library.h"
#include "host/win32/host_window.h"
#include "host/win32/plugin_registrant.h"
#include "host_process.h"
#include "screenshot.h"
#include "standin/standin_counters.h"

namespace velantis::host::win32 {
namespace {

// The per-user key whose AppsUseLightTheme value decides the title bar colour in these tests.
constexpr const wchar_t* kPersonalize = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";

const EngineLibrary& standInEngine()
{
    // Loaded once per process and kept until exit; every test's HostWindow is built on this
    // library's api.
    static const EngineLibrary library(HostProcess::binDirectory() + L"\\" + EngineLibrary::kFileName);
    return library;
}

VelantisStandInCounters& counters()
{
    static VelantisStandInCounters* const counters = [] {
        // Called first so that the DLL is loaded before GetModuleHandleW looks it up by file name.
        standInEngine();
        const auto get = reinterpret_cast<VelantisStandInCountersFn>(reinterpret_cast<void*>(
            GetProcAddress(GetModuleHandleW(EngineLibrary::kFileName), "velantisStandInCounters")));
        return get();
    }();
    return *counters;
}

// Runs the thread's messages until `done` holds; gives up after a generous number of rounds so that
// a fault fails the test instead of hanging it.
bool pumpUntil(const std::function<bool()>& done, int rounds = 3000)
{
    for (int i = 0; i < rounds; ++i) {
        MSG message;
        // Every pending message is dispatched before the condition is tested, so a state change
        // made by a dispatched message is seen in the same round.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        if (done())
            return true;
        // Waits up to 10 ms for new input; with the default 3000 rounds and no messages arriving,
        // that bounds the wait at about 30 seconds.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    // One last check after the rounds run out, so a condition met during the final wait still
    // counts.
    return done();
}

void pumpRounds(int rounds)
{
    // The condition never holds, so all rounds run; this lets timers and posted messages arrive
    // for a fixed time.
    pumpUntil([] { return false; }, rounds);
}

RECT windowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// A child's rectangle in its parent's client coordinates.
RECT childRect(HWND child)
{
    RECT rect = windowRect(child);
    // Converts the two corner points from screen coordinates to the parent's client coordinates.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool classRegisteredWithSystem()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    // Asks the system rather than the host's own bookkeeping, so a test can check that both agree.
    return GetClassInfoExW(GetModuleHandleW(nullptr), kWindowClassName, &info) != FALSE;
}

struct AttributeCall {
    HWND window;
    DWORD attribute;
    // Set to -1 when the setter was given a size other than that of a BOOL.
    BOOL value;
};

class ScopedEnvironment final {
public:
    ScopedEnvironment(const wchar_t* name, const std::wstring& value) : name_(name)
    {
        // An empty value removes the variable instead of setting it empty; the destructor always
        // removes it, so a value set before the guard is not restored.
        SetEnvironmentVariableW(name, value.empty() ? nullptr : value.c_str());
    }
    ~ScopedEnvironment() { SetEnvironmentVariableW(name_, nullptr); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const wchar_t* name_;
};

// Sets or removes HKCU's AppsUseLightTheme and puts the previous state back at the end.
class ScopedLightTheme final {
public:
    explicit ScopedLightTheme(std::optional<DWORD> value)
    {
        DWORD previous = 0;
        DWORD size = sizeof(previous);
        // previous_ stays empty when the value is absent or not a DWORD, so the destructor then
        // deletes it.
        if (RegGetValueW(HKEY_CURRENT_USER, kPersonalize, L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr,
                         &previous, &size) == ERROR_SUCCESS)
            previous_ = previous;
        set(value);
    }
    ~ScopedLightTheme() { set(previous_); }
    ScopedLightTheme(const ScopedLightTheme&) = delete;
    ScopedLightTheme& operator=(const ScopedLightTheme&) = delete;

    static void set(std::optional<DWORD> value)
    {
        HKEY key = nullptr;
        // The key is created when it does not exist; the results of these registry calls are not
        // checked.
        RegCreateKeyExW(HKEY_CURRENT_USER, kPersonalize, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr);
        if (value)
            RegSetValueExW(key, L"AppsUseLightTheme", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&*value),
                           sizeof(DWORD));
        else
            RegDeleteValueW(key, L"AppsUseLightTheme");
        RegCloseKey(key);
    }

private:
    std::optional<DWORD> previous_;
};

class HostWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(standInEngine().isLoaded());
        // The counters persist in the DLL across tests in the process, so zeroing them here gives
        // each test its own counts.
        counters() = VelantisStandInCounters{};
    }

    // The real calls with the DPI answers fixed and the DWM setter recorded.
    HostCalls callsAt(UINT dpi)
    {
        HostCalls calls = HostCalls::system(standInEngine().api());
        // Fixed DPI answers make the expected window geometry independent of the machine's real
        // monitors.
        calls.monitorDpi = [dpi](HMONITOR) { return dpi; };
        calls.windowDpi = [dpi](HWND) { return dpi; };
        calls.setWindowAttribute = [this](HWND window, DWORD attribute, const void* value, DWORD size) {
            attributeCalls.push_back(
                {window, attribute, size == sizeof(BOOL) ? *static_cast<const BOOL*>(value) : -1});
            // S_OK is returned without calling DWM, so the real title bar is never changed; only
            // the call is recorded.
            return S_OK;
        };
        return calls;
    }

    std::unique_ptr<HostWindow> open(UINT dpi = 96, const std::wstring& mode = L"")
    {
        ScopedEnvironment environment(L"VELANTIS_STANDIN_MODE", mode);
        auto window =
            std::make_unique<HostWindow>(makeEngineProject('\\'), standInEngine().api(), callsAt(dpi));
        // opened records whether OpenWindow succeeded; the window object is returned either way so
        // that failed opens can be inspected.
        opened = window->OpenWindow(L"Velantis", kWindowOrigin, kWindowSize);
        return window;
    }

    bool opened = false;
    std::vector<AttributeCall> attributeCalls;
};

// window is the expected outer rectangle and minimum the expected minimum tracking size, both at
// dpi.
struct DpiCase {
    UINT dpi;
    RECT window; // left, top, right, bottom
    SIZE minimum;
};

void PrintTo(const DpiCase& c, std::ostream* os)
{
    *os << c.dpi << " DPI";
}

class HostWindowDpiTest : public HostWindowTest, public ::testing::WithParamInterface<DpiCase> {};

TEST_P(HostWindowDpiTest, OpensScaledForTheMonitorAndKeepsTheScaledMinimum)
{
    const DpiCase& c = GetParam();
    auto window = open(c.dpi);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(sameRect(windowRect(window->handle()), c.window));

    MINMAXINFO limits{};
    // The message is sent directly to read the minimum the host's window procedure fills in.
    SendMessageW(window->handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    EXPECT_EQ(limits.ptMinTrackSize.x, c.minimum.cx);
    EXPECT_EQ(limits.ptMinTrackSize.y, c.minimum.cy);

    // The child content covers the client area from the start.
    RECT client{};
    GetClientRect(window->handle(), &client);
    EXPECT_TRUE(sameRect(childRect(window->content()), client));
}

// At 96 DPI the window is 1280 by 720 at (10, 10); at 120 the scale is 1.25, giving 1600 by 900 at
// 12 (12.5 truncated); at 144 the scale is 1.5, giving 1920 by 1080 at 15, with the 900 by 700
// minimum scaled to 1125 by 875 and 1350 by 1050.
INSTANTIATE_TEST_SUITE_P(Monitors, HostWindowDpiTest,
                         ::testing::Values(DpiCase{96, {10, 10, 1290, 730}, {900, 700}},
                                           DpiCase{120, {12, 12, 1612, 912}, {1125, 875}},
                                           DpiCase{144, {15, 15, 1935, 1095}, {1350, 1050}}),
                         [](const ::testing::TestParamInfo<DpiCase>& row) {
                             // Names the instances dpi96, dpi120 and dpi144.
                             return "dpi" + std::to_string(row.param.dpi);
                         });

TEST_F(HostWindowTest, DpiChangeTakesTheSuggestedRectangleAndTheChildFollows)
{
    auto window = open(96);
    ASSERT_TRUE(opened);
    RECT suggested{100, 50, 100 + 1600, 50 + 900};
    // WM_DPICHANGED carries the new DPI in both halves of wParam and a pointer to the suggested
    // 1600 by 900 rectangle at (100, 50) in lParam.
    SendMessageW(window->handle(), WM_DPICHANGED, MAKEWPARAM(120, 120), reinterpret_cast<LPARAM>(&suggested));
    EXPECT_TRUE(sameRect(windowRect(window->handle()), suggested));

    RECT client{};
    GetClientRect(window->handle(), &client);
    EXPECT_TRUE(sameRect(childRect(window->content()), client));
}

TEST_F(HostWindowTest, SizeMovesTheChildOverTheClientAreaAndActivationFocusesIt)
{
    auto window = open(96);
    ASSERT_TRUE(opened);
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(window->handle()) != FALSE; }));

    // A child moved away is put back over the whole client area by the next WM_SIZE.
    MoveWindow(window->content(), 5, 5, 10, 10, FALSE);
    // lParam carries a zero size; the test expects the child to match GetClientRect regardless.
    SendMessageW(window->handle(), WM_SIZE, SIZE_RESTORED, 0);
    RECT client{};
    GetClientRect(window->handle(), &client);
    EXPECT_TRUE(sameRect(childRect(window->content()), client));

    // Focus is put on the top-level window first, so that focus reaching the child can only come
    // from the WM_ACTIVATE handling.
    SetFocus(window->handle());
    ASSERT_EQ(GetFocus(), window->handle());
    SendMessageW(window->handle(), WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), window->content());
}

TEST_F(HostWindowTest, TitleBarFollowsAppsUseLightThemeAndItsChanges)
{
    struct Case {
        const char* name;
        std::optional<DWORD> value;
        std::optional<BOOL> dark;
    };
    // A value of 0 means dark and expects TRUE, 1 expects FALSE, and an absent value expects no
    // setter call at all.
    const Case cases[] = {
        {"dark", 0u, TRUE},
        {"light", 1u, FALSE},
        {"absent", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedLightTheme theme(c.value);
        attributeCalls.clear();
        auto window = open(96);
        ASSERT_TRUE(opened);
        if (!c.dark) {
            EXPECT_TRUE(attributeCalls.empty());
            continue;
        }
        ASSERT_EQ(attributeCalls.size(), 1u);
        EXPECT_EQ(attributeCalls[0].window, window->handle());
        EXPECT_EQ(attributeCalls[0].attribute, 20u);
        EXPECT_EQ(attributeCalls[0].value, *c.dark);

        // The user switches the setting while the program runs.
        ScopedLightTheme::set(*c.dark ? 1u : 0u);
        SendMessageW(window->handle(), WM_DWMCOLORIZATIONCOLORCHANGED, 0, 0);
        ASSERT_EQ(attributeCalls.size(), 2u);
        EXPECT_EQ(attributeCalls[1].value, *c.dark ? FALSE : TRUE);
    }
}

// Counts WM_SHOWWINDOW (show) that reach one window.
class ShowCounter final {
public:
    explicit ShowCounter(HWND window)
    {
        target_ = window;
        shows_ = 0;
        // A WH_CALLWNDPROC hook on this thread sees each sent message before the window procedure
        // does; the static fields hold its state because the hook procedure gets no user data, so
        // only one counter works at a time.
        hook_ = SetWindowsHookExW(WH_CALLWNDPROC, &ShowCounter::hook, nullptr, GetCurrentThreadId());
    }
    ~ShowCounter() { UnhookWindowsHookEx(hook_); }
    ShowCounter(const ShowCounter&) = delete;
    ShowCounter& operator=(const ShowCounter&) = delete;
    int shows() const { return shows_; }

private:
    static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam)
    {
        const auto* message = reinterpret_cast<const CWPSTRUCT*>(lparam);
        // A nonzero wParam on WM_SHOWWINDOW means the window is being shown; hides are not
        // counted.
        if (code == HC_ACTION && message->hwnd == target_ && message->message == WM_SHOWWINDOW &&
            message->wParam)
            ++shows_;
        return CallNextHookEx(nullptr, code, wparam, lparam);
    }
    static inline HWND target_ = nullptr;
    static inline int shows_ = 0;
    HHOOK hook_ = nullptr;
};

TEST_F(HostWindowTest, HiddenUntilTheFirstFrameThenShownOnceAcrossManyFrames)
{
    auto window = open(96);
    ASSERT_TRUE(opened);
    // The counter starts after open, so it counts only shows that follow opening.
    ShowCounter counter(window->handle());
    EXPECT_FALSE(IsWindowVisible(window->handle()));
    // Twenty frames give a repeated show on every frame a chance to appear in the count.
    ASSERT_TRUE(pumpUntil([] { return counters().framesDrawn >= 20; }));
    EXPECT_TRUE(IsWindowVisible(window->handle()));
    EXPECT_EQ(counter.shows(), 1);
}

TEST_F(HostWindowTest, StaysHiddenWhenTheEngineNeverDraws)
{
    auto window = open(96, L"never-draw");
    ASSERT_TRUE(opened);
    pumpRounds(50);
    EXPECT_EQ(counters().framesDrawn, 0);
    EXPECT_FALSE(IsWindowVisible(window->handle()));
}

TEST_F(HostWindowTest, FailsToOpenWhenTheViewControllerCannotBeCreated)
{
    auto window = open(96, L"fail-create");
    EXPECT_FALSE(opened);
    EXPECT_EQ(window->controller(), nullptr);
    // A zero count shows that the failed view controller was not left alive.
    EXPECT_EQ(counters().controllersAlive, 0);
}

TEST_F(HostWindowTest, TheEngineHookSeesEveryMessageFirstAndMayHoldBackClose)
{
    auto window = open(96, L"hold-close");
    ASSERT_TRUE(opened);
    const HWND handle = window->handle();
    EXPECT_EQ(SendMessageW(handle, VELANTIS_STANDIN_PROBE_MESSAGE, 0, 0), VELANTIS_STANDIN_PROBE_ANSWER);
    const int offered = counters().hookOffers;
    // Any message, even WM_NULL, counts as one offer to the hook.
    SendMessageW(handle, WM_NULL, 0, 0);
    EXPECT_EQ(counters().hookOffers, offered + 1);

    SendMessageW(handle, WM_CLOSE, 0, 0);
    EXPECT_EQ(counters().closesHeld, 1);
    EXPECT_TRUE(IsWindow(handle)) << "the hook held WM_CLOSE back";
    // The stand-in then destroys the window, as the window-management plug-in does on "Thoát".
    ASSERT_TRUE(pumpUntil([&] { return !IsWindow(handle); }));
    EXPECT_EQ(window->handle(), nullptr);
    EXPECT_EQ(counters().controllersAlive, 0);
}

TEST_F(HostWindowTest, FontChangeReachesTheEngineOnlyWithAViewController)
{
    // A host that never opened has no controller, so WM_FONTCHANGE with a null window must reach
    // neither the font reload nor the hook.
    HostWindow unopened(makeEngineProject('\\'), standInEngine().api(), callsAt(96));
    unopened.HandleWindowMessage(nullptr, WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(counters().fontReloads, 0);
    EXPECT_EQ(counters().hookOffers, 0);

    auto window = open(96);
    ASSERT_TRUE(opened);
    SendMessageW(window->handle(), WM_FONTCHANGE, 0, 0);
    EXPECT_EQ(counters().fontReloads, 1);
}

TEST_F(HostWindowTest, RegistersTheElevenPluginsInOrderThroughTheirOwnRegistrars)
{
    // The report path is set only around open, which is when the plug-ins are registered.
    const std::wstring report = HostProcess::makeTempFolder(L"plugins") + L"\\report.txt";
    ScopedEnvironment reportPath(L"VELANTIS_STANDIN_REPORT", report);
    auto window = open(96);
    ASSERT_TRUE(opened);
    std::vector<std::string> registered;
    for (const std::string& line : HostProcess::readLines(report)) {
        // rfind at position 0 tests only whether the line starts with the prefix.
        if (line.rfind("plugin=", 0) == 0)
            registered.push_back(line);
    }
    const char* const expected[] = {"cloud_firestore",   "file_selector", "firebase_auth", "firebase_core",
                                    "video_player_libs", "video_output",  "screen_info",   "share_dialog",
                                    "url_launcher",      "system_volume", "window_manager"};
    ASSERT_EQ(registered.size(), std::size(expected));
    for (std::size_t i = 0; i < registered.size(); ++i)
        EXPECT_EQ(registered[i], std::string("plugin=") + expected[i] + " registrar=" + expected[i]);
}

TEST_F(HostWindowTest, DestroyingTheWindowEndsTheLoopAndTheLastObjectUnregistersTheClass)
{
    // Other windows may still be alive in the process, so the count is compared against its value
    // before opening.
    const std::int32_t before = Win32Window::LiveWindowCount();
    auto window = open(96);
    ASSERT_TRUE(opened);
    EXPECT_EQ(Win32Window::LiveWindowCount(), before + 1);
    // With quit-on-destroy set, destroying the window posts WM_QUIT with exit code 0.
    window->SetQuitOnDestroy(true);
    DestroyWindow(window->handle());
    EXPECT_EQ(window->handle(), nullptr);
    EXPECT_EQ(window->controller(), nullptr);
    EXPECT_EQ(counters().controllersAlive, 0);
    MSG quit{};
    // The filter takes only WM_QUIT, and removing it keeps it from ending a later pump in this
    // process.
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);

    // The object still lives: the class stays registered until it goes.
    EXPECT_TRUE(Win32Window::WindowClassRegistered());
    EXPECT_TRUE(classRegisteredWithSystem());
    // Dropping the last live window object is what unregisters the class, both in the host's
    // bookkeeping and with the system.
    window.reset();
    EXPECT_EQ(Win32Window::LiveWindowCount(), before);
    EXPECT_FALSE(Win32Window::WindowClassRegistered());
    EXPECT_FALSE(classRegisteredWithSystem());
}

TEST_F(HostWindowTest, ScreenshotShowsTheEnginesFrame)
{
    auto window = open(96);
    ASSERT_TRUE(opened);
    // Waits for the window to be shown and five frames drawn; UpdateWindow then forces any pending
    // paint, and the extra rounds let it reach the screen.
    ASSERT_TRUE(pumpUntil([&] { return IsWindowVisible(window->handle()) && counters().framesDrawn >= 5; }));
    UpdateWindow(window->content());
    pumpRounds(20);

    std::string folder = VELANTIS_SCREENSHOT_DIR;
    // The result is not checked, so a folder that already exists is fine.
    CreateDirectoryW(std::wstring(folder.begin(), folder.end()).c_str(), nullptr);
    const std::string path = folder + "/win32_host_window.png";
    COLORREF centre = 0;
    ASSERT_TRUE(Screenshot::save(window->handle(), std::wstring(path.begin(), path.end()), centre));
    EXPECT_EQ(centre, VELANTIS_STANDIN_FRAME_COLOUR);
}

} // namespace
} // namespace velantis::host::win32
