// Frames turned into pictures at the size shown: every format the decoders hand over, read from its
// own plane layout (padded lines, chroma order, interleaving), lands on the right colours and size.
#include "media/frame_scaler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

namespace velantis {
namespace {

// Four quadrants of 8-bit video-range YUV (BT.601): red, green, blue, white.
struct Yuv {
    int y;
    int u;
    int v;
};
// Indexed by quadrantOf; kExpected gives the ARGB colour each entry must convert to, within the
// test's tolerance.
constexpr Yuv kQuadrants[] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {235, 128, 128}};
constexpr QRgb kExpected[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};

int quadrantOf(int x, int y, const QSize& size)
{
    // Quadrants are numbered 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right; in a 160 by
    // 96 frame, (100, 10) gives 0 + 1 = 1.
    return (y >= size.height() / 2 ? 2 : 0) + (x >= size.width() / 2 ? 1 : 0);
}

// Lines are padded past the picture, as decoders do, so that a stride mistake shows.
QVideoFrame yuvFrame(QVideoFrameFormat::PixelFormat format, const QSize& size)
{
    QVideoFrameFormat surface(size, format);
    surface.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
    surface.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(surface);
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    // NV12 and NV21 keep both chroma values interleaved in plane 1 instead of in two planes.
    const bool semiPlanar =
        format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.bits(0)[y * frame.bytesPerLine(0) + x] = uchar(kQuadrants[quadrantOf(x, y, size)].y);
    // Chroma is at half resolution in both directions, and each sample takes the colour of luma
    // pixel (2x, 2y); with quadrant edges at 80 and 48, both even, no sample straddles two
    // quadrants.
    for (int y = 0; y < size.height() / 2; ++y)
        for (int x = 0; x < size.width() / 2; ++x) {
            const Yuv& colour = kQuadrants[quadrantOf(2 * x, 2 * y, size)];
            int u = colour.u, v = colour.v;
            // YV12 stores V in plane 1 and NV21 puts V first in each pair, so swapping the values
            // makes these frames show the same picture as I420 and NV12.
            if (format == QVideoFrameFormat::Format_YV12 || format == QVideoFrameFormat::Format_NV21)
                std::swap(u, v);
            if (semiPlanar) {
                uchar* pair = frame.bits(1) + y * frame.bytesPerLine(1) + 2 * x;
                pair[0] = uchar(u);
                pair[1] = uchar(v);
            } else {
                frame.bits(1)[y * frame.bytesPerLine(1) + x] = uchar(u);
                frame.bits(2)[y * frame.bytesPerLine(2) + x] = uchar(v);
            }
        }
    frame.unmap();
    return frame;
}

QVideoFrame rgbFrame(QVideoFrameFormat::PixelFormat format, const QSize& size, const int (&order)[3])
{
    QVideoFrame frame(QVideoFrameFormat(size, format));
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const QRgb colour = kExpected[quadrantOf(x, y, size)];
            uchar* pixel = frame.bits(0) + y * frame.bytesPerLine(0) + 4 * x;
            // Every byte is set to 0xFF first, so the unused X or alpha byte stays opaque; order
            // holds the byte offsets of red, green and blue.
            std::memset(pixel, 0xFF, 4);
            pixel[order[0]] = uchar(qRed(colour));
            pixel[order[1]] = uchar(qGreen(colour));
            pixel[order[2]] = uchar(qBlue(colour));
        }
    frame.unmap();
    return frame;
}

void expectQuadrants(const QImage& image, const char* name)
{
    ASSERT_FALSE(image.isNull()) << name;
    for (int quadrant = 0; quadrant < 4; ++quadrant) {
        // Samples the centre of each quadrant, well away from the edges where scaling may blend
        // colours; in a 40 by 24 image quadrant 3 is read at (30, 18).
        const QPoint centre((quadrant % 2) * image.width() / 2 + image.width() / 4,
                            (quadrant / 2) * image.height() / 2 + image.height() / 4);
        const QRgb shown = image.pixel(centre);
        for (const auto& [got, want] : {std::pair{qRed(shown), qRed(kExpected[quadrant])},
                                        std::pair{qGreen(shown), qGreen(kExpected[quadrant])},
                                        std::pair{qBlue(shown), qBlue(kExpected[quadrant])}})
            EXPECT_NEAR(got, want, 6) << name << " quadrant " << quadrant << " shows " << std::hex << shown;
    }
}

