// The video history over a real library folder: the header and states, the cards' texts, their
// muted looping players (only near the view), taps, the full-screen page, and deleting.
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "features/dashboard/dashboard_fixture.h"
#include "features/dashboard/tool_tab.h"
#include "features/dashboard/tools/video_history/inline_video_card.h"
#include "features/dashboard/tools/video_history/video_history_panel.h"
#include "features/video_preview/video_preview_screen.h"
#include "platform/media_backend.h"
#include "support/run_task.h"
#include "support/sandbox_clip.h"
#include "support/screen_settled.h"
#include "support/screenshot.h"
#include "support/wait_bound.h"
#include "ui/app_button.h"
#include "ui/confirm_dialog.h"
#include "ui/elided_label.h"
#include "ui/media_player.h"
#include "ui/navigator.h"
#include "ui/virtual_grid.h"

namespace velantis::test {
namespace {

// Waits here are bounded by the media wait, since they wait on players opening, starting or being
// let go as well as on widgets.
constexpr int kTimeout = kMediaWaitMs;

// A library folder of its own, filled with copies of the sandbox's clip.
class Library {
public:
    // Points the Documents path at a temporary folder for the object's lifetime, so the panel
    // lists only what the test stores. documents_ is built before the body runs, so its path
    // exists when the override is set.
    Library() { Paths::setOverride(Paths::Kind::Documents, documents_.path()); }
    // The override is undone in the destructor body, which runs before the members are destroyed,
    // so nothing points at the temporary folder when it is removed.
    ~Library() { Paths::reset(); }

    // store writes every file here, named after the video id: "<id>.mp4", "<id>.json" and
    // "<id>_thumb.jpg".
    QString folder() const { return documents_.path() + QStringLiteral("/velantis_videos"); }

    // Stores `id` as made `age` before `now`, with its metadata and, when asked, a thumbnail.
    void store(const QString& id, const QDateTime& made, const QVariantMap& metadata = {}, bool video = true,
               bool thumbnail = false) const
    {
        // mkpath succeeds when the folder already exists, so each store may call it. A test that
        // stores nothing leaves the folder missing.
        QDir().mkpath(folder());
        if (video) {
            const QString path = folder() + u'/' + id + QStringLiteral(".mp4");
            // QFile::copy does not overwrite an existing file, so storing the same id twice keeps
            // the first copy. The deletion test removes the folder after each round so that its
            // next round copies afresh.
            QFile::copy(clip_.path(), path);
            QFile file(path);
            // The file is opened because setFileTime needs an open file. The cards' age texts
            // follow this time: ago(5 * 60 + 10) reads "5 phút trước".
            file.open(QIODevice::ReadWrite);
            file.setFileTime(made, QFileDevice::FileModificationTime);
        }
        // No .json is written for empty metadata, so such a video has no title or links of its
        // own. Its card then falls back to texts such as "Video #17000000" and "Không có liên
        // kết".
        if (!metadata.isEmpty()) {
            QFile json(folder() + u'/' + id + QStringLiteral(".json"));
            json.open(QIODevice::WriteOnly);
            json.write(QJsonDocument(QJsonObject::fromVariantMap(metadata)).toJson());
        }
        // A solid fill, so that a single pixel read from a drawn card can tell this picture apart
        // from a placeholder or from another video's picture.
        if (thumbnail) {
            QImage image(180, 320, QImage::Format_RGB32);
            image.fill(QColor(0x8E, 0x5A, 0x9B));
            image.save(folder() + u'/' + id + QStringLiteral("_thumb.jpg"));
        }
    }

private:
    // Declared before clip_, so it is built first and destroyed after the clip.
    QTemporaryDir documents_;
    // The clip every stored video is copied from.
    SandboxClip clip_;
};

// Builds the metadata map a card takes: the id, an empty size and a zero creation time, with
// `more` laid over them.
QVariantMap entry(const QString& id, const QVariantMap& more = {})
{
    QVariantMap map{{QStringLiteral("video_id"), id},
                    {QStringLiteral("size_mb"), QString()},
                    {QStringLiteral("created_at"), 0.0}};
    // QMap::insert of a whole map overwrites keys already present, so a caller's "created_at" or
    // "size_mb" replaces the default.
    map.insert(more);
    return map;
}

// The fixture for the panel tests. It initialises the media backend and the light theme, provides
// a VirtualClock that ages are counted against, and provides a Library whose folder the panel
// reads.
class VideoHistory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Initialised before any card can make a player.
        MediaBackend::initialize();
        applyTheme(*qApp, AppTheme::lightTheme());
    }
    void TearDown() override
    {
        // navigator is null when open never ran, and deleting null does nothing.
        delete navigator;
        // Clears the application stylesheet, so no theme is left for the next test.
        qApp->setStyleSheet(QString());
    }

