// The workflow screen's two video players over the sandbox's real clip: the property panel's inline
// preview and the full-screen dialog, each playing from a temporary folder of its own that is gone
// once the player is.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "core/theme/app_theme.h"
#include "features/dashboard/tools/workflow/wf_inline_player.h"
#include "features/dashboard/tools/workflow/wf_video_fullscreen.h"
#include "platform/media_backend.h"
#include "platform/paths.h"
#include "support/debug_console.h"
#include "support/open_dialogs.h"
#include "support/sandbox_clip.h"
#include "support/screenshot.h"
#include "support/started_task.h"
#include "support/temp_root.h"
#include "support/wait_bound.h"
#include "ui/apply_theme.h"
#include "ui/media_controls_bar.h"
#include "ui/media_player.h"
#include "ui/media_player_view.h"
#include "ui/modal_dialog.h"

namespace velantis::test {
namespace {

// Tests the workflow screen's inline video preview and its full-screen video dialog against the
// sandbox clip's bytes, inside a shown 1280 x 720 window. The fixture initialises the media
// backend and light theme, reads the clip once, and after each test rejects any dialog left open
// and waits until no playback folder of either prefix remains in the temporary folder. Each test
// builds players or starts the full-screen call, waits on readiness, looping, signals or
// completion, then checks folders, files, geometry and grabbed pixels. The failure cases check
// that a run with nothing to play leaves no folder and, for the dialog, shows none.
constexpr int kTimeout = kMediaWaitMs;

// Returns an empty array if the clip cannot be opened, which the ASSERT in SetUp turns into a
// failed test rather than players fed nothing.
QByteArray clipBytes()
{
    const SandboxClip clip;
    QFile file(clip.path());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class WfVideoPlayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The backend is initialised and the theme applied before any player exists; the window
        // must be exposed before tests grab it or rely on its geometry.
        MediaBackend::initialize();
        applyTheme(*qApp, AppTheme::lightTheme());
        clip = clipBytes();
        ASSERT_FALSE(clip.isEmpty());
        window.setAutoFillBackground(true);
        // This page colour is the one the full-screen test expects to see darkened under the
        // barrier.
        window.setPalette(QPalette(QColor(0xFA, 0xF8, 0xF5)));
        window.resize(1280, 720);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, test::kWaitMs));
    }
    void TearDown() override
    {
        // Rejecting leftover dialogs first means the folder check below also covers a dialog that
        // a failing test never closed.
        for (ModalDialog* dialog : openDialogs<ModalDialog>(window))
            dialog->reject();
        // Nothing of a playback outlives it.
        EXPECT_TRUE(QTest::qWaitFor([this] { return folders().isEmpty(); }, kTimeout))
            << folders().join(", ").toStdString();
        // Resets the application style sheet so the next test does not start with this one's
        // theme.
        qApp->setStyleSheet(QString());
    }

    // The playback folders in the temporary folder, either kind.
    QStringList folders() const
    {
        // Only directories are listed; the inline preview uses the wf_preview_ prefix and the
        // full-screen dialog wf_video_.
        return QDir(Paths::temporaryDir())
            .entryList({QStringLiteral("wf_preview_*"), QStringLiteral("wf_video_*")}, QDir::Dirs);
    }
    static bool waitFor(const std::function<bool()>& condition)
    {
        return QTest::qWaitFor(condition, kTimeout);
    }
    // The tests expect the clip to be written under this one fixed name inside each playback
    // folder.
    static QString fileIn(const QString& folder) { return folder + QStringLiteral("/preview.mp4"); }

    TempRoot root;
    QByteArray clip;
    QWidget window;
};

