// PendingStatus: the busy text while any operation is under way, announced only when it changes.
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "core/pending_status.h"

namespace velantis {
namespace {

// Two overlapping operations give exactly two announcements: the text when the count leaves zero,
// and the empty string when it returns to zero. The inner begin and end announce nothing.
TEST(PendingStatus, OverlappingOperationsShowTheTextUntilTheLastEndsAndAnnounceOnlyTheChanges)
{
    PendingStatus status(QStringLiteral("Đang lưu workflow..."));
    QSignalSpy changes(&status, &PendingStatus::textChanged);
    EXPECT_FALSE(status.isBusy());
    EXPECT_EQ(status.text(), QString());

    status.begin();
    status.begin();
    EXPECT_TRUE(status.isBusy());
    EXPECT_EQ(status.text(), QStringLiteral("Đang lưu workflow..."));
    status.end();
    EXPECT_TRUE(status.isBusy()) << "one operation is still under way";
    EXPECT_EQ(status.text(), QStringLiteral("Đang lưu workflow..."));
    status.end();
    EXPECT_FALSE(status.isBusy());
    EXPECT_EQ(status.text(), QString());
    ASSERT_EQ(changes.size(), 2);
    EXPECT_EQ(changes[0][0].toString(), QStringLiteral("Đang lưu workflow..."));
    EXPECT_EQ(changes[1][0].toString(), QString());

    status.begin();
    status.begin();
    status.reset();
    EXPECT_FALSE(status.isBusy());
    EXPECT_EQ(status.text(), QString());
    // Reset drops both pending operations at once, so this round adds just two announcements (the
    // text, then empty), taking the count from 2 to 4.
    EXPECT_EQ(changes.size(), 4);
}

} // namespace
} // namespace velantis