TEST(FrameScaler, EveryFormatLandsOnItsColoursAtTheSizeAskedFor)
{
    const QSize source(160, 96);
    const struct {
        const char* name;
        std::function<QVideoFrame()> make;
    } cases[] = {
        {"I420", [&] { return yuvFrame(QVideoFrameFormat::Format_YUV420P, source); }},
        {"YV12", [&] { return yuvFrame(QVideoFrameFormat::Format_YV12, source); }},
        {"NV12", [&] { return yuvFrame(QVideoFrameFormat::Format_NV12, source); }},
        {"NV21", [&] { return yuvFrame(QVideoFrameFormat::Format_NV21, source); }},
        {"BGRA",
         [&] {
             // BGRA is stored as B, G, R, A, so red sits at byte 2; XRGB stores the unused byte
             // first, putting red at 1, and RGBX puts red at 0.
             return rgbFrame(QVideoFrameFormat::Format_BGRA8888, source, {2, 1, 0});
         }},
        {"XRGB",
         [&] {
             return rgbFrame(QVideoFrameFormat::Format_XRGB8888, source, {1, 2, 3});
         }},
        {"RGBX",
         [&] {
             return rgbFrame(QVideoFrameFormat::Format_RGBX8888, source, {0, 1, 2});
         }},
    };
    for (const auto& [name, make] : cases) {
        const QVideoFrame frame = make();
        ASSERT_TRUE(FrameScaler::canScale(frame.pixelFormat())) << name;
        // 160 by 96 fitted into 40 by 40 keeps the aspect at a scale of 0.25, giving 40 by 24.
        const QImage small = FrameScaler::scale(frame, QSize(40, 40), Qt::KeepAspectRatio);
        EXPECT_EQ(small.size(), QSize(40, 24)) << name;
        expectQuadrants(small, name);
        // An empty size asks for the picture at the frame's own size.
        expectQuadrants(FrameScaler::scale(frame, QSize(), Qt::KeepAspectRatio), name);
    }
}

TEST(FrameScaler, TheSizeFitsOrCoversTheBounds)
{
    const QSize portrait(144, 256);
    const struct {
        QSize bounds;
        Qt::AspectRatioMode mode;
        QSize expected;
    } cases[] = {
        {QSize(72, 72), Qt::KeepAspectRatio, QSize(40, 72)},
        {QSize(72, 72), Qt::KeepAspectRatioByExpanding, QSize(72, 128)},
        {QSize(1000, 1000), Qt::KeepAspectRatio, QSize(562, 1000)},
        {QSize(100, 1000), Qt::KeepAspectRatioByExpanding, QSize(562, 1000)},
        {portrait, Qt::KeepAspectRatio, portrait},
        {QSize(), Qt::KeepAspectRatio, portrait},
        {QSize(1, 1), Qt::KeepAspectRatio, QSize(1, 1)},
    };
    // 144 by 256 fitted into 72 by 72 gives 40.5, truncated to 40, by 72; covering gives 72 by
    // 128; fitting into 1000 gives 562.5, truncated to 562; the 1 by 1 case would round the width
    // down to 0, and the expected 1 by 1 shows a one-pixel floor.
    for (const auto& [bounds, mode, expected] : cases)
        EXPECT_EQ(FrameScaler::targetSize(portrait, bounds, mode), expected)
            << bounds.width() << "x" << bounds.height();
}

TEST(FrameScaler, AFormatItDoesNotReadGivesNoPicture)
{
    QVideoFrame frame(QVideoFrameFormat(QSize(16, 16), QVideoFrameFormat::Format_UYVY));
    EXPECT_FALSE(FrameScaler::canScale(frame.pixelFormat()));
    // UYVY is not among the formats the scaler reads, so it yields a null image rather than a
    // wrong one.
    EXPECT_TRUE(FrameScaler::scale(frame, QSize(8, 8), Qt::KeepAspectRatio).isNull());
}

