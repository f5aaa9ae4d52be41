/*
 * Checks that ScaledPicture turns encoded picture bytes into an image scaled down to a bound, both
 * by a direct call and on a worker. The instance tests drive it through setBytes and setBound,
 * then poll isDecoding until it settles before reading image(). They check that only the latest
 * bytes or bound are served and that no decode starts when the shown pixels already suffice. They
 * also check that empty bytes clear the picture at once and keep it clear.
 */
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "support/run_task.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/scaled_picture.h"

namespace velantis {
namespace {

// A JPEG of `size` as stored, tagged to be shown turned a quarter to the right.
QByteArray turnedJpeg(const QSize& size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    // The quarter turn is written as a transformation tag beside the pixels rather than into them,
    // so a reader that applies the tag reports the sides swapped: 400 x 200 as stored shows as 200
    // x 400.
    writer.setTransformation(QImageIOHandler::TransformationRotate90);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros can only be used in functions
    // returning void.
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

bool waitDone(const ScaledPicture& picture)
{
    // qWaitFor runs the event loop between checks, so anything the picture delivers through events
    // arrives while waiting; false means it was still decoding when test::kWaitMs ran out.
    return QTest::qWaitFor([&] { return !picture.isDecoding(); }, test::kWaitMs);
}

TEST(ScaledPictureDecode, ScalesDownToItsBoundAndNeverUp)
{
    const QByteArray wide = test::solidPng({4000, 3000});
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize bound;
        Qt::AspectRatioMode mode;
        QSize expected;
    };
    // Worked numbers: 4000 x 3000 kept inside 400 x 400 is limited by its width, giving 400 x 300;
    // covering 400 x 400 is limited by its height, 4000 * 400 / 3000 = 533.3, giving 533 x 400.
    // The turned 400 x 200 shows as 200 x 400, so it fits 100 x 100 as 50 x 100. Bytes that hold
    // no picture give a null image, of size 0 x 0.
    const Case cases[] = {
        {"fits inside", wide, {400, 400}, Qt::KeepAspectRatio, {400, 300}},
        {"covers", wide, {400, 400}, Qt::KeepAspectRatioByExpanding, {533, 400}},
        {"no bound: full size", wide, {}, Qt::KeepAspectRatio, {4000, 3000}},
        {"a small picture is not enlarged",
         test::solidPng({40, 30}),
         {400, 400},
         Qt::KeepAspectRatio,
         {40, 30}},
        {"a quarter turn swaps the sides",
         turnedJpeg({400, 200}),
         {100, 100},
         Qt::KeepAspectRatio,
         {50, 100}},
        {"no picture", QByteArray("not a picture"), {100, 100}, Qt::KeepAspectRatio, {0, 0}},
        {"nothing", QByteArray(), {100, 100}, Qt::KeepAspectRatio, {0, 0}},
    };
    // Each case goes through both entry points, so the direct and the worker decode must agree on
    // every size.
    for (const Case& c : cases) {
        const QImage decoded = ScaledPicture::decode(c.bytes, c.bound, c.mode);
        EXPECT_EQ(decoded.size(), c.expected) << c.name;
        const QImage later = test::runTask(ScaledPicture::decodeOnWorker(c.bytes, c.bound, c.mode));
        EXPECT_EQ(later.size(), c.expected) << c.name << " (on a worker)";
    }
}

TEST(ScaledPictureTest, DecodesOffTheCallingThreadAndTheLatestBytesWin)
{
    ScaledPicture picture(Qt::KeepAspectRatio);
    QSignalSpy ready(&picture, &ScaledPicture::ready);
    const QByteArray first = test::solidPng({3000, 2000}, Qt::red);
    const QByteArray second = test::solidPng({2000, 3000}, Qt::blue);

    picture.setBytes(first, {300, 300});
    EXPECT_TRUE(picture.isDecoding()) << "the caller does not wait for the decode";
    EXPECT_TRUE(picture.image().isNull());
    // The second bytes arrive while the first decode may still run; only their result may land.
    picture.setBytes(second, {300, 300});
    ASSERT_TRUE(waitDone(picture));
    // 2000 x 3000 kept inside 300 x 300 is limited by its height: 200 x 300.
    EXPECT_EQ(picture.image().size(), QSize(200, 300));
    EXPECT_EQ(picture.image().pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(ready.count(), 1) << "the decode of the replaced bytes is dropped";

    // The same bytes and bound as the picture already shown.
    picture.setBytes(second, {300, 300});
    EXPECT_FALSE(picture.isDecoding()) << "the bytes shown: nothing to do";

    picture.setBytes(first, {300, 300});
    // Empty bytes arrive while the decode of `first` is under way.
    picture.setBytes(QByteArray(), {300, 300});
    EXPECT_TRUE(picture.image().isNull()) << "no bytes clear the picture at once";
    ASSERT_TRUE(waitDone(picture));
    // A little longer, so that a late result from the dropped decode would have time to land.
    QTest::qWait(20);
    EXPECT_TRUE(picture.image().isNull()) << "and the decode under way does not bring it back";
}

TEST(ScaledPictureTest, AGrownBoundIsServedByANewDecodeAndAShrunkOneKeepsThePicture)
{
    ScaledPicture picture(Qt::KeepAspectRatioByExpanding);
    picture.setBytes(test::solidPng({4000, 3000}), {100, 100});
    ASSERT_TRUE(waitDone(picture));
    // Covering 100 x 100 with 4000 x 3000: 4000 * 100 / 3000 = 133.3, giving 133 x 100.
    EXPECT_EQ(picture.image().size(), QSize(133, 100));

    // Covering 80 x 80 needs only 107 x 80, less than the 133 x 100 already held.
    picture.setBound({80, 80});
    EXPECT_FALSE(picture.isDecoding()) << "enough pixels already";
    // Covering 400 x 200 needs 400 x 300, more than held, so a new decode starts.
    picture.setBound({400, 200});
    EXPECT_TRUE(picture.isDecoding());
    picture.setBound({800, 600}); // while that decode runs
    ASSERT_TRUE(waitDone(picture));
    EXPECT_EQ(picture.image().size(), QSize(800, 600)) << "the latest bound is served";

    ScaledPicture small(Qt::KeepAspectRatio);
    small.setBytes(test::solidPng({50, 50}), {20, 20});
    ASSERT_TRUE(waitDone(small));
    EXPECT_EQ(small.image().size(), QSize(20, 20));
    // A 60 x 60 bound exceeds the stored 50 x 50, and a picture is never enlarged, so the decode
    // reads it whole.
    small.setBound({60, 60});
    ASSERT_TRUE(waitDone(small));
    EXPECT_EQ(small.image().size(), QSize(50, 50));
    small.setBound({2000, 2000});
    EXPECT_FALSE(small.isDecoding()) << "read whole: a larger bound needs nothing more";
}

} // namespace
} // namespace velantis
