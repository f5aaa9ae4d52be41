/*
 * Checks MediaPlayerView with a sandboxed 9:16 clip, paused on a frame that shows the ball. The
 * picture is compared with one painted by QPainter onto black at the expected rect. The comparison
 * counts pixels that differ by more than smoothing can explain. It covers contain and cover fits,
 * with and without the controls bar. A placeholder with an icon shows until there is a picture and
 * again after the player is destroyed. Rounded corners leave the parent's background visible at
 * the corners.
 */
#include <QDir>
#include <QPainter>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "platform/media_backend.h"
#include "support/sandbox_clip.h"
#include "ui/media_controls_bar.h"
#include "ui/media_player.h"
#include "ui/media_player_view.h"

namespace velantis {
namespace {

constexpr int kTimeout = test::kMediaWaitMs;

void saveScreenshot(const QImage& image, const QString& name)
{
    const QDir dir(QStringLiteral(VELANTIS_SCREENSHOT_DIR));
    ASSERT_TRUE(dir.mkpath(QStringLiteral(".")));
    ASSERT_TRUE(image.save(dir.filePath(name)));
}

int brightPixels(const QImage& image, const QRect& area)
{
    int count = 0;
    // QRect's bottom and right are inclusive, hence the <= bounds.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            count += qGray(image.pixel(x, y)) > 128 ? 1 : 0;
    return count;
}

// Pixels of `area` whose colour is off by more than a smoothing difference.
int differingPixels(const QImage& a, const QImage& b, const QRect& area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            // The largest per-channel difference; above 60 the pixel counts as differing, below it
            // as smoothing.
            const int off = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                      std::abs(qBlue(p) - qBlue(q))});
            count += off > 60 ? 1 : 0;
        }
    }
    return count;
}

class MediaPlayerViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MediaBackend::initialize();
        ASSERT_FALSE(clip.path().isEmpty());
    }

    // Plays the clip in a loop until it has shown a picture with the ball in it.
    void startClip(MediaPlayer& player)
    {
        player.setLooping(true);
        player.setFile(clip.path());
        player.play();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QImage frame = player.frameImage();
                // Over 100 bright pixels means the ball is in the frame, not only the black
                // background.
                return !frame.isNull() && brightPixels(frame, frame.rect()) > 100;
            },
            kTimeout));
        // Pausing keeps the frame fixed, so every view in a test draws the same picture.
        player.pause();
    }

    test::SandboxClip clip;
};

TEST_F(MediaPlayerViewTest, ThePictureIsScaledKeepingItsAspectOnBlack)
{
    MediaPlayer player;
    startClip(player);
    const QImage frame = player.frameImage();
    ASSERT_EQ(frame.size(), QSize(144, 256));

    // The clip is 9:16; where its picture must land in each view.
    const struct {
        const char* name;
        QSize size;
        MediaPlayerView::Fit fit;
        bool controls;
        QRectF picture;
    } cases[] = {
        {"contain_square", {300, 300}, MediaPlayerView::Fit::Contain, false, {65.625, 0, 168.75, 300}},
        {"contain_tall", {90, 400}, MediaPlayerView::Fit::Contain, false, {0, 120, 90, 160}},
        {"cover_square", {300, 300}, MediaPlayerView::Fit::Cover, false, {0, -116.667, 300, 533.333}},
        {"contain_controls", {400, 240}, MediaPlayerView::Fit::Contain, true, {143.75, 0, 112.5, 200}},
    };
    for (const auto& c : cases) {
        MediaPlayerView view;
        view.resize(c.size);
        view.setFit(c.fit);
        view.setControlsVisible(c.controls);
        view.setPlayer(&player);
        // Converted so that its pixels compare with the RGB32 expected image.
        const QImage drawn = view.grab().toImage().convertToFormat(QImage::Format_RGB32);
        saveScreenshot(drawn, QStringLiteral("media_player_view_%1.png").arg(c.name));

        const QRect area(0, 0, c.size.width(),
                         c.size.height() - (c.controls ? MediaControlsBar::kHeight : 0));
        EXPECT_EQ(view.videoArea(), area) << c.name;
        QImage expected(c.size, QImage::Format_RGB32);
        expected.fill(Qt::black);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The clip keeps the cover case's overflow and any picture off the controls area, matching
        // what the view may show.
        painter.setClipRect(area);
        painter.drawImage(c.picture, frame);
        painter.end();
        const int bright = brightPixels(expected, area);
        // Needs enough ball pixels in the expected image for the comparison below to mean
        // anything.
        ASSERT_GT(bright, 200) << c.name;
        // Fewer than one in fifty of the bright pixels may differ.
        EXPECT_LT(differingPixels(drawn, expected, area), bright / 50) << c.name;
    }
}

TEST_F(MediaPlayerViewTest, APlaceholderShowsUntilThereIsAPictureAndAfterThePlayerIsGone)
{
    MediaPlayerView view;
    view.resize(240, 180);
    view.setControlsVisible(true);
    const QImage empty = view.grab().toImage();
    saveScreenshot(empty, QStringLiteral("media_player_view_placeholder.png"));
    const QRect area = view.videoArea();
    const QRect middle(area.center() - QPoint(20, 20), QSize(40, 40));
    // 4 pixels inside the video area's corner is the placeholder's black, while its centre holds
    // the icon.
    EXPECT_EQ(empty.pixel(area.topLeft() + QPoint(4, 4)), qRgb(0, 0, 0));
    EXPECT_NE(empty.pixel(area.center()), qRgb(0, 0, 0)) << "the placeholder's icon";

    auto player = std::make_unique<MediaPlayer>();
    view.setPlayer(player.get());
    // A player with no frame yet leaves the placeholder as it was.
    EXPECT_EQ(view.grab().toImage().copy(area), empty.copy(area)) << "no picture yet";
    startClip(*player);
    player->play();
    const QImage playing = view.grab().toImage();
    saveScreenshot(playing, QStringLiteral("media_player_view_playing.png"));
    EXPECT_NE(playing.copy(area), empty.copy(area));
    EXPECT_GT(brightPixels(playing, area), 100) << "the ball of the clip";

    // Destroying the player clears the view's player and brings back the placeholder and the
    // disabled slider.
    player.reset();
    EXPECT_EQ(view.player(), nullptr);
    EXPECT_EQ(view.grab().toImage().copy(area), empty.copy(area));
    EXPECT_FALSE(view.findChild<QSlider*>(QStringLiteral("positionSlider"))->isEnabled());
}

TEST_F(MediaPlayerViewTest, RoundedCornersLeaveTheCornersUnpainted)
{
    QWidget page;
    page.setAutoFillBackground(true);
    page.setPalette(QPalette(QColor(Qt::white)));
    page.resize(200, 120);
    auto* view = new MediaPlayerView(&page);
    // With radius 16 the corner pixels lie outside the rounded shape and show the page's white,
    // while (100, 10) and (5, 60) lie inside it, away from the placeholder's icon, and are black.
    view->setGeometry(page.rect());
    view->setCornerRadius(16);
    const QImage image = page.grab().toImage();
    EXPECT_EQ(image.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(199, 119), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(100, 10), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(5, 60), qRgb(0, 0, 0));
}

} // namespace
} // namespace velantis
