/*
 * Tests the WindowControl singleton against real widgets. Each fixture shows a window, binds it to
 * the shared instance in SetUp and resets the instance in TearDown, so no test inherits another's
 * binding. The first fixture covers close prevention, destroy, the title and calls made with no
 * window bound. The second fixture keeps prevention on and starts a looping MediaPlayer. It checks
 * that destroy hides the window at once, and that the accepted close comes only after the players
 * are torn down, or when kMediaCloseBoundMs has passed on the virtual clock.
 */
#include <QCloseEvent>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/app_exception.h"
#include "platform/media_backend.h"
#include "platform/media_engine.h"
#include "support/media_thread_probe.h"
#include "support/sandbox_clip.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "ui/media_player.h"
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
    // The instance is process-wide and outlives the fixture's window_, so it is unbound here
    // before that widget is destroyed.
    void TearDown() override { control().reset(); }

    static WindowControl& control() { return WindowControl::instance(); }

    QWidget window_;
};

TEST_F(WindowControlTest, CloseRequestsRaiseAnEventInsteadOfClosingWhilePrevented)
{
    QSignalSpy requested(&control(), &WindowControl::closeRequested);
    control().setPreventClose(true);
    // Each refused close emits closeRequested once, so two attempts give a count of 2 while the
    // window stays shown.
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(window_.close());
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(requested.count(), 2);

    // With prevention lifted, the close goes through without a further signal, so the count stays
    // at 2.
    control().setPreventClose(false);
    EXPECT_TRUE(window_.close());
    EXPECT_FALSE(window_.isVisible());
    EXPECT_EQ(requested.count(), 2);
}

TEST_F(WindowControlTest, DestroyClosesEvenWhilePrevented)
{
    QSignalSpy requested(&control(), &WindowControl::closeRequested);
    control().setPreventClose(true);
    // destroy ignores the prevent flag and closes without asking through closeRequested.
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
    // The failed initialize leaves the instance unbound, so the setTitle and destroy that follow
    // touch nothing and window_ stays visible.
    EXPECT_THROW(control().initialize(nullptr), AppException);
    EXPECT_FALSE(control().isInitialized());
    control().setTitle(QStringLiteral("x"));
    control().destroy();
    EXPECT_TRUE(window_.isVisible());

    // A window that goes away while controlled is let go of.
    auto* other = new QWidget;
    control().initialize(other);
    // Deleting the bound widget unbinds the control, and the destroy that follows must not reach
    // the freed widget.
    delete other;
    EXPECT_FALSE(control().isInitialized());
    control().destroy();
}

// The host's window as the control sees it: a close that went through is counted.
class HostLikeWindow final : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        // Only closes whose event stays accepted after the base handler are counted, so a close
        // the control refuses does not raise the count.
        QWidget::closeEvent(event);
        if (event->isAccepted())
            ++closes;
    }
};

// The program's end while players exist: the close of the exit dialog's "Thoát", with a looping player
// of the sandbox's clip playing or one whose source never opens holding the media thread.
class WindowControlWithPlayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The media backend is set up before any MediaPlayer is made in the tests.
        MediaBackend::initialize();
        window.show();
        control().initialize(&window);
        control().setPreventClose(true);
    }
    void TearDown() override
    {
        // The control is unbound before the player is deleted. The player has no parent, so it is
        // deleted here by hand.
        control().reset();
        delete player;
    }

    static WindowControl& control() { return WindowControl::instance(); }

    void play(const QString& path)
    {
        player = new MediaPlayer(nullptr, MediaPlayer::Sound::Off);
        player->setLooping(true);
        player->setFile(path);
        player->play();
    }

    test::VirtualClock clock;
    test::ScopedClock scopedClock{clock};
    HostLikeWindow window;
    MediaPlayer* player = nullptr;
};

TEST_F(WindowControlWithPlayers, TheWindowGoesAtOnceAndClosesOnceThePlayersAreTornDown)
{
    test::SandboxClip clip;
    play(clip.path());
    QSignalSpy frames(player, &MediaPlayer::frameChanged);
    // A first frame shows that playback has really started before destroy is called.
    ASSERT_TRUE(QTest::qWaitFor([&] { return frames.count() > 0; }, test::kMediaWaitMs));

    // destroy hides the window at once but holds the accepted close back while isClosingMedia is
    // true.
    control().destroy();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.closes, 0);
    EXPECT_TRUE(control().isClosingMedia());

    // The close arrives once the players are torn down, and it is counted exactly once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.closes == 1; }, test::kWaitMs));
    EXPECT_FALSE(control().isClosingMedia());
    EXPECT_FALSE(MediaEngine::closeAll([] {})) << "a player was left to tear down";
    // The player is gone beneath its object, which is still used and destroyed as ever.
    frames.clear();
    // Calls on the player object after its teardown must not bring frames back.
    player->pause();
    player->play();
    QTest::qWait(300);
    EXPECT_EQ(frames.count(), 0);
    EXPECT_EQ(window.closes, 1);
}

TEST_F(WindowControlWithPlayers, WithTheMediaThreadHeldTheWindowClosesWhenTheBoundPasses)
{
    QTemporaryDir dir;
    const QByteArray pipe = QFile::encodeName(dir.filePath(QStringLiteral("never_written")));
    // Opening a FIFO for reading blocks until a writer appears, so the player's open holds the
    // media thread.
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    play(QString::fromLocal8Bit(pipe));
    ASSERT_TRUE(QTest::qWaitFor(&test::mediaThreadWaitsInOpen, test::kMediaWaitMs));

    control().destroy();
    EXPECT_FALSE(window.isVisible());
    // The bound is checked at both sides on the virtual clock: one millisecond short gives no
    // close, and the last millisecond gives exactly one.
    clock.advance(std::chrono::milliseconds(WindowControl::kMediaCloseBoundMs - 1));
    EXPECT_EQ(window.closes, 0);
    clock.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(window.closes, 1);
    EXPECT_FALSE(control().isClosingMedia());

    // Released (each opening of the pipe waits for a writer), the media thread tears the player down as
    // it was asked to, which closes nothing again.
    const auto tornDown = std::make_shared<bool>(false);
    // closeAll returns true here because the held player is still waiting for teardown; the
    // callback records when that is done.
    ASSERT_TRUE(MediaEngine::closeAll([tornDown] { *tornDown = true; }));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // A non-blocking write-only open fails while no reader waits, so it is retried on each
            // poll until the player's open is reading, then closed at once.
            const int writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
            if (writer >= 0)
                ::close(writer);
            return *tornDown;
        },
        test::kWaitMs));
    // The late teardown must not close the window a second time.
    EXPECT_EQ(window.closes, 1);
}

} // namespace
} // namespace velantis
