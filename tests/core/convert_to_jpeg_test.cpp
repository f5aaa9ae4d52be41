/*
 * Checks that convertToJpeg turns BMP, WebP and GIF pictures into JPEGs of the same size and
 * colours, and that it gives nullopt for bytes that are no picture or for a picture too wide for
 * JPEG. Each picture is the same 48×32 image of four coloured quadrants. BMP and WebP come from
 * Qt's writers, while the GIF is assembled byte by byte. The background tests hand
 * convertToJpegInBackground an instrumented JpegConversion to see which thread converts, where the
 * awaiting coroutine resumes, and that a thrown exception reaches the caller.
 */
#include "core/imaging/convert_to_jpeg.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

#include "support/run_task.h"

namespace velantis {
namespace {

// 48×32 makes each quadrant 24×16, so the sample points in expectQuadrantJpeg lie 12 and 8 pixels
// inside their quadrant.
constexpr QSize kSize(48, 32);
// One colour per quadrant, so that a swapped channel or a mirrored picture shows.
constexpr QRgb kQuadrants[] = {qRgb(220, 30, 30), qRgb(30, 200, 40), qRgb(30, 40, 210), qRgb(250, 250, 250)};

// The index adds 2 for the bottom half and 1 for the right half, so kQuadrants runs top-left,
// top-right, bottom-left, bottom-right. For example, pixel (30, 20) gets 2 + 1 = 3, the last
// colour.
QImage quadrantPicture()
{
    QImage image(kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize.height(); ++y) {
        for (int x = 0; x < kSize.width(); ++x)
            image.setPixel(x, y,
                           kQuadrants[(y < kSize.height() / 2 ? 0 : 2) + (x < kSize.width() / 2 ? 0 : 1)]);
    }
    return image;
}

// Failure is reported with EXPECT because ASSERT cannot be used in a function that returns a
// value. The format check in the test then catches empty or wrong bytes.
QByteArray encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

// Qt reads GIF but does not write it. A four-colour GIF whose LZW stream holds only literal codes:
// a clear code after every second one keeps the code width at three bits.
QByteArray quadrantGif()
{
    const auto le16 = [](QByteArray& out, int value) {
        out.append(char(value & 0xff));
        out.append(char(value >> 8));
    };
    QByteArray gif("GIF89a");
    le16(gif, kSize.width());
    le16(gif, kSize.height());
    gif.append(char(0x91)); // global colour table of four entries
    gif.append(char(0));
    gif.append(char(0));
    // The table follows kQuadrants' order, so a colour's index there is also its GIF colour index.
    for (const QRgb colour : kQuadrants) {
        gif.append(char(qRed(colour)));
        gif.append(char(qGreen(colour)));
        gif.append(char(qBlue(colour)));
    }
    gif.append(char(0x2c));
    le16(gif, 0);
    le16(gif, 0);
    le16(gif, kSize.width());
    le16(gif, kSize.height());
    gif.append(char(0));

    // With the minimum code size of 2 written after the stream, the clear code is 4 and the end
    // code 5.
    constexpr int kClear = 4;
    constexpr int kEnd = 5;
    QByteArray stream;
    quint32 bits = 0;
    int bitCount = 0;
    // Packs each 3-bit code from the least significant end and moves every completed byte into
    // stream. After the codes 4, 0, 0, nine bits are pending, so one byte goes out and one bit
    // stays.
    const auto put = [&](int code) {
        bits |= quint32(code) << bitCount;
        bitCount += 3;
        while (bitCount >= 8) {
            stream.append(char(bits & 0xff));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    const QImage picture = quadrantPicture();
    // Starting at 2 puts a clear code before the very first pixel.
    int sinceClear = 2;
    for (int y = 0; y < kSize.height(); ++y) {
        for (int x = 0; x < kSize.width(); ++x) {
            if (sinceClear == 2) {
                put(kClear);
                sinceClear = 0;
            }
            put(int(std::find(std::begin(kQuadrants), std::end(kQuadrants), picture.pixel(x, y)) -
                    std::begin(kQuadrants)));
            ++sinceClear;
        }
    }
    put(kEnd);
    // The last partial byte is flushed, with zero bits above the pending code bits.
    if (bitCount > 0)
        stream.append(char(bits & 0xff));

    gif.append(char(2)); // minimum code size
    // Data goes out in length-prefixed sub-blocks of at most 255 bytes. 1536 pixel codes, 768
    // clear codes and one end code make 2305 codes, which is 6915 bits or 865 bytes, sent as 255,
    // 255, 255 and 100.
    for (qsizetype at = 0; at < stream.size(); at += 255) {
        const QByteArray block = stream.mid(at, 255);
        gif.append(char(block.size()));
        gif.append(block);
    }
    gif.append(char(0));
    gif.append(char(0x3b));
    return gif;
}

// Requires the sniffed format to be jpeg, the size unchanged and each quadrant centre within 12 of
// the expected value in every channel, leaving room for lossy compression.
void expectQuadrantJpeg(const std::optional<QByteArray>& jpeg)
{
    ASSERT_TRUE(jpeg.has_value());
    QBuffer buffer;
    buffer.setData(*jpeg);
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), "jpeg");
    const QImage image = reader.read();
    ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(image.size(), kSize);
    const QPoint centres[] = {{12, 8}, {36, 8}, {12, 24}, {36, 24}};
    for (int i = 0; i < 4; ++i) {
        const QRgb seen = image.pixel(centres[i]);
        const QRgb wanted = kQuadrants[i];
        EXPECT_NEAR(qRed(seen), qRed(wanted), 12) << "quadrant " << i;
        EXPECT_NEAR(qGreen(seen), qGreen(wanted), 12) << "quadrant " << i;
        EXPECT_NEAR(qBlue(seen), qBlue(wanted), 12) << "quadrant " << i;
    }
}

TEST(ConvertToJpeg, PicturesOfOtherFormatsBecomeJpegOfTheSameSizeAndColours)
{
    const struct {
        const char* format;
        QByteArray bytes;
    } cases[] = {
        {"bmp", encoded(quadrantPicture(), "bmp")},
        {"webp", encoded(quadrantPicture(), "webp")},
        {"gif", quadrantGif()},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.format);
        QBuffer source;
        source.setData(row.bytes);
        // Confirms that the source bytes really are in the row's format, so a writer that produced
        // nothing or something else cannot pass as a successful conversion.
        ASSERT_EQ(QImageReader(&source).format(), row.format);
        expectQuadrantJpeg(convertToJpeg(row.bytes));
    }
}

TEST(ConvertToJpeg, BytesThatAreNoPictureGiveNothing)
{
    EXPECT_EQ(convertToJpeg(QByteArray()), std::nullopt);
    EXPECT_EQ(convertToJpeg(QByteArray("this is not a picture, only some text\n")), std::nullopt);
    // The bytes are deterministic, each in 0..250, so the same noise is tried on every run.
    QByteArray noise(4096, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919 + 13) % 251);
    EXPECT_EQ(convertToJpeg(noise), std::nullopt);
}