// A frame whose every pixel differs (luma and both chroma planes vary along both axes), of odd
// width, so that a pixel read from the wrong column or row, or a wrong chroma sample, shows.
QVideoFrame gradientFrame(QVideoFrameFormat::PixelFormat format, const QSize& size)
{
    QVideoFrameFormat surface(size, format);
    surface.setColorSpace(QVideoFrameFormat::ColorSpace_BT601);
    surface.setColorRange(QVideoFrameFormat::ColorRange_Video);
    QVideoFrame frame(surface);
    EXPECT_TRUE(frame.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            frame.bits(0)[y * frame.bytesPerLine(0) + x] = uchar(16 + (x * 7 + y * 3) % 220);
    // With the odd width of 143 there are 72 chroma columns, and the last one covers a single luma
    // column.
    const int chromaWidth = (size.width() + 1) / 2;
    for (int y = 0; y < (size.height() + 1) / 2; ++y)
        for (int x = 0; x < chromaWidth; ++x) {
            const auto u = uchar(16 + (x * 11 + y * 5) % 224);
            const auto v = uchar(240 - (x * 3 + y * 13) % 224);
            // Only NV12 and planar I420 are produced here; NV12 interleaves U and V in plane 1.
            if (format == QVideoFrameFormat::Format_NV12) {
                uchar* pair = frame.bits(1) + y * frame.bytesPerLine(1) + 2 * x;
                pair[0] = u;
                pair[1] = v;
            } else {
                frame.bits(1)[y * frame.bytesPerLine(1) + x] = u;
                frame.bits(2)[y * frame.bytesPerLine(2) + x] = v;
            }
        }
    frame.unmap();
    return frame;
}

// The source pixel under the centre of output pixel `i` of `target` (one sample a pixel).
int sourceUnder(int i, int target, int source)
{
    // Maps the centre of output pixel i back to the source; with target 100 and source 143, i = 0
    // gives 143 / 200 = 0 and i = 99 gives 28457 / 200 = 142; the 64-bit product avoids overflow.
    return int((qint64(2 * i + 1) * source) / (2 * qint64(target)));
}

TEST(FrameScaler, EnlargedOrShrunkLessThanByHalfEachPixelIsTheSourcePixelUnderIt)
{
    const QSize source(143, 96);
    for (const auto format : {QVideoFrameFormat::Format_YUV420P, QVideoFrameFormat::Format_NV12}) {
        const QVideoFrame frame = gradientFrame(format, source);
        // At its own size the picture is converted without scaling, and serves as the reference
        // for the checks below.
        const QImage whole = FrameScaler::scale(frame, QSize(), Qt::KeepAspectRatio);
        ASSERT_EQ(whole.size(), source);
        // Two pixels converted by hand, one of each column parity: BT.601 video range.
        for (const QPoint at : {QPoint(0, 0), QPoint(141, 95)}) {
            const int y = 16 + (at.x() * 7 + at.y() * 3) % 220;
            // The chroma sample is taken at half the coordinates, as it was written, and centred
            // by subtracting 128.
            const int u = 16 + (at.x() / 2 * 11 + at.y() / 2 * 5) % 224 - 128;
            const int v = 240 - (at.x() / 2 * 3 + at.y() / 2 * 13) % 224 - 128;
            // Standard BT.601 video-range coefficients; results are clamped to 0..255 and allowed
            // 2 units of rounding.
            const double luma = 1.164 * (y - 16);
            const QRgb shown = whole.pixel(at);
            EXPECT_NEAR(qRed(shown), std::clamp(luma + 1.596 * v, 0.0, 255.0), 2) << at.x();
            EXPECT_NEAR(qGreen(shown), std::clamp(luma - 0.392 * u - 0.813 * v, 0.0, 255.0), 2) << at.x();
            EXPECT_NEAR(qBlue(shown), std::clamp(luma + 2.017 * u, 0.0, 255.0), 2) << at.x();
        }
        // 400 by 400 enlarges to about 2.8 times, 150 by 1000 enlarges slightly, and 100 by 100
        // shrinks to 100 by 67, which is still more than half size.
        for (const QSize bounds : {QSize(400, 400), QSize(150, 1000), QSize(100, 100)}) {
            const QImage scaled = FrameScaler::scale(frame, bounds, Qt::KeepAspectRatio);
            ASSERT_EQ(scaled.size(), FrameScaler::targetSize(source, bounds, Qt::KeepAspectRatio));
            int wrong = 0;
            for (int y = 0; y < scaled.height(); ++y)
                for (int x = 0; x < scaled.width(); ++x) {
                    const QPoint under(sourceUnder(x, scaled.width(), source.width()),
                                       sourceUnder(y, scaled.height(), source.height()));
                    // Requires exact equality: every output pixel must be the full-size pixel
                    // under its centre, so any blending or off-by-one sampling counts as wrong.
                    wrong += scaled.pixel(x, y) == whole.pixel(under) ? 0 : 1;
                }
            EXPECT_EQ(wrong, 0) << "format " << int(format) << ", " << scaled.width() << " x "
                                << scaled.height();
        }
    }
}

TEST(FrameScaler, APictureNothingElseHoldsIsWrittenAgainNotAllocated)
{
    const QVideoFrame frame = yuvFrame(QVideoFrameFormat::Format_YUV420P, QSize(160, 96));
    QImage first = FrameScaler::scale(frame, QSize(80, 80), Qt::KeepAspectRatio);
    const uchar* const buffer = first.constBits();
    // first is moved in and is the only holder of its buffer, so the scaler writes the new picture
    // into that same buffer.
    QImage again = FrameScaler::scale(frame, QSize(80, 80), Qt::KeepAspectRatio, std::move(first));
    EXPECT_EQ(again.constBits(), buffer) << "a free picture of the size made is written again";
    expectQuadrants(again, "again");

    // The copy shares again's buffer, as a view still showing the picture would.
    const QImage shown = again; // as the player's view still holds it
    // again is passed while shown still shares its buffer, so the scaler must allocate a new one
    // rather than overwrite the shown picture.
    QImage next = FrameScaler::scale(frame, QSize(80, 80), Qt::KeepAspectRatio, again);
    EXPECT_NE(next.constBits(), shown.constBits()) << "a picture still shown is not written over";
    // 40 by 40 gives 40 by 24, unlike the 80 by 48 buffer passed in, so that buffer cannot be
    // used.
    QImage other = FrameScaler::scale(frame, QSize(40, 40), Qt::KeepAspectRatio, std::move(next));
    EXPECT_EQ(other.size(), QSize(40, 24)) << "one of another size is not used";
    expectQuadrants(other, "other");
}

} // namespace
} // namespace velantis
