// The video preview page over a navigator, playing the sandbox's real clip: opening, the end of the
// video, mute, the description card, saving a copy and sharing.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "features/video_preview/video_preview_screen.h"
#include "features/video_preview/video_preview_screen_state.h"
#include "platform/app_exception.h"
#include "platform/desktop_helper.h"
#include "platform/file_share.h"
#include "platform/media_backend.h"
#include "platform/paths.h"
#include "support/fake_file_dialogs.h"
#include "support/sandbox_clip.h"
#include "support/scoped_env.h"
#include "support/screen_settled.h"
#include "support/screenshot.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/apply_theme.h"
#include "ui/elided_label.h"
#include "ui/media_player.h"
#include "ui/navigator.h"
#include "ui/snack_bar.h"

namespace velantis::test {
namespace {

// Every wait on playback, saving or sharing in this file uses the media bound rather than
// test::kWaitMs, which here only bounds window exposure.
constexpr int kTimeout = kMediaWaitMs;

// FileShare that records each call and answers with a set outcome, or throws a set failure.
class RecordingShare final : public FileShare {
public:
    // The path, the text and the callback are recorded before the failure check, so a call that
    // throws is still counted in shared and laters.
    QCoro::Task<Outcome> shareFile(QString path, QString text, Later later) override
    {
        shared.append({path, text});
        laters.append(std::move(later));
        if (!failure.isEmpty())
            throw AppException(failure);
        co_return outcome;
    }
    QList<std::pair<QString, QString>> shared;
    // Kept so a test can report what a helper did after the share returned, by calling the stored
    // callback itself.
    QList<Later> laters;
    // Non-empty makes every following call throw an AppException with this text instead of
    // returning outcome.
    QString failure;
    Outcome outcome = Outcome::Handed;
};

class VideoPreview : public ::testing::Test {
protected:
    // The recording share is installed as the FileShare instance for the whole test, and the
    // navigator is shown and waited on until exposed so clicks and grabs reach it.
    void SetUp() override
    {
        MediaBackend::initialize();
        applyTheme(*qApp, AppTheme::lightTheme());
        FileShare::setInstance(&share);
        root = new QWidget;
        navigator = new Navigator(root);
        navigator->resize(1000, 760);
        navigator->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(navigator, test::kWaitMs));
    }
    // The share instance is cleared before the fixture's share member is destroyed, and the
    // application style sheet is reset so one test's theme does not carry into the next.
    void TearDown() override
    {
        delete navigator;
        FileShare::setInstance(nullptr);
        qApp->setStyleSheet(QString());
    }

    // Pushes a preview page for path with a fixed id, which the save dialog's proposed name
    // reuses, lets the push take effect, then takes the navigator's top page; the returned state
    // belongs to that page and lives only as long as it does.
    VideoPreviewScreenState& open(const QString& path, const QString& description = QStringLiteral("Đầm đỏ"))
    {
        VideoPreviewScreen::push(root, path, QStringLiteral("1700000000000_0"), description);
        QCoreApplication::processEvents();
        screen = qobject_cast<VideoPreviewScreen*>(navigator->top());
        EXPECT_NE(screen, nullptr);
        return *screen->state();
    }
    // Runs the event loop until condition holds or kTimeout passes; false means it timed out.
    static bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, kTimeout);
    }
    // Empty when no snack bar is showing on the navigator.
    QString snackText() const
    {
        SnackBar* snack = SnackBar::current(navigator);
        return snack ? snack->text() : QString();
    }

    SandboxClip clip;
    RecordingShare share;
    FakeFileDialogs dialogs;
    QWidget* root = nullptr;
    Navigator* navigator = nullptr;
    // A guarded pointer, so it reads null once the page has been deleted.
    QPointer<VideoPreviewScreen> screen;
};