TEST_F(WfVideoPlayers, InlinePlayersPlayTheClipLoopingEachFromAFolderOfItsOwn)
{
    // Two players with the same bytes show that each gets a folder of its own rather than sharing
    // one.
    auto* first = new WfInlinePlayer(clip, &window);
    auto* second = new WfInlinePlayer(clip, &window);
    first->setGeometry(20, 20, 220, first->height());
    second->setGeometry(20, 260, 220, second->height());
    first->show();
    second->show();
    // While loading the player is 180 high; once ready it is 160, as checked in the loop below.
    EXPECT_EQ(first->height(), 180);
    EXPECT_FALSE(first->isReady());

    ASSERT_TRUE(waitFor([&] { return first->isReady() && second->isReady(); }));
    EXPECT_NE(first->folder(), second->folder());
    for (WfInlinePlayer* player : {first, second}) {
        EXPECT_TRUE(QFileInfo(player->folder()).fileName().startsWith(QStringLiteral("wf_preview_")));
        EXPECT_EQ(QFileInfo(player->folder()).path(), Paths::temporaryDir());
        QFile file(fileIn(player->folder()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), clip);
        EXPECT_EQ(player->height(), 160);
        EXPECT_TRUE(player->player()->isLooping());
        EXPECT_EQ(player->player()->source(), QUrl::fromLocalFile(fileIn(player->folder())));
        EXPECT_TRUE(player->view()->isVisible());
        EXPECT_FALSE(player->view()->controlsVisible());
    }
    // Exactly two: one folder for each live player, nothing else left behind.
    EXPECT_EQ(folders().size(), 2);

    // It goes round and round, and the picture is drawn in place of the loading box.
    QSignalSpy looped(first->player(), &MediaPlayer::looped);
    // The looped signal proves playback reached the end and wrapped around at least once.
    ASSERT_TRUE(waitFor([&] { return !looped.isEmpty(); }));
    EXPECT_TRUE(first->player()->isPlaying());
    const QImage drawn = first->grab().toImage();
    // 0xF5F5F5 is the loading box's fill, so a different centre pixel means a video frame is
    // drawn.
    EXPECT_NE(drawn.pixelColor(drawn.rect().center()).rgb(), QColor(0xF5, 0xF5, 0xF5).rgb());
    EXPECT_GT(qGray(drawn.pixel(0, 0)), 240) << "a rounded corner shows the page";
    // Just inside the rounded corner the box is black, unlike the page at pixel (0, 0).
    EXPECT_EQ(drawn.pixelColor(8, 8).rgb(), QColor(Qt::black).rgb());
    EXPECT_TRUE(saveScreenshot(window.grab(QRect(0, 0, 260, 440)).toImage(),
                               QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                               QStringLiteral("workflow_inline_players")));

    const QString firstFolder = first->folder();
    delete first;
    // Removal is awaited rather than checked at once, since it may finish after the delete
    // returns.
    ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(firstFolder); }));
    EXPECT_TRUE(QFileInfo::exists(fileIn(second->folder()))) << "the other one plays on";
    delete second;
}

TEST_F(WfVideoPlayers, AnInlinePlayerDeletedWhileItsFileIsWrittenLeavesNoFolder)
{
    auto* player = new WfInlinePlayer(clip, &window);
    const QString folder = player->folder();
    ASSERT_FALSE(folder.isEmpty());
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Deleting before the event loop runs checks that an unfinished write still ends with its
    // folder removed.
    delete player; // the write is still on its way: nothing has run the event loop yet
    ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(folder); }));
}

