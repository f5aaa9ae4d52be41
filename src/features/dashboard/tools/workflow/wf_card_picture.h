#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>
#include <QSize>

namespace velantis {

// A canvas card's picture: its bytes read on a worker thread at the size the card shows them (the
// kit's ScaledPicture reading), cropped to cover that size, corners rounded. The canvas never reads a
// picture while it paints: a 12-megapixel PNG or WebP takes a quarter to half a second to read.
class WfCardPicture final {
public:
    WfCardPicture() = delete;

    // How many pictures were read since the program started, and how many of them on the UI thread.
    struct Counts {
        int read = 0;
        int onUiThread = 0;
    };

    // `bytes` covering `pixels`, corners of `radius` pixels rounded; null when they hold no picture.
    static QImage cover(const QByteArray& bytes, QSize pixels, double radius);
    // The same on a worker thread; the awaiting coroutine resumes on its own thread.
    static QCoro::Task<QImage> coverOnWorker(QByteArray bytes, QSize pixels, double radius);
    static Counts counts();
};

} // namespace velantis