TEST_F(VideoPreview, ASpinnerShowsUntilTheVideoIsOpenThenItPlaysOnceAndTheDiscReturnsAtTheEnd)
{
    VideoPreviewScreenState& state = open(clip.path());
    EXPECT_TRUE(state.loadingView()->isVisible());
    EXPECT_FALSE(state.isInitialized);
    ASSERT_TRUE(waitFor([&] { return state.isInitialized && state.isPlaying; }));
    EXPECT_FALSE(state.loadingView()->isVisible());
    EXPECT_FALSE(state.playDisc()->isVisible()) << "no disc while it plays";
    EXPECT_FALSE(state.player->isLooping());

    // Seeks to 150 ms before the end, clamped at 0 for a clip shorter than that, so playback
    // reaches its end quickly.
    state.player->setPosition(std::max<qint64>(0, state.player->duration() - 150));
    ASSERT_TRUE(waitFor([&] { return !state.isPlaying; }));
    EXPECT_TRUE(state.playDisc()->isVisible());
    // After another 300 ms the video is still stopped, which would not hold had it started over.
    QTest::qWait(300);
    EXPECT_FALSE(state.isPlaying) << "it does not loop";

    QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("previewSurface")), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return state.isPlaying; })) << "a tap on the video plays it again";
}

TEST_F(VideoPreview, TheMuteChipSwitchesTheSoundOffAndOnAgain)
{
    VideoPreviewScreenState& state = open(clip.path());
    ASSERT_TRUE(waitFor([&] { return state.isInitialized; }));
    // Each click flips the mute state; the volume follows as 0 when muted and 100 when not.
    QTest::mouseClick(state.muteChip(), Qt::LeftButton);
    EXPECT_TRUE(state.isMuted);
    EXPECT_EQ(state.player->volume(), 0);
    QTest::mouseClick(state.muteChip(), Qt::LeftButton);
    EXPECT_FALSE(state.isMuted);
    EXPECT_EQ(state.player->volume(), 100);
}

TEST_F(VideoPreview, TheDescriptionCardShowsOnlyWithADescriptionOfAtMostThreeLines)
{
    // An empty description hides the card.
    VideoPreviewScreenState& state = open(clip.path(), QString());
    EXPECT_FALSE(state.descriptionCard()->isVisible());
    // The first page is popped so the next open finds the new page on top.
    navigator->pop(screen);
    // Sixty repeats give far more text than three lines can hold.
    VideoPreviewScreenState& described = open(clip.path(), QStringLiteral("Áo dài lụa ").repeated(60));
    // The extra turn lets the card lay out, so the label has a width to break and elide its text
    // against.
    QCoreApplication::processEvents();
    EXPECT_TRUE(described.descriptionCard()->isVisible());
    const QStringList lines = described.descriptionLabel()->shownLines();
    EXPECT_EQ(lines.size(), 3);
    // The last shown line ends in an ellipsis, U+2026, the mark that the text was cut.
    EXPECT_TRUE(lines.constLast().endsWith(QChar(0x2026))) << lines.constLast().toStdString();
}