    // The panel on a navigator's root page, listed, its cards in range made (they come a few a turn).
    void open()
    {
        // The create callback only counts presses; the empty-state test reads the count.
        panel = new VideoHistoryPanel([this] { ++createPresses; });
        // The spy exists before the navigator is shown, so a fill sent during the first layout is
        // not missed.
        QSignalSpy filled(panel->grid(), &VirtualGrid::filled);
        navigator = new Navigator(panel);
        // This size decides how many cards are in view and in range. The card positions and the
        // counts of built cards checked later rest on it.
        navigator->resize(1400, 860);
        navigator->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(navigator, test::kWaitMs));
        // Done once listing has ended and either nothing is listed or the grid has reported at
        // least one fill. An empty listing is not waited on for a fill.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return panel->phase() != VideoHistoryPanel::Phase::Loading &&
                       (panel->entries().isEmpty() || !filled.isEmpty());
            },
            kTimeout));
        // Lets events queued around the fill run before the test reads cards.
        QCoreApplication::processEvents();
    }
    // Cards start their players only once they have stayed in view for a moment.
    bool playersStarted() const
    {
        // True only when every built index has a card with a player and at least one index is
        // built. An empty grid therefore never counts as started.
        const QList<int> built = panel->grid()->builtIndexes();
        for (int index : built)
            if (!card(index) || !card(index)->player())
                return false;
        return !built.isEmpty();
    }
    InlineVideoCard* card(int index) const
    {
        // Null when the index is not built or its cell is not an InlineVideoCard; qobject_cast
        // gives null in both cases.
        return qobject_cast<InlineVideoCard*>(panel->grid()->cell(index));
    }
    // Times are counted back from the fixture's VirtualClock rather than read from the system
    // clock.
    QDateTime ago(qint64 seconds) const { return clock.now().addSecs(-seconds); }

    VirtualClock clock;
    // Members are built in declaration order, so clock exists before scopedClock is given it.
    ScopedClock scopedClock{clock};
    Library library;
    QPointer<VideoHistoryPanel> panel;
    // Null until open runs; TearDown deletes it.
    Navigator* navigator = nullptr;
    // Counts calls of the panel's create callback.
    int createPresses = 0;
};

// Traced through the cases: under 60 seconds reads "Vừa xong". After that the text counts whole
// minutes, hours and days with the remainder dropped, so 3599 s gives 59 minutes and 23 h 59 min
// gives 23 hours. A time an hour after `now` also reads "Vừa xong".
TEST(InlineVideoCardTexts, TimeAgo)
{
    // A fixed `now`, so the expected texts do not depend on when the test runs.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000);
    const std::pair<qint64, const char*> cases[] = {
        {0, "Vừa xong"},
        {59, "Vừa xong"},
        {60, "1 phút trước"},
        {3599, "59 phút trước"},
        {3600, "1 giờ trước"},
        {23 * 3600 + 59 * 60, "23 giờ trước"},
        {24 * 3600, "1 ngày trước"},
        {400 * 86400, "400 ngày trước"},
        {-3600, "Vừa xong"},
    };
    // The seconds are streamed with each failure to name the failing case.
    for (const auto& [secondsAgo, expected] : cases)
        EXPECT_EQ(InlineVideoCard::formatTimeAgo(now.addSecs(-secondsAgo), now), QString::fromUtf8(expected))
            << secondsAgo;
}

TEST(InlineVideoCardTexts, TitleAndLinks)
{
    // When clothing_vi is present, it is the title.
    EXPECT_EQ(InlineVideoCard::titleOf(entry(QStringLiteral("1700000000123_0"),
                                             {{QStringLiteral("clothing_vi"), QStringLiteral("Đầm hoa")}})),
              QStringLiteral("Đầm hoa"));
    // Without clothing_vi, the title is "Video #" and the id's first eight characters:
    // "1700000000123_0" gives "Video #17000000". A shorter id such as "abc" is used whole.
    EXPECT_EQ(InlineVideoCard::titleOf(entry(QStringLiteral("1700000000123_0"))),
              QStringLiteral("Video #17000000"));
    EXPECT_EQ(InlineVideoCard::titleOf(entry(QStringLiteral("abc"))), QStringLiteral("Video #abc"));
    const QString model = QStringLiteral("model_name"), scene = QStringLiteral("background_name");
    // Links join the model and background names with " • " and leave out a missing or empty one.
    // With neither, linksOf is empty, while a card then shows "Không có liên kết", as the listing
    // test checks.
    EXPECT_EQ(InlineVideoCard::linksOf(entry("a", {{model, "Mẫu 1"}, {scene, "Studio Zoom"}})),
              QStringLiteral("Mẫu 1 • Studio Zoom"));
    EXPECT_EQ(InlineVideoCard::linksOf(entry("a", {{scene, "Gương Soi"}})), QStringLiteral("Gương Soi"));
    EXPECT_EQ(InlineVideoCard::linksOf(entry("a", {{model, "Mẫu 2"}, {scene, ""}})), QStringLiteral("Mẫu 2"));
    EXPECT_EQ(InlineVideoCard::linksOf(entry("a")), QString());
}

TEST_F(VideoHistory, AnEmptyOrMissingLibraryShowsTheEmptyState)
{
    // Nothing is stored, so the library folder does not exist when the panel lists it.
    open();
    EXPECT_EQ(panel->phase(), VideoHistoryPanel::Phase::Loaded);
    EXPECT_EQ(panel->subtitle()->text(), QStringLiteral("0 video (0 đã tạo)"));
    EXPECT_TRUE(panel->emptyView()->isVisible());
    // The empty view's create button reaches the callback given to the panel.
    QTest::mouseClick(panel->createButton(), Qt::LeftButton);
    EXPECT_EQ(createPresses, 1);
}

