#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "ui/app_button.h"
#include "ui/snack_bar.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;

class SnackBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.resize(900, 600);
        inner = new QWidget(&window);
        window.show();
    }

    QWidget window;
    QWidget* inner = nullptr;
};

TEST_F(SnackBarTest, FloatsOverTheBottomOfTheWindowAndANewOneReplacesIt)
{
    SnackBar* success = SnackBar::showSuccess(inner, QStringLiteral("Đã gửi email"));
    ASSERT_NE(success, nullptr);
    EXPECT_EQ(success->parentWidget(), &window) << "shown over the window, not inside the asking widget";
    EXPECT_EQ(success->kind(), SnackBar::Kind::Success);
    EXPECT_EQ(success->text(), QStringLiteral("Đã gửi email"));
    EXPECT_TRUE(success->isVisible());
    EXPECT_LE(success->geometry().bottom(), window.height());
    EXPECT_GT(success->geometry().top(), window.height() / 2);
    EXPECT_EQ(SnackBar::current(inner), success);

    QPointer<SnackBar> first(success);
    SnackBar* failure = SnackBar::showFailure(&window, QStringLiteral("Lỗi"));
    EXPECT_EQ(failure->kind(), SnackBar::Kind::Failure);
    EXPECT_FALSE(first->isVisible());
    EXPECT_EQ(SnackBar::current(&window), failure);

    window.resize(600, 500);
    QCoreApplication::processEvents();
    EXPECT_LE(failure->geometry().right(), window.width());
    EXPECT_LE(failure->geometry().bottom(), window.height());
}

TEST_F(SnackBarTest, GoesAfterItsTimeOrWhenItsActionIsChosen)
{
    QPointer<SnackBar> timed =
        SnackBar::open(&window, QStringLiteral("x"), SnackBar::Kind::Success, {}, 10ms);
    EXPECT_TRUE(QTest::qWaitFor([&] { return timed.isNull(); }, 5000));

    int triggered = 0;
    QPointer<SnackBar> withAction =
        SnackBar::open(&window, QStringLiteral("Không đủ xu!"), SnackBar::Kind::Failure,
                       {QStringLiteral("Nạp xu"), [&triggered] { ++triggered; }});
    ASSERT_NE(withAction->actionButton(), nullptr);
    EXPECT_EQ(withAction->actionButton()->text(), QStringLiteral("Nạp xu"));
    QTest::mouseClick(withAction->actionButton(), Qt::LeftButton);
    EXPECT_EQ(triggered, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return withAction.isNull(); }, 5000));
}

} // namespace
} // namespace velantis
