#pragma once

// Decisions of the host that do not depend on a window system, so that the Qt host on Linux and a
// Win32 host share them. Plain standard C++ only: no Qt, no Windows headers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velantis::host {

// Process exit codes of the host.
inline constexpr int kExitNormal = 0;
// The window or the application module could not be started.
inline constexpr int kExitStartFailure = 1;

// 96 DPI is 100 % scaling.
inline constexpr int kBaseDpi = 96;

inline constexpr std::string_view kWindowTitle = "Velantis";

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
    int width = 0;
    int height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
    Point origin;
    Size size;
    friend bool operator==(const Rect&, const Rect&) = default;
};

// The main window's origin and size in logical pixels, and the smallest size it may be dragged to.
inline constexpr Point kWindowOrigin{10, 10};
inline constexpr Size kWindowSize{1280, 720};
inline constexpr Size kMinimumWindowSize{900, 700};

// logical × dpi / 96, truncated toward zero (12.5 becomes 12, −12.5 becomes −12).
int scaleForDpi(int logical, int dpi);

// The window rectangle in physical pixels for a monitor of the given DPI.
Rect scaledWindowRect(Point origin, Size size, int dpi);

// The minimum tracking size in physical pixels for a window at the given DPI.
Size minimumTrackingSize(int dpi);

enum class TitleBarTheme {
    SystemDefault, // leave the title bar as the system draws it
    Dark,
    Light, // explicitly light
};

// The title bar that follows the user's "AppsUseLightTheme" setting; nullopt when the value is
// absent or cannot be read.
TitleBarTheme titleBarThemeFor(std::optional<std::uint32_t> appsUseLightTheme);

enum class ConsoleAction {
    UseParent,            // attached to the console of the process that started us
    AllocateDebugConsole, // started under a debugger: open a console of our own
    None,                 // no console; start-up continues without one
};

ConsoleAction consolePolicy(bool attachedToParentConsole, bool debuggerPresent);

// What a host prints, before it ends with kExitStartFailure, when it cannot tell the folder its
// executable lies in: every path it would form could then be resolved against the working directory
// or a drive's root, where anyone may have put a library, so it loads nothing at all.
std::string programFolderUnknownMessage(std::string_view executableName);

// UTF-16 to UTF-8. A null pointer, an empty string or invalid UTF-16 (a lone surrogate) gives "".
std::string wideToUtf8(const char16_t* text);

// The arguments after the program name, converted with wideToUtf8. A null argument vector (the
// command line could not be split) gives an empty list.
std::vector<std::string> collectArguments(const char16_t* const* argv, int argc);

// What the host hands to the application module: the "data" folder beside the executable.
struct EngineProject {
    std::string assetsPath;
    std::string icuDataPath;
    std::string applicationLibraryPath;
    // Empty: the module's default entry function.
    std::string entryPoint;
    std::vector<std::string> entryPointArguments;
    std::int32_t optionA = 0;
    std::int32_t optionB = 0;
    friend bool operator==(const EngineProject&, const EngineProject&) = default;
};

inline constexpr std::string_view kDataFolder = "data";
inline constexpr std::string_view kAssetsFolder = "assets";
inline constexpr std::string_view kIcuDataFile = "icudtl.dat";
inline constexpr std::string_view kApplicationLibraryFile = "app.so";

// The project built from the relative folder "data", its parts joined with `separator`.
EngineProject makeEngineProject(char separator);

// Shows the main window exactly once, whatever number of frames the module reports.
class ShowOnceLatch {
public:
    // True only on the first call.
    bool trigger()
    {
        if (fired_)
            return false;
        fired_ = true;
        return true;
    }
    bool fired() const { return fired_; }

private:
    bool fired_ = false;
};

} // namespace velantis::host