TEST_F(WfVideoPlayers, WhatCannotBeWrittenOrPlayedKeepsTheLoadingLookAndLeavesNoFolder)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool writable;
    };
    // The first case gets a folder but cannot play; the second can make no folder at all, so its
    // folder stays empty.
    const Case cases[] = {
        {"not a video", QByteArray("this is not a video at all").repeated(40), true},
        {"no temporary folder", clip, false},
    };
    const QString temporary = Paths::temporaryDir();
    for (const Case& c : cases) {
        // The console captures log lines so the test can require exactly one error report per
        // case.
        DebugConsole console;
        QFile blocker(root.path() + QStringLiteral("/blocked"));
        if (!c.writable) {
            // A file where the temporary folder should be: no folder can be made in it.
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            blocker.close();
            Paths::setOverride(Paths::Kind::Temporary, blocker.fileName());
        }
        auto* player = new WfInlinePlayer(c.bytes, &window);
        player->setGeometry(20, 20, 220, player->height());
        player->show();
        const auto reported = [&] {
            return console.lines().filter(QStringLiteral("InlineVideoPlayer error: ")).size() == 1;
        };
        // Exactly one report is required: a second would mean the failure was reported twice.
        ASSERT_TRUE(waitFor(reported)) << c.name << ": " << console.lines().join('\n').toStdString();
        // The report ends the work on these bytes: a player that failed reports nothing more, and one
        // never given a file has nothing to open. What was posted before the report arrives now.
        ASSERT_FALSE(player->player()->isPlaying()) << c.name;
        // Processing events here delivers anything queued before the report, so the checks below
        // see the final state.
        QApplication::processEvents();
        EXPECT_FALSE(player->isReady()) << c.name;
        EXPECT_EQ(player->height(), 180) << c.name;
        EXPECT_EQ(player->folder().isEmpty(), !c.writable) << c.name;
        const QImage drawn = player->grab().toImage();
        EXPECT_EQ(drawn.pixelColor(4, 4).rgb(), QColor(0xF5, 0xF5, 0xF5).rgb()) << c.name;
        EXPECT_FALSE(player->view()->isVisible()) << c.name;
        const QString folder = player->folder();
        delete player;
        // Only the writable case made a folder, so only it has one to wait on.
        if (c.writable) {
            EXPECT_TRUE(waitFor([&] { return !QFileInfo::exists(folder); })) << c.name;
        }
        // The override is restored every iteration so the next case and TearDown's folder check
        // use the real temporary folder.
        Paths::setOverride(Paths::Kind::Temporary, temporary);
        blocker.remove();
    }
}