TEST_F(VideoHistory, CardsListNewestFirstWithTheirTextsAndPlayMutedAndLooping)
{
    // The older video is stored first and has no metadata, so the card order comes from the times
    // and not from the order of storing.
    library.store(QStringLiteral("1700000000000_0"), ago(2 * 86400));
    library.store(QStringLiteral("1700000000999_0"), ago(5 * 60 + 10),
                  {{QStringLiteral("clothing_vi"), QStringLiteral("Áo dài lụa")},
                   {QStringLiteral("model_name"), QStringLiteral("Mẫu 1")},
                   {QStringLiteral("background_name"), QStringLiteral("Studio Zoom")}});
    open();
    EXPECT_EQ(panel->subtitle()->text(), QStringLiteral("2 video (2 đã tạo)"));
    // Index 0 holds the newer video, made 310 s ago. Minutes are whole, so it reads 5 minutes.
    InlineVideoCard* newest = card(0);
    InlineVideoCard* older = card(1);
    ASSERT_TRUE(newest && older);
    EXPECT_EQ(newest->index(), 0);
    EXPECT_EQ(newest->titleLabel()->text(), QStringLiteral("Áo dài lụa"));
    EXPECT_EQ(newest->linksLabel()->text(), QStringLiteral("Mẫu 1 • Studio Zoom"));
    EXPECT_EQ(newest->ageLabel()->text(), QStringLiteral("5 phút trước"));
    EXPECT_EQ(older->titleLabel()->text(), QStringLiteral("Video #17000000"));
    EXPECT_EQ(older->linksLabel()->text(), QStringLiteral("Không có liên kết"));
    EXPECT_EQ(older->ageLabel()->text(), QStringLiteral("2 ngày trước"));
    // Cards keep a width-to-height ratio near 0.62. The second card's x is the first card's width
    // plus a 16 px gap, so both sit in one row.
    EXPECT_NEAR(double(newest->width()) / newest->height(), 0.62, 0.01);
    EXPECT_EQ(older->x(), newest->width() + 16);

    // Players come only after cards have stayed in view, so they are waited for before their
    // settings are read.
    ASSERT_TRUE(QTest::qWaitFor([this] { return playersStarted(); }, kTimeout));
    // Muted shows both as volume 0 on the player and as the card's own flag.
    EXPECT_EQ(newest->player()->volume(), 0);
    EXPECT_TRUE(newest->player()->isLooping());
    EXPECT_TRUE(newest->isMuted());
    // The sound button is checked once the player reports playing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return newest->player()->isPlaying(); }, kTimeout));
    EXPECT_TRUE(newest->soundButton()->isVisible());
    // One click unmutes and sets the volume to 100.
    QTest::mouseClick(newest->soundButton(), Qt::LeftButton);
    EXPECT_FALSE(newest->isMuted());
    EXPECT_EQ(newest->player()->volume(), 100);
}

TEST_F(VideoHistory, ATapPausesADoubleTapOpensThePreviewAndTheCardStaysPaused)
{
    library.store(QStringLiteral("1700000000000_0"), ago(60),
                  {{QStringLiteral("clothing_vi"), QStringLiteral("Váy xòe")}});
    open();
    InlineVideoCard* only = card(0);
    ASSERT_NE(only, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return only->isPlaying(); }, kTimeout));
    // The centre of previewRect, so the tap lands on the picture rather than on the buttons under
    // it.
    const QPoint middle = only->previewRect().center();
    QTest::mouseClick(only, Qt::LeftButton, {}, middle);
    // The player reports a pause asynchronously, so the pause is waited for rather than read at
    // once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !only->isPlaying(); }, kTimeout)) << "a single tap pauses";
    EXPECT_FALSE(only->soundButton()->isVisible());
    QTest::mouseClick(only, Qt::LeftButton, {}, middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return only->isPlaying(); }, kTimeout));

    // A double click pushes a VideoPreviewScreen carrying the card's id, clothing description and
    // file path.
    QTest::mouseDClick(only, Qt::LeftButton, {}, middle);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, kTimeout));
    auto* preview = qobject_cast<VideoPreviewScreen*>(navigator->top());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->videoId, QStringLiteral("1700000000000_0"));
    EXPECT_EQ(preview->clothingDescription, QStringLiteral("Váy xòe"));
    EXPECT_EQ(preview->videoPath, library.folder() + QStringLiteral("/1700000000000_0.mp4"));
    // While the preview covers it, the card pauses.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !only->isPlaying(); }, kTimeout)) << "the card pauses";
    // Popping the preview must not resume the card.
    navigator->pop(preview);
    // A restart would be reported by the media threads with no sign that none is coming.
    QTest::qWait(300);
    EXPECT_FALSE(only->isPlaying()) << "and stays paused";

    // The download button opens the same preview. Depth is 1 again because the first preview was
    // popped.
    QTest::mouseClick(only->downloadButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, kTimeout))
        << "the download icon opens the preview";
}

TEST_F(VideoHistory, ACardWhoseVideoIsGoneShowsItsThumbnailWithoutAPlayer)
{
    // video false and thumbnail true: only "gone_thumb.jpg" exists, with no mp4 and no json.
    library.store(QStringLiteral("gone"), ago(60), {}, false, true);
    open();
    // Built by hand with the panel as parent, outside the grid, at index 0 and with no delete
    // callback.
    InlineVideoCard gone(entry(QStringLiteral("gone")), 0, {}, panel);
    // Sized by hand because no grid lays it out. At this size the pixel read below falls on its
    // picture.
    gone.resize(240, 390);
    ASSERT_TRUE(QTest::qWaitFor([&] { return gone.hasThumbnail(); }, kTimeout));
    // Past the moment its player would have started: a card that finds no video shows nothing of it.
    QTest::qWait(400);
    EXPECT_EQ(gone.player(), nullptr);
    EXPECT_FALSE(gone.isPlaying());
    // With no file, openFullScreen finishes without pushing a page.
    runTask(gone.openFullScreen());
    EXPECT_EQ(navigator->depth(), 0) << "nothing to show full screen";
    const QImage drawn = gone.grab().toImage();
    const QColor shown = drawn.pixel(120, 120);
    // The stored fill has red and blue above green.
    EXPECT_GT(shown.red(), shown.green()) << "the purple thumbnail, not the grey placeholder";
    EXPECT_GT(shown.blue(), shown.green());
}