TEST_F(VideoPreview, SavingACopy)
{
    // The clip's bytes are read up front so both the copy and the clip after a copy onto itself
    // can be compared against them.
    QTemporaryDir folder;
    const QString copy = QDir(folder.path()).filePath(QStringLiteral("copy.mp4"));
    QFile source(clip.path());
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const QByteArray bytes = source.readAll();
    source.close();
    VideoPreviewScreenState& state = open(clip.path());

    // A nullopt answer acts as a cancelled save dialog.
    dialogs.queueSaveFile(std::nullopt);
    QTest::mouseClick(state.downloadButton(), Qt::LeftButton);
    // Gives the cancelled save time to post anything it would show.
    QTest::qWait(50);
    EXPECT_FALSE(state.isSaving);
    EXPECT_EQ(snackText(), QString()) << "a cancelled dialog shows nothing";
    ASSERT_EQ(dialogs.calls().size(), 1);
    EXPECT_EQ(dialogs.calls()[0].title, QStringLiteral("Chọn nơi lưu video"));
    // The proposed name is built from the id that open() passed.
    EXPECT_EQ(dialogs.calls()[0].proposedName, QStringLiteral("velantis_1700000000000_0.mp4"));

    // While the dialog shows nothing is being saved yet, and a second press opens no second dialog.
    dialogs.setHeld(true);
    dialogs.queueSaveFile(std::nullopt);
    QTest::mouseClick(state.downloadButton(), Qt::LeftButton);
    // While the held dialog is open nothing is saving yet and the button keeps its idle label.
    EXPECT_FALSE(state.isSaving);
    EXPECT_EQ(state.downloadButton()->text(), QStringLiteral("Tải về"));
    QTest::mouseClick(state.downloadButton(), Qt::LeftButton);
    // Two calls in all: the cancelled one before and the held one; the second press while held
    // added none.
    EXPECT_EQ(dialogs.calls().size(), 2);
    dialogs.release(); // cancelled
    // The held dialog was answered with the nullopt queued before the press, so the button returns
    // to its idle label and is enabled.
    EXPECT_FALSE(state.isSaving);
    EXPECT_EQ(state.downloadButton()->text(), QStringLiteral("Tải về"));
    EXPECT_TRUE(state.downloadButton()->isEnabled());
    QTest::qWait(20);
    EXPECT_EQ(snackText(), QString());

    // The saving state starts once the path is chosen.
    dialogs.queueSaveFile(copy);
    // With the dialog still held the chosen path is not yet known, so saving has not begun.
    QTest::mouseClick(state.downloadButton(), Qt::LeftButton);
    EXPECT_FALSE(state.isSaving);
    // Holding is switched off before release so the later dialogs in this test answer at once.
    dialogs.setHeld(false);
    dialogs.release();
    // Saving starts inside release(), as the save resumes with the chosen path; the button shows
    // its busy label and stays disabled until the copy ends.
    EXPECT_TRUE(state.isSaving);
    EXPECT_EQ(state.downloadButton()->text(), QStringLiteral("Đang lưu..."));
    EXPECT_FALSE(state.downloadButton()->isEnabled());
    ASSERT_TRUE(waitFor([&] { return !state.isSaving; }));
    // Success shows the destination path in a green snack bar.
    EXPECT_EQ(snackText(), QStringLiteral("Video đã lưu: ") + copy);
    EXPECT_EQ(SnackBar::current(navigator)->kind(), SnackBar::Kind::Green);
    QFile saved(copy);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), bytes);
    EXPECT_EQ(state.downloadButton()->text(), QStringLiteral("Tải về"));

    // Choosing the video itself: it is copied onto itself whole.
    dialogs.queueSaveFile(clip.path());
    QTest::mouseClick(state.downloadButton(), Qt::LeftButton);
    // The wait also requires a snack naming the clip's own path, so it cannot pass on the snack
    // left by the previous save.
    ASSERT_TRUE(waitFor([&] { return !state.isSaving && snackText().endsWith(clip.path()); }));
    QFile itself(clip.path());
    ASSERT_TRUE(itself.open(QIODevice::ReadOnly));
    EXPECT_EQ(itself.readAll(), bytes);

    // A file inside folders that do not exist cannot be written, so this save fails.
    dialogs.queueSaveFile(QDir(folder.path()).filePath(QStringLiteral("missing/dir/x.mp4")));
    QTest::mouseClick(state.downloadButton(), Qt::LeftButton);
    // Waiting on the short prefix first lets the following check print the whole text when the
    // longer prefix differs.
    ASSERT_TRUE(waitFor(
        [&] { return !state.isSaving && snackText().startsWith(QStringLiteral("Lỗi lưu video: ")); }));
    EXPECT_TRUE(snackText().startsWith(QStringLiteral("Lỗi lưu video: Exception: ")))
        << snackText().toStdString();
    // A failed save leaves the button usable again.
    EXPECT_TRUE(state.downloadButton()->isEnabled());
}

