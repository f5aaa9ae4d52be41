/*
 * Converts a QVideoFrame into an RGB32 QImage at a target size by point-sampling source pixels.
 * samplesOf builds, once for each axis, the source index or pair of indices each output column or
 * row reads. scale() then flips the row indices for bottom-to-top frames and hands them to
 * scaleRgb, which copies one pixel per sample, or to scaleYuv, which converts through the integer
 * matrix picked by matrixOf. scaleYuv converts whole source rows with convertRow when no columns
 * are averaged, and copies output rows whose samples repeat.
 */
#include "media/frame_scaler.h"

#include <algorithm>
#include <vector>

namespace velantis {
namespace {

// Integer YUV to RGB in 8.8 fixed point: R = y(Y - offset) + rv V', G = y(Y - offset) - gu U' - gv V',
// B = y(Y - offset) + bu U', with U' and V' centred on 0.
struct Matrix {
    int y;
    int offset;
    int rv;
    int gu;
    int gv;
    int bu;
};

// The colour range and colour space pick one of four coefficient sets. An undefined space is
// chosen by frame height, so a 1280x720 frame is read as BT709 and a 640x480 one as BT601.
Matrix matrixOf(const QVideoFrameFormat& format)
{
    const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
    QVideoFrameFormat::ColorSpace space = format.colorSpace();
    if (space == QVideoFrameFormat::ColorSpace_Undefined)
        space = format.frameHeight() >= 720 ? QVideoFrameFormat::ColorSpace_BT709
                                            : QVideoFrameFormat::ColorSpace_BT601;
    if (space == QVideoFrameFormat::ColorSpace_BT709)
        return full ? Matrix{256, 0, 403, 48, 120, 475} : Matrix{298, 16, 459, 55, 136, 541};
    return full ? Matrix{256, 0, 359, 88, 183, 454} : Matrix{298, 16, 409, 100, 208, 516};
}

inline uchar clamped(int value)
{
    return uchar(std::clamp(value, 0, 255));
}

// Where the samples of each output column (or row) are read: the source pixel under its centre and,
// when the output is at least half as small, the next one too, for the luma average.
struct Samples {
    std::vector<int> first;
    std::vector<int> second;
};

// Each centre is floor((2i+1)*source/(2*target)), computed in 64 bits. Shrinking 8 to 2 averages:
// centres 2 and 6 give the pairs (1,2) and (5,6). Enlarging 2 to 4 does not average: the centres
// are 0, 0, 1, 1, and second equals first.
Samples samplesOf(int target, int source)
{
    Samples samples;
    samples.first.resize(size_t(target));
    samples.second.resize(size_t(target));
    const bool average = source >= 2 * target;
    for (int i = 0; i < target; ++i) {
        const int centre = int((qint64(2 * i + 1) * source) / (2 * qint64(target)));
        const int first = std::clamp(average ? centre - 1 : centre, 0, source - 1);
        samples.first[size_t(i)] = first;
        samples.second[size_t(i)] = average ? std::min(first + 1, source - 1) : first;
    }
    return samples;
}

// The byte offsets of red, green and blue in a 32-bit RGB format.
struct RgbOrder {
    int r;
    int g;
    int b;
};

bool rgbOrderOf(QVideoFrameFormat::PixelFormat format, RgbOrder& order)
{
    switch (format) {
    case QVideoFrameFormat::Format_ARGB8888:
    case QVideoFrameFormat::Format_ARGB8888_Premultiplied:
    case QVideoFrameFormat::Format_XRGB8888:
        order = {1, 2, 3};
        return true;
    case QVideoFrameFormat::Format_BGRA8888:
    case QVideoFrameFormat::Format_BGRA8888_Premultiplied:
    case QVideoFrameFormat::Format_BGRX8888:
        order = {2, 1, 0};
        return true;
    case QVideoFrameFormat::Format_ABGR8888:
    case QVideoFrameFormat::Format_XBGR8888:
        order = {3, 2, 1};
        return true;
    case QVideoFrameFormat::Format_RGBA8888:
    case QVideoFrameFormat::Format_RGBX8888:
        order = {0, 1, 2};
        return true;
    default:
        return false;
    }
}

// The +128 rounds the final >>8 of the 8.8 products. With the full-range matrix, Y 255 and U and V
// at 0 give c = 65408, and 65408 >> 8 = 255.
inline QRgb rgbOf(const Matrix& m, int lumaValue, int u, int v)
{
    const int c = m.y * (lumaValue - m.offset) + 128;
    return qRgb(clamped((c + m.rv * v) >> 8), clamped((c - m.gu * u - m.gv * v) >> 8),
                clamped((c + m.bu * u) >> 8));
}

// Where the processor has them, 256-bit integer instructions take twice the pixels a step.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__linux__)
#define VELANTIS_WIDE_CLONES __attribute__((target_clones("avx2", "default")))
#else
#define VELANTIS_WIDE_CLONES
#endif

// One whole row of `count` source pixels, two a chroma sample: a plain loop the compiler makes wide.
VELANTIS_WIDE_CLONES void convertRow(const Matrix& m, const uchar* luma, const uchar* uLine,
                                     const uchar* vLine, int chromaStep, int count, QRgb* out)
{
    // Each chroma sample serves two horizontal luma pixels, so its three products are computed
    // once per pair. chromaStep skips the other component in interleaved rows, so uLine and vLine
    // must already point at their own component.
    const int pairs = count / 2;
    for (int c = 0; c < pairs; ++c) {
        const int u = uLine[c * chromaStep] - 128;
        const int v = vLine[c * chromaStep] - 128;
        const int red = m.rv * v;
        const int green = m.gu * u + m.gv * v;
        const int blue = m.bu * u;
        for (int k = 0; k < 2; ++k) {
            const int y = m.y * (luma[2 * c + k] - m.offset) + 128;
            out[2 * c + k] =
                qRgb(clamped((y + red) >> 8), clamped((y - green) >> 8), clamped((y + blue) >> 8));
        }
    }
    if (count % 2 != 0)
        out[count - 1] =
            rgbOf(m, luma[count - 1], uLine[pairs * chromaStep] - 128, vLine[pairs * chromaStep] - 128);
}

void scaleYuv(const QVideoFrame& frame, QImage& image, const Samples& columns, const Samples& rows)
{
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const Matrix m = matrixOf(frame.surfaceFormat());
    const bool semiPlanar =
        format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21;
    const uchar* luma = frame.bits(0);
    const int lumaStride = frame.bytesPerLine(0);
    const uchar* uPlane = frame.bits(1);
    // NV12 and NV21 keep both chroma components in plane 1, so both pointers and both strides come
    // from it. uOffset and vOffset then choose which byte of each pair is U.
    const uchar* vPlane = semiPlanar ? frame.bits(1) : frame.bits(2);
    const int uStride = frame.bytesPerLine(1);
    const int vStride = semiPlanar ? uStride : frame.bytesPerLine(2);
    if (format == QVideoFrameFormat::Format_YV12)
        std::swap(uPlane, vPlane);
    // Semi-planar: U and V interleaved in one plane, in that order for NV12.
    const int chromaStep = semiPlanar ? 2 : 1;
    const int uOffset = format == QVideoFrameFormat::Format_NV21 ? 1 : 0;
    const int vOffset = semiPlanar ? 1 - uOffset : 0;
    const int width = image.width();
    // Shrunk less than by half (or enlarged), each output pixel is one source pixel: the source row
    // is converted whole, and its pixels picked.
    const bool averageColumns = columns.first != columns.second;
    std::vector<QRgb> converted(averageColumns ? 0 : static_cast<size_t>(frame.width()));
    for (int y = 0; y < image.height(); ++y) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const int top = rows.first[size_t(y)];
        const int bottom = rows.second[size_t(y)];
        // Enlarged: a row read from the same source rows as the one above is the same row.
        if (y > 0 && top == rows.first[size_t(y - 1)] && bottom == rows.second[size_t(y - 1)]) {
            std::copy_n(reinterpret_cast<const QRgb*>(image.constScanLine(y - 1)), width, out);
            continue;
        }
        const uchar* line0 = luma + qsizetype(top) * lumaStride;
        const uchar* line1 = luma + qsizetype(bottom) * lumaStride;
        // These 4:2:0 formats have one chroma row per two luma rows, so chroma is read from row
        // top/2. When rows are averaged, that row belongs to the upper one of the pair.
        const uchar* uLine = uPlane + qsizetype(top / 2) * uStride + uOffset;
        const uchar* vLine = vPlane + qsizetype(top / 2) * vStride + vOffset;
        if (!averageColumns && top == bottom) {
            convertRow(m, line0, uLine, vLine, chromaStep, frame.width(), converted.data());
            for (int x = 0; x < width; ++x)
                out[x] = converted[size_t(columns.first[size_t(x)])];
            continue;
        }
        for (int x = 0; x < width; ++x) {
            const int left = columns.first[size_t(x)];
            const int right = columns.second[size_t(x)];
            // Averages a two-by-two block with rounding: 10, 11, 11 and 12 give (44 + 2) / 4 = 11.
            // When left equals right, or top equals bottom, the same pixel is simply counted
            // twice.
            const int lumaValue = (line0[left] + line0[right] + line1[left] + line1[right] + 2) / 4;
            // Each chroma column serves two luma columns, and chromaStep doubles the byte index in
            // interleaved rows. Column 5 of NV12 therefore reads byte 4 past its offset.
            const int chroma = left / 2 * chromaStep;
            out[x] = rgbOf(m, lumaValue, uLine[chroma] - 128, vLine[chroma] - 128);
        }
    }
}

void scaleRgb(const QVideoFrame& frame, QImage& image, const Samples& columns, const Samples& rows,
              const RgbOrder& order)
{
    const uchar* bits = frame.bits(0);
    const int stride = frame.bytesPerLine(0);
    for (int y = 0; y < image.height(); ++y) {
        const uchar* line = bits + qsizetype(rows.first[size_t(y)]) * stride;
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // RGB frames use only the first sample and are never averaged. The byte not named in
            // order is dropped, and qRgb writes an opaque alpha.
            const uchar* pixel = line + qsizetype(columns.first[size_t(x)]) * 4;
            out[x] = qRgb(pixel[order.r], pixel[order.g], pixel[order.b]);
        }
    }
}

} // namespace