TEST(ConvertToJpeg, APictureWiderThanJpegAllowsGivesNothing)
{
    // 70,000 pixels exceed the 65,535 that a JPEG dimension can hold, though BMP can store the
    // picture.
    QImage wide(70'000, 1, QImage::Format_RGB32);
    wide.fill(Qt::darkCyan);
    EXPECT_EQ(convertToJpeg(encoded(wide, "bmp")), std::nullopt);
}

// Records the thread the coroutine resumes on after the background conversion.
QCoro::Task<std::optional<QByteArray>> convertAndNoteResumption(QByteArray bytes, JpegConversion convert,
                                                                QThread** resumedOn)
{
    auto result = co_await convertToJpegInBackground(std::move(bytes), std::move(convert));
    *resumedOn = QThread::currentThread();
    co_return result;
}

TEST(ConvertToJpegInBackground, ConvertsOnAWorkerWhileTheUiThreadHandlesEvents)
{
    QThread* const uiThread = QThread::currentThread();
    // These are atomics because the conversion writes them on its own thread while the test reads
    // them on the UI thread.
    std::atomic<QThread*> convertedOn = nullptr;
    std::atomic<bool> uiHandledAnEvent = false;
    std::atomic<bool> sawUiEvent = false;
    // A zero-delay timer fires only when the UI thread's event loop runs, which happens while
    // runTask waits.
    QTimer::singleShot(0, [&] { uiHandledAnEvent = true; });
    // Blocks the conversion until the UI thread has handled an event; were the conversion run on the
    // UI thread, that would never happen and the wait would give up.
    const JpegConversion watched = [&](const QByteArray& bytes) {
        convertedOn = QThread::currentThread();
        const QDeadlineTimer patience(10'000);
        while (!uiHandledAnEvent && !patience.hasExpired())
            QThread::msleep(1);
        // Recorded before converting, so a conversion that waited out its 10 s can be told from
        // one that saw the event.
        sawUiEvent = uiHandledAnEvent.load();
        return convertToJpeg(bytes);
    };

    QThread* resumedOn = nullptr;
    const auto jpeg =
        test::runTask(convertAndNoteResumption(encoded(quadrantPicture(), "bmp"), watched, &resumedOn));

    expectQuadrantJpeg(jpeg);
    EXPECT_NE(convertedOn.load(), nullptr);
    EXPECT_NE(convertedOn.load(), uiThread);
    EXPECT_TRUE(sawUiEvent);
    // The awaiting coroutine must resume on the UI thread, not on the worker.
    EXPECT_EQ(resumedOn, uiThread);
}

TEST(ConvertToJpegInBackground, GivesNothingForUndecodableBytesAndPassesAFailureOn)
{
    // Without a conversion argument, undecodable bytes give nullopt rather than an exception.
    EXPECT_EQ(test::runTask(convertToJpegInBackground(QByteArray("not a picture"))), std::nullopt);

    const JpegConversion failing = [](const QByteArray&) -> std::optional<QByteArray> {
        throw std::runtime_error("out of memory");
    };
    // An exception thrown by the conversion on the worker surfaces from the awaited task.
    EXPECT_THROW(test::runTask(convertToJpegInBackground(QByteArray("x"), failing)), std::runtime_error);
}

} // namespace
} // namespace velantis
