#include <QSignalSpy>
#include <QWidget>

#include <gtest/gtest.h>

#include "platform/app_exception.h"
#include "ui/window_control.h"

namespace velantis {
namespace {

class WindowControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window_.show();
        control().initialize(&window_);
    }
    void TearDown() override { control().reset(); }

    static WindowControl& control() { return WindowControl::instance(); }

    QWidget window_;
};

TEST_F(WindowControlTest, CloseRequestsRaiseAnEventInsteadOfClosingWhilePrevented)
{
    QSignalSpy requested(&control(), &WindowControl::closeRequested);
    control().setPreventClose(true);
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(window_.close());
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(requested.count(), 2);

    control().setPreventClose(false);
    EXPECT_TRUE(window_.close());
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(requested.count(), 2);
}

TEST_F(WindowControlTest, DestroyClosesEvenWhilePrevented)
{
    QSignalSpy requested(&control(), &WindowControl::closeRequested);
    control().setPreventClose(true);
    control().destroy();
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(requested.count(), 0);
}

TEST_F(WindowControlTest, SetsTheTitle)
{
    control().setTitle(QStringLiteral("Velantis"));
    EXPECT_EQ(window_.windowTitle(), QStringLiteral("Velantis"));
}

TEST_F(WindowControlTest, WithoutAWindowInitialisationFailsAndCallsChangeNothing)
{
    control().reset();
    EXPECT_THROW(control().initialize(nullptr), AppException);
    EXPECT_FALSE(control().isInitialized());
    control().setTitle(QStringLiteral("x"));
    control().destroy();
    EXPECT_TRUE(window_.isVisible());

    // A window that goes away while controlled is let go of.
    auto* other = new QWidget;
    control().initialize(other);
    delete other;
    EXPECT_FALSE(control().isInitialized());
    control().destroy();
}

} // namespace
} // namespace velantis