TEST_F(VideoHistory, DeletingAsksFirstThenRemovesTheFilesAndListsAgain)
{
    // Video, metadata and thumbnail are all stored, so a deletion must remove three files.
    library.store(QStringLiteral("1700000000000_0"), ago(60),
                  {{QStringLiteral("model_name"), QStringLiteral("Mẫu 1")}}, true, true);
    open();
    InlineVideoCard* only = card(0);
    ASSERT_NE(only, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([this] { return playersStarted(); }, kTimeout));
    QTest::mouseClick(only->deleteButton(), Qt::LeftButton);
    // The dialog is found by its object name among the navigator's descendants.
    auto* dialog = navigator->findChild<ConfirmDialog*>(QStringLiteral("deleteVideoDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->titleLabel()->text(), QStringLiteral("Xóa video"));
    EXPECT_EQ(dialog->messageLabel()->text(), QStringLiteral("Bạn có chắc muốn xóa video này không?"));
    // The card acts on the answer before the dialog deletes itself.
    const QPointer<ConfirmDialog> asked = dialog;
    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    // Cancelling closes and deletes the dialog, and the QPointer turns null once it is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.isNull(); }, kTimeout)) << "Hủy answers";
    EXPECT_TRUE(QFile::exists(library.folder() + QStringLiteral("/1700000000000_0.mp4")));
    EXPECT_NE(only->player(), nullptr) << "Hủy keeps the video and its player";

    QTest::mouseClick(only->deleteButton(), Qt::LeftButton);
    dialog = navigator->findChild<ConfirmDialog*>(QStringLiteral("deleteVideoDialog"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->confirmButton()->text(), QStringLiteral("Xóa"));
    // Confirming deletes the files, and the panel lists again. The wait ends when the panel is
    // Loaded with no entries.
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return panel->phase() == VideoHistoryPanel::Phase::Loaded && panel->entries().isEmpty(); },
        kTimeout));
    // No file of any kind remains in the folder.
    EXPECT_EQ(QDir(library.folder()).entryList(QDir::Files), QStringList())
        << "video, metadata and thumbnail";
    EXPECT_TRUE(panel->emptyView()->isVisible());
}

// A card that leaves the view shows a video coming into it: all it shows and does is that video's, as
// on a card made for it, and what was under way for the video it showed before ends without effect on
// the card (a deletion confirmed meanwhile deletes that video: see the next test).
TEST_F(VideoHistory, ACardBoundToAnotherVideoShowsThatVideoAndNothingOfTheOld)
{
    const QString oldId = QStringLiteral("1700000000000_0");
    const QString newId = QStringLiteral("1700000000001_0");
    // The old video gets the purple thumbnail; the new one gets none from store.
    library.store(oldId, ago(2 * 86400), {}, true, true);
    library.store(newId, ago(3 * 60));
    // The new video's thumbnail is green, so an old picture arriving late would show in the
    // comparison below.
    QImage green(180, 320, QImage::Format_RGB32);
    green.fill(QColor(0x2E, 0x9B, 0x4A));
    ASSERT_TRUE(green.save(library.folder() + u'/' + newId + QStringLiteral("_thumb.jpg")));
    open();
    // No .json was stored for either id, so the card's texts come only from these maps.
    const QVariantMap oldVideo =
        entry(oldId, {{QStringLiteral("clothing_vi"), QStringLiteral("Áo khoác cũ")},
                      {QStringLiteral("model_name"), QStringLiteral("Mẫu 9")},
                      {QStringLiteral("size_mb"), QStringLiteral("7.50")},
                      {QStringLiteral("created_at"), double(ago(2 * 86400).toSecsSinceEpoch())}});
    const QVariantMap newVideo =
        entry(newId, {{QStringLiteral("clothing_vi"), QStringLiteral("Đầm mới")},
                      {QStringLiteral("model_name"), QStringLiteral("Mẫu 1")},
                      {QStringLiteral("background_name"), QStringLiteral("Phố cổ")},
                      {QStringLiteral("size_mb"), QStringLiteral("3.20")},
                      {QStringLiteral("created_at"), double(ago(3 * 60).toSecsSinceEpoch())}});
    // One counter per callback, to tell which callback a deletion reaches.
    int oldDeleted = 0;
    int newDeleted = 0;
    // Index 7 differs from the 2 it is bound to later, so index() shows the rebinding.
    InlineVideoCard card(
        oldVideo, 7, [&oldDeleted] { ++oldDeleted; }, panel);
    card.setGeometry(0, 0, 240, 390);
    card.show();
    // Playing and pictured before its state is changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.isPlaying() && card.hasThumbnail(); }, kTimeout));
    // Unmuted here, so the check after binding shows that mute is back on for the new video.
    card.toggleMute();
    // Watched to see the old player released after the rebinding.
    const QPointer<MediaPlayer> oldPlayer = card.player();
    // The old video's dialog is opened and left unanswered across the rebinding.
    card.confirmDelete();
    const QPointer<ConfirmDialog> asked =
        navigator->findChild<ConfirmDialog*>(QStringLiteral("deleteVideoDialog"));
    ASSERT_NE(asked, nullptr);

    // As the grid does: hidden as it leaves the range, bound, shown where it is placed. Held, so that
    // its picture shows rather than a player; resized first, so that the old video's picture is being
    // read for the size the new one's is read for.
    card.hide();
    // Hiding alone drops the player.
    EXPECT_EQ(card.player(), nullptr) << "a card out of range plays nothing while it waits";
    card.setHeld(true);
    card.resize(240, 387);
    card.bind(newVideo, 2, [&newDeleted] { ++newDeleted; });
    card.show();
    EXPECT_EQ(card.index(), 2);
    EXPECT_EQ(card.titleLabel()->text(), QStringLiteral("Đầm mới"));
    EXPECT_EQ(card.linksLabel()->text(), QStringLiteral("Mẫu 1 • Phố cổ"));
    EXPECT_EQ(card.ageLabel()->text(), QStringLiteral("3 phút trước"));
    // After bind the card has no player, is not playing, is muted and has no picture, as a new
    // card would.
    EXPECT_EQ(card.player(), nullptr);
    EXPECT_FALSE(card.isPlaying());
    EXPECT_TRUE(card.isMuted());
    EXPECT_FALSE(card.hasThumbnail()) << "the old picture is gone at once";
    EXPECT_FALSE(card.soundButton()->isVisibleTo(&card));
    ASSERT_TRUE(QTest::qWaitFor([&] { return oldPlayer.isNull(); }, kTimeout)) << "the old player is let go";

    // Drawn as a card made for the new video: its picture, pills, title, texts and paused look.
    InlineVideoCard fresh(newVideo, 2, {}, panel);
    fresh.setHeld(true);
    fresh.setGeometry(0, 0, 240, 387);
    fresh.show();
    // Both pictures are waited for, so the grabs compare finished drawings.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.hasThumbnail() && fresh.hasThumbnail(); }, kTimeout));
    const QImage expected = fresh.grab().toImage();
    // The rebound card must match the reference pixel for pixel.
    EXPECT_EQ(card.grab().toImage(), expected);

    // The old video's deletion, confirmed after the card moved on, deletes the old video and tells the
    // old callback; the card goes on showing the new one.
    QTest::mouseClick(asked->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return asked.isNull(); }, kTimeout));
    // Only the old id's video goes; the new one's file stays.
    EXPECT_FALSE(QFile::exists(library.folder() + u'/' + oldId + QStringLiteral(".mp4")));
    EXPECT_TRUE(QFile::exists(library.folder() + u'/' + newId + QStringLiteral(".mp4")));
    EXPECT_EQ(oldDeleted, 1);
    EXPECT_EQ(newDeleted, 0);
    // A later grab still equals the reference.
    EXPECT_EQ(card.grab().toImage(), expected) << "nor did the old picture arrive late";

    // Released from holding, the card makes a player for the new video's file. The player starts
    // muted at volume 0 despite the earlier unmute.
    card.setHeld(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return card.player() && card.isPlaying(); }, kTimeout));
    EXPECT_EQ(card.player()->source().toLocalFile(),
              library.folder() + u'/' + newId + QStringLiteral(".mp4"));
    EXPECT_TRUE(card.isMuted());
    EXPECT_EQ(card.player()->volume(), 0);

    // Asked now, the dialog concerns the new video and reaches only the new callback, so
    // oldDeleted stays 1.
    card.confirmDelete();
    auto* dialog = navigator->findChild<ConfirmDialog*>(QStringLiteral("deleteVideoDialog"));
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->confirmButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return newDeleted == 1; }, kTimeout));
    EXPECT_EQ(oldDeleted, 1);
    EXPECT_FALSE(QFile::exists(library.folder() + u'/' + newId + QStringLiteral(".mp4")));
}

