/*
 * Table-driven checks of the host's pure helpers, which need no window: DPI scaling of the window
 * rectangle and its minimum size, the title bar theme chosen from an optional unsigned value, the
 * console choice, UTF-16 to UTF-8 conversion and argument collection, the engine project's data
 * paths, and a one-shot latch. The DPI table is a parameterized suite whose rows print, and are
 * named, by their DPI alone.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "host/host_logic.h"

namespace velantis::host {
namespace {

// One monitor row: the DPI, the expected window rectangle from kWindowOrigin and kWindowSize, and
// the expected minimum tracking size.
struct DpiCase {
    int dpi;
    Rect window;
    Size minimum;
};

// Names a failing row by its DPI instead of a dump of its bytes.
void PrintTo(const DpiCase& c, std::ostream* os)
{
    *os << c.dpi << " DPI";
}

class DpiScalingTest : public ::testing::TestWithParam<DpiCase> {};

TEST_P(DpiScalingTest, ScalesTheWindowAndItsMinimumWithTruncation)
{
    const DpiCase& c = GetParam();
    // Each value is scaled as value × dpi / 96 and cut toward zero; at 144, 1280 × 1.5 = 1920 and
    // 10 × 1.5 = 15.
    EXPECT_EQ(scaledWindowRect(kWindowOrigin, kWindowSize, c.dpi), c.window);
    EXPECT_EQ(minimumTrackingSize(c.dpi), c.minimum);
}

// Test names come from the DPI, such as dpi120. At 121 DPI, 1280 × 121 / 96 = 1613.3 gives 1613
// and 900 × 121 / 96 = 1134.4 gives 1134.
INSTANTIATE_TEST_SUITE_P(
    Monitors, DpiScalingTest,
    ::testing::Values(DpiCase{96, {{10, 10}, {1280, 720}}, {900, 700}},
                      // 10 × 1.25 = 12.5 is truncated to 12.
                      DpiCase{120, {{12, 12}, {1600, 900}}, {1125, 875}},
                      DpiCase{144, {{15, 15}, {1920, 1080}}, {1350, 1050}},
                      DpiCase{192, {{20, 20}, {2560, 1440}}, {1800, 1400}},
                      // An uneven scale: every value is cut, never rounded (907.5 becomes 907).
                      DpiCase{121, {{12, 12}, {1613, 907}}, {1134, 882}}),
    [](const ::testing::TestParamInfo<DpiCase>& row) { return "dpi" + std::to_string(row.param.dpi); });

TEST(ScaleForDpiTest, TruncatesTowardZeroAndSaturates)
{
    EXPECT_EQ(scaleForDpi(10, 120), 12);
    EXPECT_EQ(scaleForDpi(-10, 120), -12); // toward zero, not down to −13
    // 1 × 95 / 96 is below one and cuts to 0.
    EXPECT_EQ(scaleForDpi(1, 95), 0);
    EXPECT_EQ(scaleForDpi(0, 144), 0);
    // Doubling INT_MAX or INT_MIN would overflow int, so the result is held at that limit.
    EXPECT_EQ(scaleForDpi(INT_MAX, 192), INT_MAX);
    EXPECT_EQ(scaleForDpi(INT_MIN, 192), INT_MIN);
}

TEST(TitleBarThemeTest, FollowsAppsUseLightTheme)
{
    // No value gives the system default; 0 alone gives dark, and every non-zero value, up to the
    // largest 32-bit one, gives light.
    EXPECT_EQ(titleBarThemeFor(std::nullopt), TitleBarTheme::SystemDefault);
    EXPECT_EQ(titleBarThemeFor(0u), TitleBarTheme::Dark);
    EXPECT_EQ(titleBarThemeFor(1u), TitleBarTheme::Light);
    EXPECT_EQ(titleBarThemeFor(2u), TitleBarTheme::Light);
    EXPECT_EQ(titleBarThemeFor(0xFFFFFFFFu), TitleBarTheme::Light);
}

TEST(ConsolePolicyTest, ParentFirstThenDebuggerThenNone)
{
    struct Case {
        bool attached;
        bool debugger;
        ConsoleAction expected;
    };
    // Being attached to a parent console wins whether or not a debugger is present; a debug
    // console is allocated only with a debugger and no parent.
    const Case cases[] = {
        {true, false, ConsoleAction::UseParent},
        {true, true, ConsoleAction::UseParent},
        {false, true, ConsoleAction::AllocateDebugConsole},
        {false, false, ConsoleAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(consolePolicy(c.attached, c.debugger), c.expected) << c.attached << c.debugger;
}

TEST(WideToUtf8Test, ConvertsValidTextAndRejectsInvalid)
{
    struct Case {
        const char16_t* input;
        std::string expected;
    };
    // Each array holds a surrogate without its partner, or a pair in the wrong order.
    static const char16_t loneHigh[] = {u'a', 0xD83D, u'b', 0};
    static const char16_t loneLow[] = {u'a', 0xDE00, 0};
    static const char16_t highAtEnd[] = {u'x', 0xD83D, 0};
    static const char16_t reversedPair[] = {0xDE00, 0xD83D, 0};
    // A null pointer and an empty string both give ""; any invalid surrogate makes the whole
    // result empty rather than converting the valid characters around it, as loneHigh shows.
    const Case cases[] = {
        {nullptr, ""},
        {u"", ""},
        {u"--flag", "--flag"},
        {u"Đăng nhập tài khoản", "\xC4\x90\xC4\x83ng nh\xE1\xBA\xADp t\xC3\xA0i kho\xE1\xBA\xA3n"},
        {u"\u00E9", "\xC3\xA9"},             // two bytes
        {u"\u20AC", "\xE2\x82\xAC"},         // three bytes
        {u"\U0001F600", "\xF0\x9F\x98\x80"}, // surrogate pair, four bytes
        {u"\U0010FFFF", "\xF4\x8F\xBF\xBF"}, // the last code point
        {loneHigh, ""},
        {loneLow, ""},
        {highAtEnd, ""},
        {reversedPair, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wideToUtf8(c.input), c.expected);
}

TEST(CollectArgumentsTest, SkipsTheProgramNameAndConvertsEachArgument)
{
    static const char16_t bad[] = {0xDC00, 0};
    const char16_t* argv[] = {u"C:\\velantis\\velantis.exe", u"--một", bad, u"", u"last"};
    // argv[0] is dropped; the lone low surrogate becomes an empty argument kept in its place, so
    // four of the five entries come back.
    EXPECT_EQ(collectArguments(argv, 5), (std::vector<std::string>{"--m\xE1\xBB\x99t", "", "", "last"}));
    EXPECT_TRUE(collectArguments(argv, 1).empty());
    EXPECT_TRUE(collectArguments(argv, 0).empty());
    // The command line could not be split.
    EXPECT_TRUE(collectArguments(nullptr, 3).empty());
}

TEST(EngineProjectTest, DescribesTheDataFolderWithTheGivenSeparator)
{
    struct Case {
        char separator;
        const char* assets;
        const char* icu;
        const char* library;
    };
    const Case cases[] = {
        {'\\', "data\\assets", "data\\icudtl.dat", "data\\app.so"},
        {'/', "data/assets", "data/icudtl.dat", "data/app.so"},
    };
    for (const Case& c : cases) {
        // Only the separator differs between the two cases; the entry point and its arguments stay
        // empty and both options 0.
        const EngineProject project = makeEngineProject(c.separator);
        EXPECT_EQ(project.assetsPath, c.assets);
        EXPECT_EQ(project.icuDataPath, c.icu);
        EXPECT_EQ(project.applicationLibraryPath, c.library);
        EXPECT_TRUE(project.entryPoint.empty());
        EXPECT_TRUE(project.entryPointArguments.empty());
        EXPECT_EQ(project.optionA, 0);
        EXPECT_EQ(project.optionB, 0);
    }
}

TEST(ShowOnceLatchTest, FiresOnlyOnTheFirstTrigger)
{
    ShowOnceLatch latch;
    EXPECT_FALSE(latch.fired());
    // Only the first trigger returns true; fired() then stays true.
    EXPECT_TRUE(latch.trigger());
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(latch.trigger());
    EXPECT_TRUE(latch.fired());
}

} // namespace
} // namespace velantis::host
