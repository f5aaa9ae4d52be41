/*
 * Checks that the Win32 WideToUtf8 produces the expected bytes for non-ASCII text, a surrogate
 * pair, lone surrogates, null and empty input, and that it agrees with the portable wideToUtf8 on
 * every one of them.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/host_logic.h"
#include "host/win32/command_line.h"

namespace velantis::host::win32 {
namespace {

TEST(WideToUtf8Test, AgreesWithThePortableConversion)
{
    const wchar_t loneHigh[] = {0xD800, L'a', 0};
    const wchar_t loneLow[] = {L'a', 0xDC00, 0};
    struct Case {
        const char* name;
        const wchar_t* text;
        std::string expected;
    };
    const Case cases[] = {
        {"vietnamese", L"Tiếng Việt", "Ti\xE1\xBA\xBFng Vi\xE1\xBB\x87t"},
        {"surrogate pair", L"\U0001F600", "\xF0\x9F\x98\x80"},
        {"lone high surrogate", loneHigh, ""},
        {"lone low surrogate", loneLow, ""},
        {"null", nullptr, ""},
        {"empty", L"", ""},
        {"ascii with quotes", L"a \"b\"", "a \"b\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WideToUtf8(c.text), c.expected) << c.name;
        // The cast relies on wchar_t being 16 bits on Windows, so both conversions receive the
        // same UTF-16 units.
        EXPECT_EQ(WideToUtf8(c.text), wideToUtf8(reinterpret_cast<const char16_t*>(c.text))) << c.name;
    }
}

} // namespace
} // namespace velantis::host::win32