// The dialog asks about the video its card showed when it opened: confirmed after the card was bound to
// another video (a listing came meanwhile) or dropped, it deletes that video, after every player still
// showing it (on a card bound to it since) has let it go, and tells the callback it was asked under.
// The card's new video plays on.
TEST_F(VideoHistory, ADeletionConfirmedAfterTheCardMovedOnDeletesTheVideoItAskedAbout)
{
    const QString askedId = QStringLiteral("1700000000000_0");
    const QString otherId = QStringLiteral("1700000000001_0");
    open();
    // Lists every file whose name starts with the id, which counts the three files of a stored
    // video. The two ids differ before their ends, so neither pattern matches the other's files.
    const auto files = [this](const QString& id) {
        return QDir(library.folder()).entryList({id + u'*'}, QDir::Files);
    };
    // A shown card at index 0 parented to the panel. The unique_ptr lets the test decide when the
    // card goes.
    const auto playingCard = [this](const QString& id, std::function<void()> onDeleted) {
        auto card = std::make_unique<InlineVideoCard>(entry(id), 0, std::move(onDeleted), panel);
        card->setGeometry(0, 0, 240, 390);
        card->show();
        return card;
    };
    // Plays only when both the player and the card report playing.
    const auto plays = [](const InlineVideoCard& card) {
        return card.player() && card.player()->isPlaying() && card.isPlaying();
    };
    // Two rounds: in one the card is rebound to another video, in the other it is destroyed while
    // its dialog is open.
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "the card dropped" : "the card bound to another video");
        library.store(askedId, ago(60), {{QStringLiteral("model_name"), QStringLiteral("Mẫu 1")}}, true,
                      true);
        library.store(otherId, ago(120));
        // Three files for the asked id: video, metadata and thumbnail.
        ASSERT_EQ(files(askedId).size(), 3);
        int askedDeleted = 0;
        int otherDeleted = 0;
        std::unique_ptr<InlineVideoCard> card = playingCard(askedId, [&askedDeleted] { ++askedDeleted; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return plays(*card); }, kTimeout));
        card->confirmDelete();
        const QPointer<ConfirmDialog> asked =
            navigator->findChild<ConfirmDialog*>(QStringLiteral("deleteVideoDialog"));
        ASSERT_NE(asked, nullptr);

        // Meanwhile the grid moved the card on, and another card shows the video asked about.
        std::unique_ptr<InlineVideoCard> showsAsked =
            playingCard(askedId, [] { ADD_FAILURE() << "a card only showing the video is not told"; });
        QPointer<MediaPlayer> otherPlayer;
        if (dropped) {
            // Destroying the card leaves the dialog open, and the askedDeleted counter is still
            // checked below.
            card.reset();
        } else {
            card->hide();
            // Bound to the other video at index 1, with its own counter.
            card->bind(entry(otherId), 1, [&otherDeleted] { ++otherDeleted; });
            card->show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return plays(*card); }, kTimeout));
            // Kept to check later that this same player plays on.
            otherPlayer = card->player();
        }
        ASSERT_TRUE(QTest::qWaitFor([&] { return plays(*showsAsked); }, kTimeout));
        // The player the deletion must let go.
        const QPointer<MediaPlayer> askedPlayer = showsAsked->player();

        QTest::mouseClick(asked->confirmButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return asked.isNull(); }, kTimeout));
        // On failure, the names of any files left are printed.
        EXPECT_TRUE(files(askedId).isEmpty())
            << "video, metadata and thumbnail: " << files(askedId).join(u' ').toStdString();
        EXPECT_EQ(askedDeleted, 1);
        EXPECT_EQ(files(otherId).size(), 1);
        EXPECT_EQ(otherDeleted, 0);
        // The card still showing the deleted video loses its player, stops playing and hides its
        // sound button.
        EXPECT_EQ(showsAsked->player(), nullptr) << "no player goes on showing a deleted video";
        EXPECT_FALSE(showsAsked->isPlaying());
        EXPECT_FALSE(showsAsked->soundButton()->isVisibleTo(showsAsked.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return askedPlayer.isNull(); }, kTimeout)) << "and it is let go";
        if (!dropped) {
            EXPECT_EQ(card->player(), otherPlayer.data()) << "the card's new video plays on";
            EXPECT_TRUE(plays(*card));
        }
        // Clears the folder, so the next round's copies are not skipped by QFile::copy.
        QDir(library.folder()).removeRecursively();
    }
}