TEST_F(VideoPreview, SharingHandsTheFileWithItsTextAndShowsAFailure)
{
    VideoPreviewScreenState& state = open(clip.path());
    // The first share returns Handed, which shows no snack.
    QTest::mouseClick(state.shareButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(share.shared.size(), 1);
    EXPECT_EQ(share.shared[0].first, clip.path());
    EXPECT_EQ(share.shared[0].second, QStringLiteral("Video Velantis 🎬✨"));
    EXPECT_EQ(snackText(), QString());

    // FolderOpened is reported with a green snack.
    share.outcome = FileShare::Outcome::FolderOpened;
    QTest::mouseClick(state.shareButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(snackText(), QStringLiteral("Đã mở thư mục chứa video"));
    EXPECT_EQ(SnackBar::current(navigator)->kind(), SnackBar::Kind::Green);

    // From here every call throws; the page shows the exception text after a red prefix.
    share.failure = QStringLiteral("Không có ứng dụng");
    QTest::mouseClick(state.shareButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(snackText(), QStringLiteral("Lỗi chia sẻ: Exception: Không có ứng dụng"));
    EXPECT_EQ(SnackBar::current(navigator)->kind(), SnackBar::Kind::Red);
}

// A share counted as handed over whose helper fails afterwards: the page says what came of it while
// it is shown, and nothing once it has been closed.
TEST_F(VideoPreview, WhatASharesHelperDoesAfterTheShareCompletedIsShownWhileThePageIs)
{
    // share.outcome is still Handed, so the share completes with nothing shown but leaves its
    // later callback behind.
    VideoPreviewScreenState& state = open(clip.path());
    QTest::mouseClick(state.shareButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(share.laters.size(), 1);
    ASSERT_TRUE(share.laters[0]);
    EXPECT_TRUE(state.shareButton()->isEnabled());
    EXPECT_EQ(snackText(), QString());

    // LaterOutcome is built here both from an Outcome and from an exception pointer; each case
    // expects its own snack.
    const struct {
        const char* name;
        FileShare::LaterOutcome outcome;
        QString text;
        SnackBar::Kind kind;
    } cases[] = {
        {"the folder opened after all", FileShare::Outcome::FolderOpened,
         QStringLiteral("Đã mở thư mục chứa video"), SnackBar::Kind::Green},
        {"its opener failed too", std::make_exception_ptr(AppException(QStringLiteral("Không có ứng dụng"))),
         QStringLiteral("Lỗi chia sẻ: Exception: Không có ứng dụng"), SnackBar::Kind::Red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The same callback is called once per case, and each call replaces the snack shown.
        share.laters[0](c.outcome);
        QCoreApplication::processEvents();
        EXPECT_EQ(snackText(), c.text);
        EXPECT_EQ(SnackBar::current(navigator)->kind(), c.kind);
    }

    // Back closes the page; the deferred deletion is then run so the page is really gone before
    // the late report.
    QTest::mouseClick(state.backButton(), Qt::LeftButton);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(screen.isNull());
    // Any snack left from the cases is dismissed, so the empty check below reflects only the late
    // report.
    if (SnackBar* last = SnackBar::current(navigator))
        last->dismiss();
    // The callback outlives the page; reporting a failure through it now must show nothing.
    share.laters[0](cases[1].outcome);
    QApplication::processEvents();
    EXPECT_EQ(snackText(), QString());
}

// The desktop's own share, with scripted helpers that run until the test lets them end (at most a
// minute) and then exit with their status. A helper still running after 5 s has taken the job: the
// button is usable again, and a press starts a new share. A mail helper that fails after that has the
// folder opened, or, where that fails too, the share fails; either way the page says so then.
TEST_F(VideoPreview, ADesktopWithoutAMailProgramOpensTheFolderOrShowsAShareFailure)
{
    QTemporaryDir bin;
    ASSERT_TRUE(bin.isValid());
    const QString seen = bin.filePath(QStringLiteral("seen.txt"));
    const QString release = bin.filePath(QStringLiteral("release"));
    // Writes an executable shell script named name that logs "$0 $*" to seen, waits until the
    // release file exists or 60 s pass, polling every 20 ms, then logs "ended" and exits with
    // status. The release file is shared, so once it exists every helper, even one started later,
    // ends at once.
    const auto helper = [&](const char* name, const char* status) {
        QFile file(bin.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("#!/bin/sh\necho \"$0 $*\" >> '" + seen.toUtf8() + "'\nend=$(($(date +%s) + 60))\n" +
                   "while [ ! -e '" + release.toUtf8() + "' ] && [ \"$(date +%s)\" -lt \"$end\" ]; do " +
                   "sleep 0.02; done\necho ended >> '" + seen.toUtf8() + "'\nexit " + status + "\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // Reads the log; an absent log counts as empty.
    const auto lines = [&] {
        QFile tried(seen);
        return tried.open(QIODevice::ReadOnly) ? QString::fromUtf8(tried.readAll()) : QString();
    };
    // $0 is the script's full path, so this line and the bare "xdg-email" are matched as
    // substrings of logged lines.
    const QString mailLine = QStringLiteral("xdg-email --body Video Velantis 🎬✨ --attach ") + clip.path();
    const QString folderLine = QStringLiteral("xdg-open ") + QFileInfo(clip.path()).absolutePath();
    const QString failed =
        QStringLiteral("Lỗi chia sẻ: Exception: Máy này không có ứng dụng nào để chia sẻ tệp");
    // mailStatus and folderStatus are the exit statuses of the mail and folder helpers; "0" is
    // success.
    const struct {
        const char* name;
        const char* mailStatus;
        const char* folderStatus;
        // Whether the mail helper ends within the wait; otherwise only after it.
        bool mailEndsInTime;
        // The text once every helper has ended; "" for none.
        QString text;
        SnackBar::Kind kind;
    } cases[] = {
        {"a mail program that runs on", "0", "0", false, QString(), SnackBar::Kind::Green},
        {"no mail program, known late: the folder opens", "3", "0", false,
         QStringLiteral("Đã mở thư mục chứa video"), SnackBar::Kind::Green},
        {"no mail program, known late: nothing opens the folder", "3", "3", false, failed,
         SnackBar::Kind::Red},
        {"no mail program, known in time: the folder opens", "3", "0", true,
         QStringLiteral("Đã mở thư mục chứa video"), SnackBar::Kind::Green},
        {"no mail program, known in time: nothing opens the folder", "3", "3", true, failed,
         SnackBar::Kind::Red},
    };
    // The scripts find the system's own tools (date, sleep) behind them.
    const ScopedEnv path("PATH", bin.path().toLocal8Bit() + ':' + qgetenv("PATH"));
    // Clears the recording share so the desktop's own share runs the scripted helpers.
    FileShare::setInstance(nullptr);
    // The virtual clock drives the helper wait, so its 5 s bound is crossed by advance() rather
    // than real time.
    VirtualClock clock;
    const ScopedClock scopedClock(clock);
    VideoPreviewScreenState& state = open(clip.path());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts with no log and no release file, and with both helpers rewritten for
        // its statuses.
        QFile::remove(seen);
        QFile::remove(release);
        helper("xdg-email", c.mailStatus);
        helper("xdg-open", c.folderStatus);
        if (SnackBar* last = SnackBar::current(navigator))
            last->dismiss();
        QTest::mouseClick(state.shareButton(), Qt::LeftButton);
        // The mail line appearing in the log shows the mail helper is running.
        ASSERT_TRUE(waitFor([&] { return lines().contains(mailLine); }));
        EXPECT_FALSE(state.shareButton()->isEnabled()) << "the share waits for its helper";
        // This press falls on a disabled button; the later count of one xdg-email line shows it
        // started nothing.
        QTest::mouseClick(state.shareButton(), Qt::LeftButton);
        int shares = 1;
        if (c.mailEndsInTime) {
            // The release file ends the mail helper before the wait is over, so its failure is
            // known in time.
            QFile(release).open(QIODevice::WriteOnly);
        } else {
            // 4999 ms is one short of the wait, so the button must still be disabled; one more
            // millisecond completes it.
            clock.advance(std::chrono::milliseconds(4999));
            // A completed wait resumes the share within these turns; there is nothing else to wait for.
            for (int turn = 0; turn < 3; ++turn)
                QCoreApplication::processEvents();
            EXPECT_FALSE(state.shareButton()->isEnabled()) << "the helper has its 5 s";
            clock.advance(std::chrono::milliseconds(1));
            ASSERT_TRUE(waitFor([&] { return state.shareButton()->isEnabled(); }))
                << "the helper took the job";
            EXPECT_EQ(snackText(), QString()) << "nothing decided while the helper runs";
            EXPECT_EQ(lines().count(QStringLiteral("xdg-email")), 1)
                << "a press while waiting starts nothing";
            if (QLatin1String(c.mailStatus) == QLatin1String("0")) {
                // The first composer may have been closed while its program runs on: a new share.
                QTest::mouseClick(state.shareButton(), Qt::LeftButton);
                ASSERT_TRUE(waitFor([&] { return lines().count(QStringLiteral("xdg-email")) == 2; }));
                // A second share means a second mail helper to count.
                ++shares;
                // A full wait lets the second mail helper take the job too.
                clock.advance(DesktopHelper::kWait);
                ASSERT_TRUE(waitFor([&] { return state.shareButton()->isEnabled(); }));
                EXPECT_EQ(snackText(), QString());
            }
            // Releases every running helper, so a failure known late is reported now.
            QFile(release).open(QIODevice::WriteOnly);
        }
        // A failing mail helper is followed by the folder helper, so each share ends one or two
        // helpers. Example: "no mail program, known late" has shares 1 and helpers 2; "a mail
        // program that runs on" has shares 2 and helpers 2.
        const int helpers = shares * (QLatin1String(c.mailStatus) == QLatin1String("0") ? 1 : 2);
        ASSERT_TRUE(waitFor([&] { return lines().count(QStringLiteral("ended")) == helpers; }))
            << lines().toStdString();
        if (c.text.isEmpty()) {
            // A helper that ends well after the wait has nothing more to say.
            QCoreApplication::processEvents();
            EXPECT_EQ(snackText(), QString());
        } else {
            ASSERT_TRUE(waitFor([&] { return !snackText().isEmpty(); }));
            EXPECT_EQ(snackText(), c.text);
            EXPECT_EQ(SnackBar::current(navigator)->kind(), c.kind);
        }
        // After every case the button is usable.
        EXPECT_TRUE(state.shareButton()->isEnabled());
        // Each share logs one mail line; the remaining ended helpers were folder helpers.
        EXPECT_EQ(lines().count(mailLine), shares) << lines().toStdString();
        EXPECT_EQ(lines().count(folderLine), helpers - shares) << lines().toStdString();
    }
}

TEST_F(VideoPreview, AFileThatCannotBePlayedKeepsTheSpinnerAndSaysSo)
{
    // An eleven-byte text file written into the sandbox, which the player cannot open.
    const QString broken = clip.writeFile(QStringLiteral("broken.mp4"), QByteArray("not a video", 11));
    VideoPreviewScreenState& state = open(broken);
    ASSERT_TRUE(
        waitFor([&] { return snackText().startsWith(QStringLiteral("Lỗi phát video: Exception: ")); }));
    // The failure leaves the page uninitialized with its spinner still shown.
    EXPECT_FALSE(state.isInitialized);
    EXPECT_TRUE(state.loadingView()->isVisible());
}

TEST_F(VideoPreview, BackAndNewCloseThePageAndNothingIsShownAfterwards)
{
    VideoPreviewScreenState& first = open(clip.path());
    // Back pops the page at once, leaving the navigator empty.
    QTest::mouseClick(first.backButton(), Qt::LeftButton);
    EXPECT_EQ(navigator->depth(), 0);
    VideoPreviewScreenState& second = open(clip.path());
    // The save dialog is held so the save is still waiting when the page closes.
    dialogs.setHeld(true);
    // The target sits next to the clip, so its absence at the end shows no copy was written.
    const QString never = QFileInfo(clip.path()).dir().filePath(QStringLiteral("never.mp4"));
    dialogs.queueSaveFile(never);
    QTest::mouseClick(second.downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return dialogs.waitingCount() == 1; })) << "the save dialog shows";
    // New closes the page while the save still waits in its dialog.
    QTest::mouseClick(second.newButton(), Qt::LeftButton);
    EXPECT_EQ(navigator->depth(), 0);
    // The page closed goes with the next turn of the event loop.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialogs.release();
    // The save resumes inside release(), finds its page gone and ends; anything it posted comes now.
    EXPECT_EQ(dialogs.waitingCount(), 0);
    QApplication::processEvents();
    EXPECT_EQ(snackText(), QString());
    // No file was written at the chosen path.
    EXPECT_FALSE(QFile::exists(never));
}

TEST_F(VideoPreview, Screenshot)
{
    VideoPreviewScreenState& state = open(clip.path());
    // A decoded frame must exist so the grab shows video rather than an empty surface.
    ASSERT_TRUE(waitFor([&] { return state.isInitialized && !state.player->frameImage().isNull(); }));
    state.player->pause();
    // The play button's change of look runs to its end.
    ASSERT_TRUE(waitFor([&] { return !state.player->isPlaying() && animationsSettled(*navigator); }));
    // A last turn lets any repaint after the animations land before the grab.
    QApplication::processEvents();
    EXPECT_TRUE(saveScreenshot(navigator->grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                               QStringLiteral("video_preview")));
}

} // namespace
} // namespace velantis::test
