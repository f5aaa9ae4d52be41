/*
 * Tests a page stack over a root widget. push is a coroutine that resolves with the value passed
 * to pop. A page deleted while pushed, or the navigator being destroyed, resolves the push with an
 * invalid QVariant. pushInto starts the push and stores what it resolves with. Each test gets a
 * fresh root and navigator from SetUp.
 */
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "ui/navigator.h"

namespace velantis {
namespace {

// Pushes `page` and keeps what it is popped with.
QCoro::Task<void> pushInto(Navigator* navigator, QWidget* page, std::optional<QVariant>* result)
{
    *result = co_await navigator->push(page);
}

class NavigatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new QWidget;
        navigator = std::make_unique<Navigator>(root);
        navigator->resize(400, 300);
        navigator->show();
    }

    QWidget* root = nullptr;
    std::unique_ptr<Navigator> navigator;
};

TEST_F(NavigatorTest, PushShowsThePageAboveTheRootAndPopAnswersThePusher)
{
    auto* page = new QWidget;
    auto* child = new QWidget(page);
    std::optional<QVariant> result;
    // The coroutine runs up to its co_await at once, so the page is on top before any event loop
    // runs, but result stays empty until the pop.
    pushInto(navigator.get(), page, &result);
    EXPECT_EQ(navigator->top(), page);
    EXPECT_EQ(navigator->depth(), 1);
    EXPECT_TRUE(page->isVisible());
    EXPECT_FALSE(root->isVisible());
    // of() finds the navigator from any descendant of a pushed page, not just the page itself.
    EXPECT_EQ(Navigator::of(child), navigator.get()) << "a page's descendants find their navigator";
    EXPECT_FALSE(result.has_value());

    QPointer<QWidget> popped(page);
    navigator->pop(page, 42);
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, QVariant(42));
    EXPECT_EQ(navigator->top(), root);
    EXPECT_TRUE(root->isVisible());
    EXPECT_FALSE(page->isVisible());
    // The popped page is deleted through a deferred-delete event, so that event has to be flushed
    // before the QPointer turns null.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popped.isNull()) << "a popped page is deleted";

    // Popping the root is ignored.
    navigator->pop(root, 1);
    EXPECT_EQ(navigator->top(), root) << "the root stays";
}

TEST_F(NavigatorTest, APageThatGoesOtherwiseOrTheNavigatorGoingAnswersWithoutAResult)
{
    auto* first = new QWidget;
    auto* second = new QWidget;
    std::optional<QVariant> firstResult;
    std::optional<QVariant> secondResult;
    pushInto(navigator.get(), first, &firstResult);
    pushInto(navigator.get(), second, &secondResult);
    EXPECT_EQ(navigator->top(), second);

    // Popping a page below the top removes it alone.
    navigator->pop(first, QStringLiteral("done"));
    ASSERT_TRUE(firstResult.has_value());
    EXPECT_EQ(*firstResult, QVariant(QStringLiteral("done")));
    EXPECT_EQ(navigator->top(), second);

    auto* third = new QWidget;
    std::optional<QVariant> thirdResult;
    pushInto(navigator.get(), third, &thirdResult);
    // Deleting a pushed page ends its push with an invalid QVariant and leaves the page below on
    // top.
    delete third;
    ASSERT_TRUE(thirdResult.has_value());
    EXPECT_FALSE(thirdResult->isValid());
    EXPECT_EQ(navigator->top(), second);

    // Destroying the navigator resolves the push still pending for `second`.
    navigator.reset();
    ASSERT_TRUE(secondResult.has_value());
    EXPECT_FALSE(secondResult->isValid());
}

} // namespace
} // namespace velantis