// Scrolling shows the videos coming into view on the cards that left it.
TEST_F(VideoHistory, ScrolledCardsShowTheVideosComingIntoView)
{
    // 40 ids with i padded to five digits: i = 3 gives "1700000000003_0". Ages are 60 * (i + 1) s,
    // so i = 0 is the newest, and index i shows "Mẫu áo i" and i + 1 minutes.
    for (int i = 0; i < 40; ++i)
        library.store(QStringLiteral("17000000%1_0").arg(i, 5, 10, QLatin1Char('0')), ago(60 * (i + 1)),
                      {{QStringLiteral("clothing_vi"), QStringLiteral("Mẫu áo %1").arg(i)}});
    open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return playersStarted(); }, kTimeout));
    // QPointers, so a card destroyed while scrolling reads null rather than dangling.
    QList<QPointer<InlineVideoCard>> topCards;
    for (int index : panel->grid()->builtIndexes())
        topCards.append(card(index));
    // The spy is made before scrolling, so the fill that follows is caught.
    QSignalSpy filled(panel->grid(), &VirtualGrid::filled);
    panel->grid()->verticalScrollBar()->setValue(panel->grid()->verticalScrollBar()->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !filled.isEmpty(); }, kTimeout));
    const QList<int> built = panel->grid()->builtIndexes();
    // The lowest index built now is at least the number of cards built at the top. The new range
    // therefore lies past the old one, and each card in it had to be rebound or made.
    ASSERT_GE(built.constFirst(), topCards.size()) << "no card in range at the top is in range now";
    // Counts the built cells that are among the cards built at the top.
    const auto reused = std::count_if(built.begin(), built.end(), [&](int index) {
        return std::find(topCards.begin(), topCards.end(), card(index)) != topCards.end();
    });
    // Every old card is reused before any new one is made, up to the smaller of the two counts.
    EXPECT_EQ(reused, std::min(topCards.size(), built.size())) << "cards are made only for want of one";
    for (int index : built) {
        ASSERT_NE(card(index), nullptr);
        EXPECT_EQ(card(index)->index(), index);
        EXPECT_EQ(card(index)->titleLabel()->text(), QStringLiteral("Mẫu áo %1").arg(index))
            << "newest first";
        EXPECT_EQ(card(index)->ageLabel()->text(), QStringLiteral("%1 phút trước").arg(index + 1));
    }
}

// About 130 px wide (four columns at 900 x 700) the texts beside the action icons would be cut to an
// ellipsis: the icons take a row of their own under them.
TEST_F(VideoHistory, TheInfoRowKeepsItsTextsReadableOnNarrowCards)
{
    open();
    const QVariantMap video = entry(QStringLiteral("1700000000000_0"),
                                    {{QStringLiteral("model_name"), QStringLiteral("Mẫu 1")},
                                     {QStringLiteral("background_name"), QStringLiteral("Máy Chạy Bộ")},
                                     {QStringLiteral("created_at"), double(ago(3 * 60).toSecsSinceEpoch())}});
    // The width of the dark strokes drawn in `area`: the text's ink.
    const auto inkWidth = [](const QImage& image, const QRect& area) {
        // left starts past the right edge and right before the left edge. An area with no dark
        // pixel thus gives a negative span, which is clamped to 0.
        int left = area.right() + 1;
        int right = area.left() - 1;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (QColor(image.pixel(x, y)).lightness() < 170) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        return std::max(0, right - left + 1);
    };
    const struct {
        int width;
        bool iconsBelow;
    } cases[] = {{130, true}, {160, true}, {240, false}};
    for (const auto& [width, iconsBelow] : cases) {
        InlineVideoCard card(video, 0, {}, panel);
        // Held, so no player starts and the drawing stays still.
        card.setHeld(true);
        // The height keeps the 0.62 ratio: 130 / 0.62 ≈ 209.7 rounds to 210, and 240 / 0.62 ≈
        // 387.1 rounds to 387.
        card.setGeometry(0, 0, width, int(std::lround(width / 0.62)));
        card.show();
        const QImage drawn = card.grab().toImage();
        QLabel* links = card.linksLabel();
        QLabel* age = card.ageLabel();
        EXPECT_TRUE(links->text().startsWith(QStringLiteral("Mẫu 1 •")))
            << width << ": " << links->text().toStdString();
        EXPECT_EQ(age->text(), QStringLiteral("3 phút trước"));
        // The age text's full advance fits its label, so the text is not cut.
        EXPECT_LE(age->fontMetrics().horizontalAdvance(age->text()), age->width()) << width;
        // More than 40 px of ink, which is wider than an ellipsis alone.
        EXPECT_GT(inkWidth(drawn, links->geometry()), 40) << width << ": more than an ellipsis";
        EXPECT_GT(inkWidth(drawn, age->geometry()), 40) << width;
        // Each icon lies inside the card, below the picture and clear of both texts. It sits under
        // the age label exactly when iconsBelow is set.
        for (QToolButton* button : {card.viewButton(), card.downloadButton(), card.deleteButton()}) {
            EXPECT_TRUE(card.rect().contains(button->geometry())) << width;
            EXPECT_GT(button->y(), card.previewRect().bottom()) << width;
            EXPECT_FALSE(button->geometry().intersects(links->geometry())) << width;
            EXPECT_FALSE(button->geometry().intersects(age->geometry())) << width;
            EXPECT_EQ(button->y() > age->geometry().bottom(), iconsBelow) << width;
        }
    }
}

