#pragma once

#include <QImage>
#include <QSize>
#include <QVideoFrame>

namespace velantis {

// Turns a video frame into a picture at the size it is shown, in one step, without the full-size
// picture in between, so that it is painted without scaling: the planar and semi-planar YUV formats
// the decoders hand over (I420, YV12, NV12, NV21) and 32-bit RGB are read straight from the frame's
// planes, one sample per output pixel (luma averaged over two by two pixels when shrinking at least
// by half). Safe on any thread: it uses no graphics context, unlike QVideoFrame::toImage().
class FrameScaler final {
public:
    FrameScaler() = delete;

    // The size a frame of `source` pixels is turned into for `bounds` (scaled with `mode`, at least
    // 1 x 1); `source` itself when `bounds` is empty.
    static QSize targetSize(const QSize& source, const QSize& bounds, Qt::AspectRatioMode mode);

    static bool canScale(QVideoFrameFormat::PixelFormat format);

    // The frame at targetSize(); null when its format is not one canScale() takes or it cannot be read.
    // The picture is written into `reuse` when nothing else shares it and its size is the one made:
    // a player's pictures are then not allocated (and their pages touched afresh) frame after frame.
    static QImage scale(const QVideoFrame& frame, const QSize& bounds, Qt::AspectRatioMode mode,
                        QImage reuse = QImage());
};

} // namespace velantis
