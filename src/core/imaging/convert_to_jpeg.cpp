#include "core/imaging/convert_to_jpeg.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include <jpeglib.h>

namespace velantis {
namespace {

constexpr int kJpegQuality = 90;

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf escape;
};

// libjpeg's own handler ends the process; this one unwinds to the setjmp in encodeJpeg.
[[noreturn]] void escapeOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->escape, 1);
}

void dropMessage(j_common_ptr)
{
}

// Encodes straight from the 32-bit pixels with libjpeg-turbo: Qt's JPEG writer copies every pixel of a
// 32-bit image into a packed RGB row first, which costs a good share of the time on large photos.
// The alpha byte is ignored, as Qt's writer ignores it.
std::optional<QByteArray> encodeJpeg(const QImage& image)
{
    jpeg_compress_struct info{};
    JpegErrors errors{};
    info.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = escapeOnError;
    errors.manager.output_message = dropMessage;
    unsigned char* output = nullptr;
    unsigned long outputSize = 0;
    // Nothing with a destructor lives in this frame between here and the last libjpeg call.
    if (setjmp(errors.escape) != 0) {
        jpeg_destroy_compress(&info);
        std::free(output);
        return std::nullopt;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &output, &outputSize);
    info.image_width = JDIMENSION(image.width());
    info.image_height = JDIMENSION(image.height());
    info.input_components = 4;
    info.in_color_space = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? JCS_EXT_BGRX : JCS_EXT_XRGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kJpegQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // libjpeg only reads the rows, it takes them as non-const.
        JSAMPROW row = const_cast<JSAMPROW>(image.constScanLine(int(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    QByteArray jpeg(reinterpret_cast<const char*>(output), qsizetype(outputSize));
    std::free(output);
    return jpeg;
}

} // namespace

std::optional<QByteArray> convertToJpeg(const QByteArray& bytes)
{
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    QImage image;
    if (!reader.read(&image) || image.isNull())
        return std::nullopt;
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image.convertTo(QImage::Format_RGB32);
    return encodeJpeg(image);
}

QCoro::Task<std::optional<QByteArray>> convertToJpegInBackground(QByteArray bytes, JpegConversion convert)
{
    using Result = std::optional<QByteArray>;
    auto promise = std::make_shared<QPromise<Result>>();
    const QFuture<Result> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, bytes = std::move(bytes), convert = std::move(convert)] {
        try {
            promise->addResult(convert(bytes));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

} // namespace velantis
