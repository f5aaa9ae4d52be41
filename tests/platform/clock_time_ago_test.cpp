/*
 * Checks Clock::timeAgo, which gives the time since a moment in minutes, hours or days, cutting
 * off any remainder. Less than a minute, or a moment in the future, gives one fixed text. The
 * second test uses the clock that is installed, through Clock::instance.
 */
#include <QDateTime>

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "support/virtual_clock.h"

namespace velantis {
namespace {

struct AgoCase {
    qint64 secondsAgo;
    const char* expected;
};

// For example, 47 h 59 min is 172740 s, and 172740 / 86400 is cut to 1, so the text is still one
// day.
TEST(ClockTimeAgo, TruncatesToTheLargestWholeUnit)
{
    const AgoCase cases[] = {
        {-3600, "vừa xong"}, // in the future
        {0, "vừa xong"},
        {30, "vừa xong"},
        {59, "vừa xong"},
        {60, "1 phút trước"},
        {59 * 60 + 59, "59 phút trước"},
        {60 * 60, "1 giờ trước"},
        {23 * 3600 + 59 * 60, "23 giờ trước"},
        {24 * 3600, "1 ngày trước"},
        {47 * 3600 + 59 * 60, "1 ngày trước"},
        {48 * 3600, "2 ngày trước"},
        {400 * 86400, "400 ngày trước"},
    };
    const QDateTime now = test::VirtualClock::defaultStart();
    for (const AgoCase& c : cases) {
        // The moment is now.addSecs(-secondsAgo), so the negative row gives a time in the future.
        EXPECT_EQ(Clock::timeAgo(now.addSecs(-c.secondsAgo), now), QString::fromUtf8(c.expected))
            << c.secondsAgo;
    }
}

TEST(ClockTimeAgo, MeasuresFromTheInstalledClock)
{
    test::VirtualClock clock;
    test::ScopedClock installed(clock);
    const QDateTime saved = clock.now();
    // 90 minutes is cut to the one-hour text.
    clock.advance(std::chrono::minutes(90));
    EXPECT_EQ(Clock::instance().timeAgo(saved), QStringLiteral("1 giờ trước"));
}

} // namespace
} // namespace velantis