TEST_F(VideoHistory, OnlyCardsInViewAndOneRowAroundThemHavePlayers)
{
    for (int i = 0; i < 40; ++i)
        library.store(QStringLiteral("17000000%1_0").arg(i, 5, 10, QLatin1Char('0')), ago(60 + i));
    open();
    const QList<int> built = panel->grid()->builtIndexes();
    // Only a range of the 40 is built, starting at the top.
    EXPECT_LT(built.size(), 40);
    EXPECT_EQ(built.constFirst(), 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return playersStarted(); }, kTimeout));
    panel->grid()->verticalScrollBar()->setValue(panel->grid()->verticalScrollBar()->maximum());
    // One pass of events is enough for the grid to drop the cards at the top.
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->grid()->cell(0), nullptr) << "the top cards and their players went";
    // Cards come a few a turn.
    ASSERT_TRUE(QTest::qWaitFor([this] { return card(39) != nullptr; }, kTimeout));
    // A card just scrolled into view has no player yet.
    EXPECT_EQ(card(39)->player(), nullptr) << "a card only scrolled into view has no player yet";
    ASSERT_TRUE(QTest::qWaitFor([this] { return playersStarted(); }, kTimeout))
        << "cards that stay in view start theirs";
}

TEST_F(VideoHistory, CardsPauseWhileTheWindowIsHiddenOrMinimisedAndAUserPauseHolds)
{
    library.store(QStringLiteral("1700000000000_0"), ago(60));
    library.store(QStringLiteral("1700000000001_0"), ago(61));
    open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return playersStarted(); }, kTimeout));
    // Card 0 keeps playing; card 1 is paused by the user below.
    InlineVideoCard* playing = card(0);
    InlineVideoCard* paused = card(1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return playing->isPlaying() && paused->isPlaying(); }, kTimeout));
    paused->togglePlay();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !paused->isPlaying(); }, kTimeout));

    const struct {
        const char* how;
        std::function<void()> leave;
        std::function<void()> come_back;
    } ways[] = {
        {"minimised", [this] { navigator->setWindowState(Qt::WindowMinimized); },
         [this] { navigator->setWindowState(Qt::WindowNoState); }},
        {"hidden", [this] { navigator->hide(); }, [this] { navigator->show(); }},
    };
    // Each way pauses the player at once; this is checked on the player itself rather than on the
    // card.
    for (const auto& [how, leave, comeBack] : ways) {
        leave();
        EXPECT_FALSE(playing->player()->isPlaying()) << how;
        // A restart would be reported by the media threads with no sign that none is coming.
        QTest::qWait(300);
        EXPECT_FALSE(playing->isPlaying()) << how << ": nothing plays while nothing can be seen";
        comeBack();
        // Coming back resumes card 0 but not the card the user paused.
        ASSERT_TRUE(QTest::qWaitFor([&] { return playing->isPlaying(); }, kTimeout))
            << how << ": it plays again";
        EXPECT_FALSE(paused->isPlaying()) << how << ": the card the user paused stays paused";
    }
}

// Minimised through its window, as where no window manager runs: a player that has just been asked to
// play, and cards made while the window is minimised, stay paused; all play again once it is back.
TEST_F(VideoHistory, NothingPlaysWhileTheWindowIsMinimisedNotEvenWhatStartsOrIsMadeMeanwhile)
{
    for (int i = 0; i < 40; ++i)
        library.store(QStringLiteral("17000000%1_0").arg(i, 5, 10, QLatin1Char('0')), ago(60 + i));
    open();
    // Counts the built cards whose player reports playing.
    const auto playingCards = [this] {
        int count = 0;
        for (int index : panel->grid()->builtIndexes())
            count += card(index) && card(index)->player() && card(index)->player()->isPlaying() ? 1 : 0;
        return count;
    };
    // Its player made, and asked to play, a moment before it reports that it plays.
    ASSERT_TRUE(QTest::qWaitFor([this] { return card(0)->player() != nullptr; }, kTimeout));
    // Minimised through the QWindow rather than the widget.
    navigator->windowHandle()->setWindowState(Qt::WindowMinimized);
    // The panel holds its cards at once, and the card reports being held.
    EXPECT_TRUE(panel->cardsHeld());
    EXPECT_TRUE(card(0)->isHeld());
    // Cards made while minimised stay paused too.
    panel->grid()->verticalScrollBar()->setValue(panel->grid()->verticalScrollBar()->maximum());
    ASSERT_TRUE(QTest::qWaitFor([this] { return card(39) != nullptr; }, kTimeout));
    // A card made while minimised is held from the start.
    EXPECT_TRUE(card(39)->isHeld());
    // Past the moment each card's player would have started: a player made has opened its clip, and a
    // card without one has been due to make it.
    const auto pastTheirStart = [this] {
        for (int index : panel->grid()->builtIndexes()) {
            const InlineVideoCard* built = card(index);
            // A card is past its start when its player has loaded the clip or, lacking a player,
            // when it reports that it starts once in sight.
            if (built && (built->player() ? !built->player()->isLoaded() : !built->startsWhenInSight()))
                return false;
        }
        return true;
    };
    ASSERT_TRUE(QTest::qWaitFor(pastTheirStart, kTimeout));
    // Even then, no player plays.
    EXPECT_EQ(playingCards(), 0);

    // Restoring the window releases the hold at once.
    navigator->windowHandle()->setWindowState(Qt::WindowNoState);
    EXPECT_FALSE(panel->cardsHeld());
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(39) && card(39)->isPlaying(); }, kTimeout));
    panel->grid()->verticalScrollBar()->setValue(0);
    // Back at the top, card 0 plays again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return card(0) && card(0)->isPlaying(); }, kTimeout));
}

