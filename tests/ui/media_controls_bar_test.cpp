/*
 * Checks MediaControlsBar. formatTime prints whole minutes and two-digit seconds, truncating and
 * clamping negatives to zero. The fixture finds the bar's button, slider and time label by object
 * name. Without a player they are disabled and the time reads zeros. With a player and a loaded
 * two-second clip, the button plays and pauses and shows a different picture while playing, and
 * moving the slider seeks the player.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "platform/media_backend.h"
#include "support/sandbox_clip.h"
#include "ui/media_controls_bar.h"
#include "ui/media_player.h"

namespace velantis {
namespace {

constexpr int kTimeout = test::kMediaWaitMs;

TEST(MediaControlsBarTimeTest, MinutesThenTwoDigitSeconds)
{
    const struct {
        qint64 milliseconds;
        const char* text;
    } cases[] = {
        {0, "0:00"},     {999, "0:00"},    {1000, "0:01"},     {59999, "0:59"},
        {60000, "1:00"}, {125000, "2:05"}, {3600000, "60:00"}, {-5000, "0:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaControlsBar::formatTime(c.milliseconds), QString::fromLatin1(c.text))
            << c.milliseconds;
}

class MediaControlsBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The media backend has to be initialised before any player is made.
        MediaBackend::initialize();
        bar.resize(360, MediaControlsBar::kHeight);
        button = bar.findChild<QToolButton*>(QStringLiteral("playPauseButton"));
        slider = bar.findChild<QSlider*>(QStringLiteral("positionSlider"));
        time = bar.findChild<QLabel*>(QStringLiteral("timeLabel"));
        ASSERT_TRUE(button && slider && time);
    }

    test::SandboxClip clip;
    MediaControlsBar bar;
    QToolButton* button = nullptr;
    QSlider* slider = nullptr;
    QLabel* time = nullptr;
};

TEST_F(MediaControlsBarTest, WithoutAPlayerEverythingIsDisabled)
{
    EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(time->text(), QStringLiteral("0:00 / 0:00"));
    // A click on the disabled button with no player must do nothing.
    QTest::mouseClick(button, Qt::LeftButton);
}

TEST_F(MediaControlsBarTest, TheButtonPlaysAndPausesAndTheSliderSeeks)
{
    MediaPlayer player;
    QSignalSpy loaded(&player, &MediaPlayer::loaded);
    // Looping keeps the clip from ending during the test, so play and pause are never undone by an
    // end.
    player.setLooping(true);
    player.setFile(clip.path());
    bar.setPlayer(&player);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, kTimeout));
    EXPECT_TRUE(button->isEnabled());
    // The slider's range is the duration in milliseconds, so a slider value is a position.
    EXPECT_EQ(slider->maximum(), player.duration());
    EXPECT_EQ(time->text(), QStringLiteral("0:00 / 0:02")) << "the clip lasts two seconds";
    const QImage paused = button->grab().toImage();

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isPlaying(); }, kTimeout));
    const QImage playing = button->grab().toImage();
    EXPECT_NE(playing, paused) << "a pause symbol while it plays";

    QTest::mouseClick(button, Qt::LeftButton);
    // Pausing takes effect at once, with no wait needed.
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(button->grab().toImage(), paused);

    // Far from where the pause left it, so that only a seek gets there.
    const qint64 target =
        player.position() < player.duration() / 2 ? player.duration() * 3 / 4 : player.duration() / 4;
    // setSliderPosition moves the slider as a drag would, and the bar seeks the player from it.
    slider->setSliderPosition(int(target));
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::abs(player.position() - target) <= 5; }, kTimeout))
        << player.position();
    EXPECT_EQ(slider->value(), int(target));
}

} // namespace
} // namespace velantis
