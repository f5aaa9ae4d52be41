/*
 * Tests UploadTile, a 120 x 120 tile at (10, 10) in a white 420 x 160 host, by grabbing the tile's
 * area from the host and reading pixels. The fixture's show hands the tile bytes and waits until
 * it stops decoding, since large pictures are read on a worker. The tests cover the empty tile's
 * dashed outline, glyph and texts, a picture cropped to fill or fitted whole, and a decode sized
 * to the tile that is redone when the tile grows. They also cover a busy tile that drops clicks
 * and keys but keeps its focus and shows a spinner. Screenshots of the empty, cropped, fitted and
 * busy tiles are saved.
 */
#include <QBuffer>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include "core/theme/app_theme.h"
#include "support/screenshot.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/glyphs.h"
#include "ui/icon_font.h"
#include "ui/upload_tile.h"

namespace velantis {
namespace {

// Opaque white, as the host background shows through wherever the tile leaves it.
constexpr QRgb kWhite = 0xFFFFFFFF;

// 200 x 100: the left half red, the right half blue.
QImage halves()
{
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    painter.fillRect(100, 0, 100, 100, Qt::blue);
    return image;
}

// Encodes in memory so the tile can be given bytes, as an upload would be.
QByteArray pngOf(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class UploadTileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host.resize(420, 160);
        host.setAutoFillBackground(true);
        host.setPalette(QPalette(Qt::white));
        tile = new UploadTile(Glyph::kCloudUpload, QStringLiteral("Nhân vật *"), &host);
        tile->setCaption(QStringLiteral("Full body"));
        tile->setGeometry(10, 10, 120, 120);
        host.show();
        // Waits until the host is exposed so the grabs show painted pixels.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host, test::kWaitMs));
    }

    // Shows `bytes` and waits for their decode; answers whether a picture is shown.
    bool show(const QByteArray& bytes)
    {
        tile->setImage(bytes);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tile->isDecoding(); }, test::kWaitMs));
        return tile->hasImage();
    }

    QImage drawn()
    {
        QCoreApplication::processEvents();
        // Grabs the host over the tile's rectangle, so pixels outside the tile's rounded shape
        // show the host's white.
        return host.grab(tile->geometry()).toImage();
    }

    QWidget host;
    UploadTile* tile = nullptr;
};

TEST_F(UploadTileTest, EmptyItShowsADashedOutlineAGlyphAndItsTexts)
{
    const QImage image = drawn();
    int dashes = 0;
    int gaps = 0;
    // Along the tile's top row: pixels in the outline colour count as dashes, near-white ones as
    // gaps between them.
    for (int x = 20; x < 100; ++x) {
        dashes += image.pixel(x, 0) == 0xFFC9BFAE;
        gaps += qGray(image.pixel(x, 0)) > 240;
    }
    EXPECT_GT(dashes, 10) << "the outline is drawn";
    EXPECT_GT(gaps, 10) << "with gaps between its dashes";
    EXPECT_EQ(image.pixel(0, 0), kWhite) << "rounded corners";
    EXPECT_EQ(image.pixel(8, 60), 0xFFFAF9F7) << "the empty tile's fill";

    int gold = 0;
    int text = 0;
    for (int y = 10; y < 110; ++y) {
        for (int x = 10; x < 110; ++x) {
            // The glyph is counted by exact theme colour, the label by dark pixels.
            gold += image.pixel(x, y) == AppTheme::kPrimary;
            text += qGray(image.pixel(x, y)) < 100;
        }
    }
    // The glyph is checked only when the icon font loads; the label is checked either way.
    if (IconFont::ensureLoaded()) {
        EXPECT_GT(gold, 20) << "the gold glyph";
    }
    EXPECT_GT(text, 20) << "the label";
    EXPECT_FALSE(tile->hasImage());
}