TEST_F(WfVideoPlayers, TheFullScreenVideoPlaysInADialogAndClosingRemovesItsFolder)
{
    // The task stays not done while the dialog is open and completes with its outcome once it
    // closes.
    StartedTask<WfVideoOutcome> shown(showWfVideoFullscreen(&window, clip));
    ASSERT_TRUE(waitFor([&] { return !openDialogs<ModalDialog>(window).isEmpty(); }));
    ModalDialog* dialog = openDialogs<ModalDialog>(window).first();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("wfVideoDialog"));
    ASSERT_EQ(folders().size(), 1);
    EXPECT_TRUE(folders().first().startsWith(QStringLiteral("wf_video_")));
    // Exactly one wf_video_ folder exists here, so the first listed entry is this dialog's.
    const QString folder = Paths::temporaryDir() + u'/' + folders().first();
    EXPECT_TRUE(QFileInfo::exists(fileIn(folder)));

    // At most 900 x 600, centred, the video with its controls bar, the close button in the corner.
    EXPECT_EQ(dialog->body()->geometry(), QRect(190, 60, 900, 600));
    auto* view = dialog->findChild<MediaPlayerView*>(QStringLiteral("wfVideoView"));
    auto* close = dialog->findChild<QWidget*>(QStringLiteral("wfVideoClose"));
    ASSERT_TRUE(view && close);
    EXPECT_TRUE(view->controlsVisible());
    EXPECT_EQ(view->mapTo(dialog->body(), QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(view->size(), QSize(900, 600));
    const QRect closeAt(close->mapTo(dialog->body(), QPoint(0, 0)), close->size());
    EXPECT_EQ(closeAt.top(), 8);
    // right() is x + width - 1, so 900 - 1 - right() is the gap to the body's right edge.
    EXPECT_EQ(900 - 1 - closeAt.right(), 8);
    ASSERT_NE(view->player(), nullptr);
    EXPECT_TRUE(view->player()->isLoaded());
    ASSERT_TRUE(
        waitFor([&] { return !view->player()->frameImage().isNull() && view->player()->position() > 0; }));

    // A smaller window keeps the margin of 24.
    window.resize(900, 560);
    QApplication::processEvents();
    // At 900 x 560 the box shrinks to 900 - 2 * 24 = 852 by 560 - 2 * 24 = 512 at (24, 24).
    EXPECT_EQ(dialog->body()->geometry(), QRect(24, 24, 852, 512));
    window.resize(1280, 720);
    QApplication::processEvents();

    const QImage drawn = window.grab().toImage();
    EXPECT_TRUE(saveScreenshot(drawn, QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                               QStringLiteral("workflow_video_fullscreen_1280x720")));
    // The barrier: black at 87 % over the page.
    const QColor page(0xFA, 0xF8, 0xF5);
    const QColor barrier = drawn.pixelColor(10, 10);
    // Black at alpha 0xDD over red 0xFA gives 250 * 34 / 255, about 33; a tolerance of 2 absorbs
    // rounding.
    EXPECT_NEAR(barrier.red(), qRound(page.red() * (255 - 0xDD) / 255.0), 2);
    // The box's rounded corner shows the barrier; the box itself is black.
    EXPECT_EQ(drawn.pixelColor(190 + 1, 60 + 1).rgb(), barrier.rgb());
    EXPECT_EQ(drawn.pixelColor(190 + 20, 60 + 300).rgb(), QColor(Qt::black).rgb());
    // The controls bar along the bottom.
    auto* bar = view->findChild<MediaControlsBar*>();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    // The bar's bottom edge maps to y 600, the bottom of the 600-high body.
    EXPECT_EQ(bar->mapTo(dialog->body(), QPoint(0, bar->height())).y(), 600);

    EXPECT_FALSE(shown.done());
    QTest::mouseClick(close, Qt::LeftButton);
    ASSERT_TRUE(waitFor([&] { return shown.done(); }));
    EXPECT_EQ(shown.value(), WfVideoOutcome::Closed);
    // Checked right after completion, without waiting, so removal must happen before the outcome
    // is delivered.
    EXPECT_FALSE(QFileInfo::exists(folder)) << "gone by the time the call completes";
    EXPECT_TRUE(openDialogs<ModalDialog>(window).isEmpty());
}

TEST_F(WfVideoPlayers, TheFullScreenVideoShowsNoDialogForAScreenGoneOrBytesThatDoNotPlay)
{
    struct Case {
        const char* name;
        bool playable;
        WfVideoOutcome outcome;
    };
    const Case cases[] = {
        {"the screen goes while the file is written", true, WfVideoOutcome::ScreenGone},
        {"unplayable bytes", false, WfVideoOutcome::Unplayable},
    };
    for (const Case& c : cases) {
        // A QPointer nulls itself when the widget dies, so the delete at the end of the loop is
        // harmless in the case that already deleted it.
        QPointer<QWidget> screen = new QWidget(&window);
        screen->setGeometry(window.rect());
        screen->show();
        StartedTask<WfVideoOutcome> shown(
            showWfVideoFullscreen(screen, c.playable ? clip : QByteArray("no video here").repeated(50)));
        // Only the playable case loses its screen, so the unplayable case's outcome comes from the
        // bytes alone.
        if (c.playable)
            delete screen; // the write is still on its way
        // The folder already exists before any event is processed, so it is created within the
        // call itself.
        EXPECT_EQ(folders().size(), 1) << c.name;
        const QString folder = Paths::temporaryDir() + u'/' + folders().value(0);
        bool dialogShown = false;
        ASSERT_TRUE(waitFor([&] {
            // The flag is sticky so a dialog that appears and vanishes between polls is still
            // caught.
            dialogShown = dialogShown || !openDialogs<ModalDialog>(window).isEmpty();
            return shown.done();
        })) << c.name;
        EXPECT_EQ(shown.value(), c.outcome) << c.name;
        EXPECT_FALSE(dialogShown) << c.name;
        EXPECT_FALSE(QFileInfo::exists(folder)) << c.name;
        EXPECT_TRUE(folders().isEmpty()) << c.name;
        delete screen;
    }
    // A screen already gone writes nothing at all.
    StartedTask<WfVideoOutcome> none(showWfVideoFullscreen(nullptr, clip));
    // No wait is needed: with a null screen the call is already done when it returns.
    ASSERT_TRUE(none.done());
    EXPECT_EQ(none.value(), WfVideoOutcome::ScreenGone);
    EXPECT_TRUE(folders().isEmpty());
}

} // namespace
} // namespace velantis::test