QSize FrameScaler::targetSize(const QSize& source, const QSize& bounds, Qt::AspectRatioMode mode)
{
    // An empty bounds or an empty source skips scaling. Otherwise expandedTo keeps each side at
    // least 1, so 4000x1 into 100x100 with KeepAspectRatio gives 100x1, not 100x0.
    if (bounds.isEmpty() || source.isEmpty())
        return source;
    return source.scaled(bounds, mode).expandedTo(QSize(1, 1));
}

bool FrameScaler::canScale(QVideoFrameFormat::PixelFormat format)
{
    RgbOrder order{};
    return format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12 ||
           format == QVideoFrameFormat::Format_NV12 || format == QVideoFrameFormat::Format_NV21 ||
           rgbOrderOf(format, order);
}

QImage FrameScaler::scale(const QVideoFrame& frame, const QSize& bounds, Qt::AspectRatioMode mode,
                          QImage reuse)
{
    const QVideoFrameFormat::PixelFormat format = frame.pixelFormat();
    const QSize source = frame.size();
    if (!canScale(format) || source.isEmpty())
        return {};
    QVideoFrame mapped(frame);
    if (!mapped.map(QVideoFrame::ReadOnly))
        return {};
    const QSize target = targetSize(source, bounds, mode);
    // reuse is written into only when its size and format match and no other QImage shares its
    // data. In every other case a new image is allocated.
    QImage image = reuse.size() == target && reuse.format() == QImage::Format_RGB32 && reuse.isDetached()
                       ? std::move(reuse)
                       : QImage(target, QImage::Format_RGB32);
    Samples rows = samplesOf(target.height(), source.height());
    const Samples columns = samplesOf(target.width(), source.width());
    // Row indices are mirrored as height-1-i, so output drawn from row 0 of a 480-row frame reads
    // stored row 479. Columns are left unchanged.
    if (frame.surfaceFormat().scanLineDirection() == QVideoFrameFormat::BottomToTop) {
        for (int& row : rows.first)
            row = source.height() - 1 - row;
        for (int& row : rows.second)
            row = source.height() - 1 - row;
    }
    RgbOrder order{};
    if (rgbOrderOf(format, order))
        scaleRgb(mapped, image, columns, rows, order);
    else
        scaleYuv(mapped, image, columns, rows);
    mapped.unmap();
    return image;
}

} // namespace velantis
