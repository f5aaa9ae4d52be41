#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace velantis {

// A picture decoded for display: turned upright as its orientation tag says, scaled down (never up)
// so that its longer side is at most kDisplaySide, which covers the canvas at the window's sizes and
// zooms, together with the picture's own size, upright. The brush's strokes are in the pixels of
// that upright size, and the mask is painted on the same upright photo (decodeFull).
//
// A photo is read past Qt's process-wide allocation limit, which is meant for downloaded bytes and is
// left alone: the size its header states is checked against the workspace's own bound
// (largestPixels) and the reader decodes into an image allocated here. Decoding a large photo takes
// long: call these off the UI thread. Thread-safe.
struct PtsPicture {
    static constexpr int kDisplaySide = 2560;
    // The bound on a photo decoded at its full size: 128 megapixels, 512 MB of 32-bit pixels; a 20 MB
    // file may hold a 48-megapixel photo (192 MB), more than Qt's default limit of 128 MB.
    static constexpr qint64 kLargestPixels = 128LL * 1024 * 1024;

    QImage image; // null: the bytes hold no picture
    QSize size;

    static PtsPicture decode(const QByteArray& bytes);
    // The photo upright at its full size; null when the bytes hold no picture, or a picture larger
    // than largestPixels(), or when memory runs out.
    static QImage decodeFull(const QByteArray& bytes);

    // The bound in force, kLargestPixels unless a test has lowered it to make a full decode fail.
    static qint64 largestPixels();
    static void setLargestPixels(qint64 pixels);
};

} // namespace velantis