TEST_F(UploadTileTest, APictureFillsTheTileCroppedOrFitsWhole)
{
    ASSERT_TRUE(show(pngOf(halves())));
    QImage image = drawn();
    // Covering 120 x 120 scales the 200 x 100 picture by 1.2 to 240 x 120, of which 120 columns
    // show: red on the left, blue on the right.
    EXPECT_EQ(image.pixel(25, 60), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(95, 60), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(30, 8), qRgb(255, 0, 0)) << "cropped to fill: no empty band above";
    EXPECT_EQ(image.pixel(60, 0), AppTheme::kPrimary) << "a solid gold outline";
    EXPECT_EQ(image.pixel(0, 0), kWhite) << "the picture is clipped to the rounded shape";
    const QImage cropped = image;

    // Fitted whole, 200 x 100 scales by 0.6 to 120 x 60, leaving 30-pixel bands above and below
    // it.
    tile->setFit(UploadTile::Fit::Whole);
    image = drawn();
    EXPECT_EQ(image.pixel(30, 20), kWhite) << "fitted whole: a band above the picture";
    EXPECT_EQ(image.pixel(25, 60), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(95, 60), qRgb(0, 0, 255));

    QImage sheet(3 * 130, 130, QImage::Format_RGB32);
    sheet.fill(Qt::white);
    {
        QPainter painter(&sheet);
        // Cleared here so that the first column of the sheet shows the empty tile.
        tile->setImage(QByteArray());
        painter.drawImage(0, 0, drawn());
        painter.drawImage(130, 0, cropped);
        painter.drawImage(260, 0, image);
    }
    test::saveScreenshot(sheet, QStringLiteral(VELANTIS_SCREENSHOT_DIR), QStringLiteral("upload_tiles"));

    EXPECT_FALSE(tile->hasImage()) << "empty bytes: the empty tile again";
    ASSERT_TRUE(show(pngOf(halves())));
    // Bytes that decode to nothing leave no picture, so show answers false.
    EXPECT_FALSE(show(QByteArray("not a picture"))) << "bytes that hold no picture: the empty tile";
}

TEST_F(UploadTileTest, ALargePictureIsReadOnAWorkerAtTheTileSize)
{
    QSignalSpy ready(tile, &UploadTile::pictureReady);
    tile->setImage(test::solidPng({4000, 3000}, Qt::darkCyan));
    EXPECT_FALSE(tile->hasImage()) << "the UI thread does not wait for the decode";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tile->isDecoding(); }, test::kWaitMs));
    EXPECT_EQ(ready.count(), 1);
    const qreal ratio = tile->devicePixelRatioF();
    // 4000 x 3000 covering 120 x 120 is limited by its height: 160 x 120 logical pixels, scaled by
    // the device pixel ratio.
    EXPECT_EQ(tile->image().size(), QSize(qRound(160 * ratio), qRound(120 * ratio))) << "covers 120 x 120";

    // Doubling the tile needs 320 x 240 to cover it, more than held, so the tile reads the picture
    // again.
    tile->setGeometry(10, 10, 240, 240);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !tile->isDecoding(); }, test::kWaitMs));
    EXPECT_EQ(tile->image().size(), QSize(qRound(320 * ratio), qRound(240 * ratio))) << "read again, larger";
    // The middle of the 240-pixel tile.
    EXPECT_EQ(drawn().pixelColor(120, 120), QColor(Qt::darkCyan));
}

TEST_F(UploadTileTest, BusyItIgnoresClicksAndKeysButKeepsTheFocusAndShowsASpinner)
{
    QImage blue(120, 120, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    // Given as an image rather than bytes, so no decode needs waiting for.
    tile->setImage(blue);
    QSignalSpy clicked(tile, &UploadTile::clicked);
    QTest::mouseClick(tile, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 1);

    const auto goldIn = [](const QImage& image) {
        int gold = 0;
        for (int y = 40; y < 80; ++y) {
            for (int x = 40; x < 80; ++x) {
                const QColor c(image.pixel(x, y));
                // A loose test for gold-like pixels in the tile's central 40 x 40 square; the blue
                // picture has none, so any found must be the spinner.
                gold += c.red() > 150 && c.green() > 110 && c.blue() < 120;
            }
        }
        return gold;
    };
    EXPECT_EQ(goldIn(drawn()), 0);

    host.activateWindow();
    tile->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(tile->hasFocus());
    tile->setBusy(true);
    // Busy leaves the tile enabled, so it keeps the focus while it ignores input.
    EXPECT_TRUE(tile->isEnabled()) << "enabled, so the focus stays";
    EXPECT_TRUE(tile->hasFocus());
    QTest::mouseClick(tile, Qt::LeftButton);
    QTest::keyClick(tile, Qt::Key_Space);
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return goldIn(drawn()) > 10; }, test::kWaitMs)) << "the spinner turns";
    test::saveScreenshot(drawn(), QStringLiteral(VELANTIS_SCREENSHOT_DIR),
                         QStringLiteral("upload_tile_busy"));

    tile->setBusy(false);
    QTest::mouseClick(tile, Qt::LeftButton);
    QTest::keyClick(tile, Qt::Key_Space);
    // Once not busy, the click and the Space key each emit clicked: 1 + 2 = 3.
    EXPECT_EQ(clicked.count(), 3);
}

} // namespace
} // namespace velantis
