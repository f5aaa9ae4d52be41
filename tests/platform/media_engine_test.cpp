/*
 * Plays a generated 24-frame clip through MediaEngine and records every listener callback in a
 * Recorder so the tests can check them afterwards. The tests cover playing to the end, looping,
 * when playing changes are reported, silence once the engine is destroyed, scaling frames to the
 * requested display size, and create() returning null without its module. The fixture points the
 * engine at the built media module before each test and again after it, because one test changes
 * that path.
 */
#include "platform/media_engine.h"
#include "support/sandbox_clip.h"

#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velantis {
namespace {

// The sandbox's clip: 24 frames of 144 x 256, no sound.
const QUrl kClip =
    QUrl::fromLocalFile(QStringLiteral(VELANTIS_SOURCE_DIR "/data/sandbox/generated_video.mp4"));
// Every wait for playback uses this bound.
constexpr int kPatienceMs = test::kMediaWaitMs;

// Keeps a copy of everything the engine reports, in arrival order. Null frames are not stored, so
// frames.size() counts only real pictures.
class Recorder final : public MediaEngine::Listener {
public:
    void frameChanged(const QImage& frame) override
    {
        if (!frame.isNull())
            frames.push_back(frame.size());
    }
    void positionChanged(qint64 milliseconds) override { positions.push_back(milliseconds); }
    void durationChanged(qint64 milliseconds) override { duration = milliseconds; }
    void playingChanged(bool playing) override { playingStates.push_back(playing); }
    void statusChanged(MediaEngine::Status status) override { statuses.push_back(status); }
    void errorOccurred(const QString& message) override { errors.push_back(message); }

    bool saw(MediaEngine::Status status) const
    {
        return std::find(statuses.begin(), statuses.end(), status) != statuses.end();
    }

    std::vector<QSize> frames;
    std::vector<qint64> positions;
    qint64 duration = 0;
    std::vector<bool> playingStates;
    std::vector<MediaEngine::Status> statuses;
    std::vector<QString> errors;
};

class MediaEngineTest : public ::testing::Test {
protected:
    void SetUp() override { MediaEngine::setModulePath(QStringLiteral(VELANTIS_BIN_DIR "/data/media.so")); }
    void TearDown() override
    {
        MediaEngine::setModulePath(QStringLiteral(VELANTIS_BIN_DIR "/data/media.so"));
    }

    // Each test passes this recorder to MediaEngine::create, so the engine reports to it for as
    // long as the engine exists.
    Recorder recorder;
};

TEST_F(MediaEngineTest, PlaysAClipToItsEndAndHandsOverItsFrames)
{
    const std::unique_ptr<MediaEngine> engine = MediaEngine::create(&recorder);
    ASSERT_NE(engine, nullptr);
    engine->setVolume(40);
    engine->setSource(kClip);
    engine->play();

    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.saw(MediaEngine::Status::EndOfMedia); }, kPatienceMs));
    EXPECT_TRUE(recorder.errors.empty()) << recorder.errors.front().toStdString();
    EXPECT_TRUE(recorder.saw(MediaEngine::Status::Loaded));
    EXPECT_GT(recorder.duration, 0);
    EXPECT_FALSE(recorder.positions.empty());
    ASSERT_FALSE(recorder.frames.empty());
    EXPECT_EQ(recorder.frames.front(), QSize(144, 256));
    // One start and one stop at the end of the clip are reported; nothing else.
    EXPECT_EQ(recorder.playingStates, (std::vector<bool>{true, false}));
}

TEST_F(MediaEngineTest, LoopingStartsAgainInsteadOfEnding)
{
    const std::unique_ptr<MediaEngine> engine = MediaEngine::create(&recorder);
    ASSERT_NE(engine, nullptr);
    engine->setLooping(true);
    engine->setSource(kClip);
    engine->play();

    // More frames than the clip holds: it was played again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.frames.size() > 24; }, kPatienceMs));
    EXPECT_FALSE(recorder.saw(MediaEngine::Status::EndOfMedia));
    // While looping, playback never reports that it stopped.
    EXPECT_EQ(recorder.playingStates, std::vector<bool>{true});
    engine->stop();
}

TEST_F(MediaEngineTest, PlayingChangesAreReportedAtOnceAndAGoneEngineReportsNothing)
{
    std::unique_ptr<MediaEngine> engine = MediaEngine::create(&recorder);
    ASSERT_NE(engine, nullptr);
    engine->play();
    // play() without a source changes nothing and reports nothing.
    EXPECT_TRUE(recorder.playingStates.empty()) << "nothing plays without a source";
    engine->setSource(kClip);
    engine->play();
    engine->pause();
    engine->play();
    // Each call is reported at once, before any frame has arrived.
    EXPECT_EQ(recorder.playingStates, (std::vector<bool>{true, false, true}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.frames.empty(); }, kPatienceMs));
    EXPECT_EQ(recorder.playingStates, (std::vector<bool>{true, false, true}))
        << "what the player reported while carrying those calls out is not reported again";

    engine.reset();
    // Takes a copy of the counts at the moment the engine is destroyed, to compare with after the
    // wait.
    const Recorder before = recorder;
    QTest::qWait(300);
    EXPECT_EQ(recorder.frames.size(), before.frames.size());
    EXPECT_EQ(recorder.positions.size(), before.positions.size());
    EXPECT_EQ(recorder.statuses.size(), before.statuses.size());
}

TEST_F(MediaEngineTest, FramesComeAtTheSizeTheyAreShownAt)
{
    const std::unique_ptr<MediaEngine> engine = MediaEngine::create(&recorder);
    ASSERT_NE(engine, nullptr);
    engine->setFrameSize(QSize(72, 72), Qt::KeepAspectRatio);
    engine->setLooping(true);
    engine->setSource(kClip);
    engine->play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !recorder.frames.empty(); }, kPatienceMs));
    // The 144 x 256 clip fitted inside 72 x 72 is scaled by 72/256 = 0.28125, giving 40.5 x 72,
    // rounded down to 40 x 72.
    EXPECT_EQ(recorder.frames.back(), QSize(40, 72)) << "fitted in the size asked for";

    engine->setFrameSize(QSize(288, 288), Qt::KeepAspectRatioByExpanding);
    // Counts frames from the moment of the size change, so the frames checked next come after it.
    const size_t before = recorder.frames.size();
    // Waits for at least two new frames rather than one before looking at the latest, so the check
    // does not rest on the first frame after the call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.frames.size() > before + 1; }, kPatienceMs));
    // Expanding to cover 288 x 288 scales by 288/144 = 2, so 144 x 256 becomes 288 x 512.
    EXPECT_EQ(recorder.frames.back(), QSize(288, 512)) << "covering it";
    engine->stop();
}

TEST_F(MediaEngineTest, WithoutTheModuleThereIsNoEngine)
{
    MediaEngine::setModulePath(QStringLiteral(VELANTIS_BIN_DIR "/data/no-such-media.so"));
    EXPECT_EQ(MediaEngine::create(&recorder), nullptr);
    // No program folder: nothing is loaded, not even in the background.
    MediaEngine::setModulePath(QString());
    // prepare() with no module path must still leave create() returning null afterwards.
    MediaEngine::prepare();
    EXPECT_EQ(MediaEngine::create(&recorder), nullptr);
}

} // namespace
} // namespace velantis
