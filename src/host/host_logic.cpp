/*
 * Stateless helpers for the desktop host: DPI scaling with saturating truncation, the title-bar
 * theme from a light-theme setting, the console choice, UTF-16 to UTF-8 conversion of arguments,
 * and the engine's file paths.
 */
#include "host/host_logic.h"

#include <cmath>
#include <limits>

namespace velantis::host {
namespace {

// Truncation toward zero into 32 bits; values beyond the range saturate rather than overflow.
int truncateToInt(double value)
{
    // Example: 150.9 becomes 150 and -3.9 becomes -3, while 3e9 returns the int maximum.
    const double truncated = std::trunc(value);
    if (truncated >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (truncated <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(truncated);
}

double scaleFactor(int dpi)
{
    // A dpi equal to kBaseDpi gives 1.0, and twice that gives 2.0.
    return static_cast<double>(dpi) / static_cast<double>(kBaseDpi);
}

void appendUtf8(std::string& out, char32_t codePoint)
{
    // Standard UTF-8: one byte below 0x80, two below 0x800, three below 0x10000, otherwise four.
    // Example: 0xE9 gives 0xC3 0xA9.
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

bool isHighSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool isLowSurrogate(char16_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

} // namespace

int scaleForDpi(int logical, int dpi)
{
    // Multiplies first, then truncates: 101 at a factor of 1.25 gives 126.25, which becomes 126.
    return truncateToInt(logical * scaleFactor(dpi));
}

Rect scaledWindowRect(Point origin, Size size, int dpi)
{
    // Each value is truncated on its own, so the right edge can differ from scaling origin plus
    // size as one sum.
    return Rect{{scaleForDpi(origin.x, dpi), scaleForDpi(origin.y, dpi)},
                {scaleForDpi(size.width, dpi), scaleForDpi(size.height, dpi)}};
}

Size minimumTrackingSize(int dpi)
{
    // The scale is applied to the constant (dpi / 96 × 900), as the window procedure does.
    const double scale = scaleFactor(dpi);
    return Size{truncateToInt(scale * kMinimumWindowSize.width),
                truncateToInt(scale * kMinimumWindowSize.height)};
}

TitleBarTheme titleBarThemeFor(std::optional<std::uint32_t> appsUseLightTheme)
{
    if (!appsUseLightTheme)
        return TitleBarTheme::SystemDefault;
    // Any nonzero value means light.
    return *appsUseLightTheme == 0 ? TitleBarTheme::Dark : TitleBarTheme::Light;
}

ConsoleAction consolePolicy(bool attachedToParentConsole, bool debuggerPresent)
{
    // A parent console wins even when a debugger is present.
    if (attachedToParentConsole)
        return ConsoleAction::UseParent;
    return debuggerPresent ? ConsoleAction::AllocateDebugConsole : ConsoleAction::None;
}

std::string programFolderUnknownMessage(std::string_view executableName)
{
    return "The folder of " + std::string(executableName) + " could not be determined; nothing was loaded.";
}

std::string wideToUtf8(const char16_t* text)
{
    // A null pointer gives an empty string, and so does any malformed text, so the result alone
    // cannot tell the two apart.
    if (!text)
        return {};
    std::string out;
    for (const char16_t* p = text; *p; ++p) {
        const char16_t unit = *p;
        if (isHighSurrogate(unit)) {
            // The current unit is nonzero, so p[1] is at worst the terminator. A high unit without
            // a low one after it rejects the whole text. Example: 0xD83D 0xDE00 gives 0x1F600.
            if (!isLowSurrogate(p[1]))
                return {};
            const char32_t codePoint =
                0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(p[1]) - 0xDC00);
            appendUtf8(out, codePoint);
            // Skips the low unit already used.
            ++p;
        } else if (isLowSurrogate(unit)) {
            return {};
        } else {
            appendUtf8(out, unit);
        }
    }
    return out;
}

std::vector<std::string> collectArguments(const char16_t* const* argv, int argc)
{
    std::vector<std::string> arguments;
    if (!argv || argc <= 1)
        return arguments;
    // argv[0] is skipped. An argument that fails conversion stays as an empty string, so positions
    // hold.
    arguments.reserve(static_cast<std::size_t>(argc - 1));
    for (int i = 1; i < argc; ++i)
        arguments.push_back(wideToUtf8(argv[i]));
    return arguments;
}

EngineProject makeEngineProject(char separator)
{
    const std::string data(kDataFolder);
    EngineProject project;
    // Each path joins kDataFolder and one name with the given separator.
    project.assetsPath = data + separator + std::string(kAssetsFolder);
    project.icuDataPath = data + separator + std::string(kIcuDataFile);
    project.applicationLibraryPath = data + separator + std::string(kApplicationLibraryFile);
    return project;
}

} // namespace velantis::host
