#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

namespace velantis {

// A picture decoded for display: scaled down (never up) so that its longer side is at most
// kDisplaySide, which covers the canvas at the window's sizes and zooms, together with the size of
// the picture as stored. Decoding a large photo takes long: call it off the UI thread. Thread-safe.
struct PtsPicture {
    static constexpr int kDisplaySide = 2560;

    QImage image; // null: the bytes hold no picture
    QSize size;

    static PtsPicture decode(const QByteArray& bytes);
};

} // namespace velantis
