/*
 * Checks LookTransition with Swatch, a widget that paints a mix of black and white at the
 * transition's level. A shown widget moves from its level towards a new target over the duration
 * and stops there, and a repeated target starts nothing. A new target mid-way turns back from the
 * current level without a jump. A widget never shown takes its target at once. Destroying the
 * widget removes its transition and its ticking. mixColor interpolates each channel, alpha
 * included.
 */
#include "support/wait_bound.h"
#include "ui/look_transition.h"

#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace velantis {
namespace {

// A square drawn black at level 0 and white at level 1.
class Swatch final : public QWidget {
public:
    // The transition gets the swatch as its owner; the destruction test relies on it going with
    // the swatch.
    explicit Swatch(int durationMs) : look(new LookTransition(this, durationMs)) { resize(20, 20); }

    // grab() repaints through paintEvent, so the centre pixel reflects the level at the moment of
    // the call.
    QColor drawn() { return grab().toImage().pixelColor(10, 10); }

    LookTransition* look;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), LookTransition::mixColor(Qt::black, Qt::white, look->level()));
    }
};

bool settles(LookTransition* look)
{
    // Polls isRunning until it turns false, failing after test::kWaitMs.
    return QTest::qWaitFor([look] { return !look->isRunning(); }, test::kWaitMs);
}

TEST(LookTransition, AShownWidgetMovesToItsTargetAndStopsThere)
{
    Swatch swatch(200);
    swatch.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&swatch, test::kWaitMs));
    EXPECT_FALSE(swatch.look->isRunning()) << "nothing moves before a change";

    swatch.look->setTarget(1);
    EXPECT_TRUE(swatch.look->isRunning());
    // setTarget starts the run without moving the level, so the first picture is still the old
    // look.
    EXPECT_EQ(swatch.look->level(), 0);
    EXPECT_EQ(swatch.drawn(), QColor(Qt::black)) << "the change starts from the old look";

    ASSERT_TRUE(settles(swatch.look));
    EXPECT_EQ(swatch.look->level(), 1);
    EXPECT_EQ(swatch.drawn(), QColor(Qt::white));

    // The same target again starts nothing.
    swatch.look->setTarget(1);
    EXPECT_FALSE(swatch.look->isRunning());
}

TEST(LookTransition, ANewTargetHalfwayTurnsBackFromWhereTheLevelIs)
{
    // A four-second run keeps the level between 0.5 and 1 long enough to catch it there and turn
    // it.
    Swatch swatch(4000);
    swatch.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&swatch, test::kWaitMs));
    swatch.look->setTarget(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return swatch.look->level() > 0.5; }, test::kWaitMs));
    ASSERT_TRUE(swatch.look->isRunning());
    const qreal halfway = swatch.look->level();
    ASSERT_LT(halfway, 1);

    swatch.look->setTarget(0);
    // Turning back keeps the current level; only the direction changes.
    EXPECT_EQ(swatch.look->level(), halfway);
    EXPECT_TRUE(swatch.look->isRunning());
    // It heads back down from there, drawn darker than it was at the turn (by more than a rounding).
    const QColor atTurn = swatch.drawn();
    ASSERT_TRUE(QTest::qWaitFor([&] { return swatch.look->level() < halfway - 0.1; }, test::kWaitMs));
    // QColor::value() is the HSV brightness, so a lower value means the swatch was drawn darker.
    EXPECT_LT(swatch.drawn().value(), atTurn.value());
    // finish() jumps to the target at once and stops the run.
    swatch.look->finish();
    EXPECT_FALSE(swatch.look->isRunning());
    EXPECT_EQ(swatch.look->level(), 0);
    EXPECT_EQ(swatch.drawn(), QColor(Qt::black));
}

TEST(LookTransition, AHiddenWidgetTakesItsTargetAtOnce)
{
    Swatch swatch(200);
    // The swatch is never shown, so there is nothing to animate and the level is set directly.
    swatch.look->setTarget(1);
    EXPECT_FALSE(swatch.look->isRunning());
    EXPECT_EQ(swatch.look->level(), 1);
    EXPECT_EQ(swatch.drawn(), QColor(Qt::white));
}

TEST(LookTransition, AWidgetDestroyedHalfwayLeavesNothingRunning)
{
    auto* swatch = new Swatch(200);
    swatch->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(swatch, test::kWaitMs));
    const QPointer<LookTransition> look(swatch->look);
    look->setTarget(1);
    ASSERT_TRUE(look->isRunning());
    delete swatch;
    EXPECT_TRUE(look.isNull());
    // The animation timer would call into the freed widget if anything were left: let it tick until a
    // transition started after the delete has run its whole course.
    Swatch witness(200);
    witness.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&witness, test::kWaitMs));
    witness.look->setTarget(1);
    ASSERT_TRUE(settles(witness.look));
}

TEST(LookTransition, MixesColoursChannelByChannelWithAlpha)
{
    const QColor from(0, 100, 200, 255);
    const QColor to(200, 100, 0, 0);
    EXPECT_EQ(LookTransition::mixColor(from, to, 0), from);
    EXPECT_EQ(LookTransition::mixColor(from, to, 1), to);
    // At 0.5, red 0→200 and blue 200→0 both give 100, green stays 100, and alpha 255→0 gives
    // 127.5, hence the tolerance of 1 below.
    const QColor half = LookTransition::mixColor(from, to, 0.5);
    EXPECT_EQ(half.red(), 100);
    EXPECT_EQ(half.green(), 100);
    EXPECT_EQ(half.blue(), 100);
    EXPECT_NEAR(half.alpha(), 128, 1);
}

} // namespace
} // namespace velantis
