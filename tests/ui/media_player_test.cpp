/*
 * Checks MediaPlayer on a sandboxed two-second clip. Setting a file emits loaded once with the
 * duration, and play runs to a single endOfMedia. The last frame stays, and play after the end
 * starts again. With looping on, each restart emits looped with a running count and no pause.
 * Turning looping off lets the current run end. Pause and stop end nothing. A released player
 * leaves its owner silently and deletes itself. Each failure to play emits one error with a text;
 * a retry fails again, and a good file afterwards plays.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/media_backend.h"
#include "support/sandbox_clip.h"
#include "ui/media_player.h"

namespace velantis {
namespace {

constexpr int kTimeout = test::kMediaWaitMs;

// Gathers the first argument of each playingChanged emission, e.g. {true, false} for one play that
// ended.
QList<bool> playingStates(const QSignalSpy& spy)
{
    QList<bool> states;
    for (const QList<QVariant>& call : spy)
        states << call.at(0).toBool();
    return states;
}

class MediaPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MediaBackend::initialize();
        // An empty path means the sandbox clip could not be made, and every test here needs it.
        ASSERT_FALSE(clip.path().isEmpty());
    }

    test::SandboxClip clip;
};

TEST_F(MediaPlayerTest, PlaysTheClipOnceToTheEndAndStopsOnItsLastFrame)
{
    MediaPlayer player;
    QSignalSpy loaded(&player, &MediaPlayer::loaded);
    QSignalSpy playing(&player, &MediaPlayer::playingChanged);
    QSignalSpy ended(&player, &MediaPlayer::endOfMedia);
    QSignalSpy looped(&player, &MediaPlayer::looped);
    QSignalSpy frames(&player, &MediaPlayer::frameChanged);
    QSignalSpy errors(&player, &MediaPlayer::errorOccurred);

    player.setFile(clip.path());
    EXPECT_EQ(player.source(), QUrl::fromLocalFile(clip.path()));
    // loaded may already have fired inside setFile, in which case wait() times out but the count
    // is already 1.
    ASSERT_TRUE(loaded.wait(kTimeout) || loaded.count() == 1);
    EXPECT_TRUE(player.isLoaded());
    // The first argument of loaded is the duration in milliseconds.
    EXPECT_GT(loaded.at(0).at(0).toLongLong(), 0) << "the duration is known once loaded";
    EXPECT_FALSE(player.isPlaying()) << "setting a source does not start it";

    player.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() > 0; }, kTimeout));
    // A second end or a restart would come from the media threads with no sign that none is coming.
    QTest::qWait(300);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(looped.count(), 0);
    EXPECT_EQ(playingStates(playing), (QList<bool>{true, false}));
    EXPECT_FALSE(player.isPlaying());
    EXPECT_GT(frames.count(), 1);
    // 144×256 is the clip's frame size; the picture is kept after the end.
    EXPECT_EQ(player.frameImage().size(), QSize(144, 256)) << "the last frame stays";
    EXPECT_EQ(errors.count(), 0) << (errors.isEmpty() ? "" : errors.at(0).at(0).toString().toStdString());
    EXPECT_EQ(loaded.count(), 1) << "once per source";

    player.play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 2; }, kTimeout))
        << "play() after the end starts again";
}

TEST_F(MediaPlayerTest, ALoopingPlayRestartsFromTheStartUntilLoopingIsSwitchedOff)
{
    MediaPlayer player;
    player.setLooping(true);
    QSignalSpy playing(&player, &MediaPlayer::playingChanged);
    QSignalSpy ended(&player, &MediaPlayer::endOfMedia);
    QSignalSpy looped(&player, &MediaPlayer::looped);
    QList<qint64> positions;
    int framesAfterLoop = 0;
    // The player is the context of these connections, so the lambdas are disconnected when it
    // goes.
    QObject::connect(&player, &MediaPlayer::positionChanged, &player,
                     [&](qint64 position) { positions << position; });
    QObject::connect(&player, &MediaPlayer::frameChanged, &player,
                     [&] { framesAfterLoop += looped.isEmpty() ? 0 : 1; });

    QSignalSpy loaded(&player, &MediaPlayer::loaded);
    player.setFile(clip.path());
    player.play();
    // Opening the first source of a process takes seconds on a busy machine; from then on three loops
    // take three plays of the clip, each restart some ten milliseconds more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, kTimeout));
    ASSERT_GT(player.duration(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return looped.count() >= 3 && framesAfterLoop > 0; },
                                static_cast<int>(3 * player.duration()) + kTimeout));
    EXPECT_EQ(ended.count(), 0);
    // A loop emits no playingChanged, so only the initial true is recorded.
    EXPECT_EQ(playingStates(playing), QList<bool>{true}) << "a restart is no pause";
    EXPECT_TRUE(player.isPlaying());
    for (int i = 0; i < looped.count(); ++i)
        EXPECT_EQ(looped.at(i).at(0).toInt(), i + 1);
    EXPECT_EQ(player.loopCount(), looped.count());
    // Finds a drop to within 10 ms of the start, e.g. 1980 followed by 5.
    const auto back = std::adjacent_find(positions.cbegin(), positions.cend(),
                                         [](qint64 a, qint64 b) { return b < a && b <= 10; });
    EXPECT_NE(back, positions.cend()) << "the position went back to the start";

    // With looping off mid-play, the run in progress ends normally instead of restarting.
    player.setLooping(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, kTimeout));
    const int loops = looped.count();
    // A further loop would come from the media threads with no sign that none is coming.
    QTest::qWait(300);
    EXPECT_EQ(looped.count(), loops);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(playingStates(playing), (QList<bool>{true, false}));

    // A new source resets the loop count and clears the frame.
    player.setFile(clip.path());
    EXPECT_EQ(player.loopCount(), 0) << "counted per source";
    EXPECT_TRUE(player.frameImage().isNull()) << "no picture of the previous source";
}

TEST_F(MediaPlayerTest, PauseAndStopEndNothing)
{
    MediaPlayer player;
    QSignalSpy loaded(&player, &MediaPlayer::loaded);
    QSignalSpy playing(&player, &MediaPlayer::playingChanged);
    QSignalSpy ended(&player, &MediaPlayer::endOfMedia);
    player.setLooping(true);
    player.setFile(clip.path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return loaded.count() == 1; }, kTimeout));

    player.togglePlayPause();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isPlaying(); }, kTimeout));
    player.togglePlayPause();
    EXPECT_FALSE(player.isPlaying());
    // A restart would come from the media threads with no sign that none is coming.
    QTest::qWait(300);
    EXPECT_FALSE(player.isPlaying()) << "a paused loop does not restart";
    player.play();
    // Stopping right after play must leave it stopped, with no delayed start from the media
    // threads.
    player.stop();
    QTest::qWait(300); // likewise
    EXPECT_FALSE(player.isPlaying());
    // Each of the two plays gives one true and each of pause and stop one false, with no end.
    EXPECT_EQ(playingStates(playing), (QList<bool>{true, false, true, false}));
    EXPECT_EQ(ended.count(), 0);
}

TEST_F(MediaPlayerTest, AReleasedPlayerGoesQuietlyAndDeletesItselfLater)
{
    QObject owner;
    // The QPointer turns null when the player deletes itself.
    QPointer<MediaPlayer> player = new MediaPlayer(&owner);
    player->setVolume(0);
    player->setLooping(true);
    player->setFile(clip.path());
    player->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return player->isPlaying(); }, kTimeout));
    // The spies are made after playing has begun, so they only see what happens after release.
    QSignalSpy playing(player.data(), &MediaPlayer::playingChanged);
    QSignalSpy frames(player.data(), &MediaPlayer::frameChanged);

    player->release();
    // Once it no longer has the owner as parent, deleting the owner first does not delete the
    // player.
    EXPECT_NE(player->parent(), &owner) << "its owner may go first";
    // qWaitFor runs the event loop, which lets the player's later self-deletion happen.
    ASSERT_TRUE(QTest::qWaitFor([&] { return player.isNull(); }, kTimeout));
    EXPECT_EQ(playing.count(), 0);
    EXPECT_EQ(frames.count(), 0);
}

TEST_F(MediaPlayerTest, WhatCannotBePlayedIsAnErrorWithAText)
{
    // Not a truncated MP4: GStreamer sometimes keeps loading one for ever without failing.
    const struct {
        const char* name;
        QString path;
    } cases[] = {
        {"missing file", clip.writeFile("gone.mp4", "x") + ".missing"},
        {"not a video", clip.writeFile("text.mp4", QByteArray(4096, 'a'))},
    };
    for (const auto& c : cases) {
        MediaPlayer player;
        QSignalSpy errors(&player, &MediaPlayer::errorOccurred);
        QSignalSpy loaded(&player, &MediaPlayer::loaded);
        QSignalSpy playing(&player, &MediaPlayer::playingChanged);
        player.setFile(c.path);
        player.play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() > 0; }, kTimeout)) << c.name;
        EXPECT_FALSE(errors.at(0).at(0).toString().isEmpty()) << c.name;
        EXPECT_FALSE(player.isPlaying()) << c.name;
        // A second report would come from the media threads with no sign that none is coming.
        QTest::qWait(300);
        EXPECT_EQ(errors.count(), 1) << c.name << ": one failure, one report";
        EXPECT_EQ(loaded.count(), 0) << c.name;
        // Pause and stop on a player that failed must not add reports or playing changes.
        player.pause();
        player.stop();

        // Play after a failure tries loading again and fails again, giving a second report.
        player.play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return errors.count() == 2; }, kTimeout))
            << c.name << ": tried again";

        // Made here so it counts only the end of the good clip.
        QSignalSpy ended(&player, &MediaPlayer::endOfMedia);
        player.setFile(clip.path());
        player.play();
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended.count() == 1; }, kTimeout)) << c.name;
        EXPECT_EQ(loaded.count(), 1) << c.name;
        // The good clip adds no error, and the last playing change is the false at its end.
        EXPECT_EQ(errors.count(), 2) << c.name;
        EXPECT_EQ(playingStates(playing).constLast(), false) << c.name;
    }
}

} // namespace
} // namespace velantis