TEST_F(VideoHistory, ACardHiddenBeforeItsPlayerStartedStartsItOnlyWhenShown)
{
    library.store(QStringLiteral("1700000000000_0"), ago(60));
    open();
    ASSERT_NE(card(0), nullptr);
    // The page over the history hides its cards, as a pushed page does.
    panel->hide();
    // Past the moment its player would have started: it was due out of sight, or it started before.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return card(0) && (card(0)->startsWhenInSight() || card(0)->player()); }, kTimeout));
    if (card(0)->player()) { // the machine was slow enough for the player to start before the hiding
        EXPECT_FALSE(card(0)->player()->isPlaying());
    }
    // Showing the panel again starts card 0.
    panel->show();
    ASSERT_TRUE(QTest::qWaitFor([this] { return card(0)->isPlaying(); }, kTimeout));
}

TEST_F(VideoHistory, Screenshot)
{
    // The second title is empty.
    const char* titles[] = {"Đầm hoa mùa hè", "", "Áo dài lụa đỏ truyền thống", "Quần jeans ống rộng",
                            "Váy xòe"};
    // Ids such as "170000000_0" for i = 0. Ages are 60 + 4000 i seconds, so the cards show
    // different ages. Model names appear on odd i only, and only the last video has a stored
    // thumbnail.
    for (int i = 0; i < 5; ++i)
        library.store(QStringLiteral("17000000%1_0").arg(i), ago(60 + i * 4000),
                      {{QStringLiteral("clothing_vi"), QString::fromUtf8(titles[i])},
                       {QStringLiteral("model_name"), i % 2 ? QStringLiteral("Mẫu 2") : QString()},
                       {QStringLiteral("background_name"), QStringLiteral("Studio Zoom")}},
                      true, i == 4);
    open();
    ASSERT_TRUE(QTest::qWaitFor([this] { return playersStarted(); }, kTimeout));
    // Waits for a decoded frame on card 0, so the picture shows video rather than an empty
    // preview.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return card(0) && !card(0)->player()->frameImage().isNull(); }, kTimeout));
    // Card 1 is paused, so the picture shows the paused look.
    card(1)->togglePlay();
    // The paused card's change of look runs to its end.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !card(1)->isPlaying() && animationsSettled(*navigator) && picturesSettled(*navigator); },
        kTimeout));
    QCoreApplication::processEvents();
    // Saved under the screenshot directory given by VELANTIS_SCREENSHOT_DIR, named video_history.
    EXPECT_TRUE(saveScreenshot(navigator->grab().toImage(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                               QStringLiteral("video_history")));
}

using HistoryOnTheDashboard = DashboardFixture;

TEST_F(HistoryOnTheDashboard, LeavingTheTabReleasesItsCardsAndPlayers)
{
    // A Library of its own, which overrides Documents until the test ends.
    Library library;
    for (int i = 0; i < 6; ++i)
        library.store(QStringLiteral("17000000%1_0").arg(i), QDateTime::currentDateTime());
    MediaBackend::initialize();
    open();
    state().selectTab(ToolTab::videoHistory);
    // All six cards must have playing players first, so leaving has players to release.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            const QList<InlineVideoCard*> cards = window->findChildren<InlineVideoCard*>();
            return cards.size() == 6 && std::all_of(cards.begin(), cards.end(), [](InlineVideoCard* card) {
                       return card->player() && card->player()->isPlaying();
                   });
        },
        kTimeout));
    state().selectTab(ToolTab::createVideo);
    // A playing player is let go over half a second, so that its pipeline settles first.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            // The wait ends once no card is left in the window and no MediaPlayer is found among
            // the application object's children.
            return window->findChildren<InlineVideoCard*>().isEmpty() &&
                   qApp->findChildren<MediaPlayer*>().isEmpty();
        },
        kTimeout));
}

TEST_F(HistoryOnTheDashboard, CreateVideoSwitchesToTheForm)
{
    QTemporaryDir documents;
    // An empty Documents folder, so the panel reaches Loaded with no videos.
    Paths::setOverride(Paths::Kind::Documents, documents.path());
    open();
    state().selectTab(ToolTab::videoHistory);
    auto* panel = find<VideoHistoryPanel>(QStringLiteral("videoHistoryPanel"));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(
        QTest::qWaitFor([panel] { return panel->phase() == VideoHistoryPanel::Phase::Loaded; }, kTimeout));
    // The create button switches the dashboard's selected tab to the create form.
    QTest::mouseClick(panel->createButton(), Qt::LeftButton);
    EXPECT_EQ(state().selectedTab, ToolTab::createVideo);
    // Undone by hand, since no Library object undoes it here.
    Paths::reset();
}

} // namespace
} // namespace velantis::test
