/*
 * Decodes encoded picture bytes into a QImage no larger than a display bound, either inline or on
 * a two-thread pool that a coroutine awaits. read() gets the stored size and the orientation tag,
 * and asks for a smaller read only when the fitted size is below the shown size on both sides.
 * ScaledPicture keeps the bytes, a generation counter bumped for each new array, and the bound it
 * last decoded for. run() loops while needsMore() reports a stale image or one read smaller than
 * the wanted bound, and running_ keeps a second loop from starting.
 */
#include "ui/scaled_picture.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QImageReader>
#include <QPromise>
#include <QThreadPool>
#include <QWidget>

#include <memory>

namespace velantis {
namespace {

// Two threads: a screenful of pictures decoding at once would otherwise take every core from the UI
// thread.
QThreadPool& decoders()
{
    // Created on the first call and parented to the application instance, which owns it from then
    // on.
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(2);
        return made;
    }();
    return *pool;
}

struct Decoded {
    QImage image;
    bool scaledDown = false;
};

Decoded read(const QByteArray& bytes, QSize bound, Qt::AspectRatioMode mode)
{
    if (bytes.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize stored = reader.size();
    bool scaledDown = false;
    // An invalid stored size (an unreadable header) or an empty bound reads the picture at full
    // size.
    if (stored.isValid() && !bound.isEmpty()) {
        // The bound is for the picture as shown; a quarter turn shows the stored sides swapped.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize shown = turned ? stored.transposed() : stored;
        // Example: shown 4000x3000 and bound 800x800 give 800x600 with KeepAspectRatio, and about
        // 1066x800 with KeepAspectRatioByExpanding; expandedTo keeps a very thin picture from
        // getting a zero side.
        const QSize target = shown.scaled(bound, mode).expandedTo(QSize(1, 1));
        // Both sides must shrink, so a bound larger on either side reads at stored size and the
        // picture is never scaled up.
        if (target.width() < shown.width() && target.height() < shown.height()) {
            reader.setScaledSize(turned ? target.transposed() : target);
            scaledDown = true;
        }
    }
    Decoded decoded;
    decoded.image = reader.read();
    // A failed read reports no scaling, so needsMore() never asks again for a null image.
    decoded.scaledDown = scaledDown && !decoded.image.isNull();
    return decoded;
}

QCoro::Task<Decoded> readOnWorker(QByteArray bytes, QSize bound, Qt::AspectRatioMode mode)
{
    // The promise is shared with the worker lambda, and the future is taken before the job starts
    // so this frame can await it.
    auto promise = std::make_shared<QPromise<Decoded>>();
    const QFuture<Decoded> future = promise->future();
    promise->start();
    decoders().start([promise, bytes = std::move(bytes), bound, mode] {
        Decoded decoded;
        try {
            decoded = read(bytes, bound, mode);
        } catch (...) {
            decoded = {}; // out of memory for a huge picture: shown as no picture
        }
        promise->addResult(std::move(decoded));
        promise->finish();
    });
    co_return co_await future;
}

} // namespace

ScaledPicture::ScaledPicture(Qt::AspectRatioMode mode, QObject* parent) : QObject(parent), mode_(mode)
{
}

void ScaledPicture::setBytes(const QByteArray& bytes, QSize bound)
{
    wanted_ = bound;
    // The same data pointer and size means the implicitly shared array already held, so only the
    // bound can have changed.
    if (bytes.constData() == bytes_.constData() && bytes.size() == bytes_.size()) {
        setBound(bound);
        return;
    }
    bytes_ = bytes;
    // The new generation marks any decode in flight as stale; run() drops its result.
    ++generation_;
    if (bytes_.isEmpty()) {
        image_ = QImage();
        // Empty bytes settle at once without a worker, so needsMore() reports nothing to do.
        decodedGeneration_ = generation_;
        emit ready();
        return;
    }
    // A running loop sees the new generation on its next needsMore() check.
    if (!running_)
        run(this);
}

void ScaledPicture::setBound(QSize bound)
{
    wanted_ = bound;
    if (!running_ && needsMore())
        run(this);
}

void ScaledPicture::setMode(Qt::AspectRatioMode mode)
{
    if (mode == mode_)
        return;
    mode_ = mode;
    // Clearing decodedFor_ makes needsMore() ask again only when the last image was scaled down; a
    // full-size image serves any mode.
    decodedFor_ = QSize();
    if (!running_ && needsMore())
        run(this);
}

bool ScaledPicture::needsMore() const
{
    if (bytes_.isEmpty())
        return false;
    if (decodedGeneration_ != generation_)
        return true;
    // A picture read at full size cannot get sharper, so no larger bound asks for more.
    if (!scaledDown_)
        return false;
    // Example: decoded for 800x600, a wanted 1000x600 decodes again, while 400x300 reuses the
    // larger image.
    return !decodedFor_.isValid() || wanted_.width() > decodedFor_.width() ||
           wanted_.height() > decodedFor_.height();
}

// Static and holding a QPointer, so each resumption can tell whether the picture was deleted
// meanwhile.
QCoro::Task<void> ScaledPicture::run(QPointer<ScaledPicture> self)
{
    self->running_ = true;
    while (self->needsMore()) {
        const quint64 generation = self->generation_;
        const QSize bound = self->wanted_;
        const Decoded decoded = co_await readOnWorker(self->bytes_, bound, self->mode_);
        // The picture was deleted while the worker decoded.
        if (!self)
            co_return;
        // New bytes arrived during the decode; the loop goes on with them.
        if (generation != self->generation_)
            continue;
        self->image_ = decoded.image;
        self->scaledDown_ = decoded.scaledDown;
        // Records the bound asked for, not the image's size, since needsMore() compares it with
        // wanted_.
        self->decodedFor_ = bound;
        self->decodedGeneration_ = generation;
        emit self->ready();
        // A slot connected to ready() may have deleted the picture.
        if (!self)
            co_return;
    }
    self->running_ = false;
}

QSize ScaledPicture::deviceBound(const QWidget* widget, QSize size)
{
    // Example: size 0x0 with minimum 0x0 falls back to the size hint; at ratio 2 a 300x200 size
    // gives 600x400.
    size = size.expandedTo(widget->minimumSize());
    if (size.isEmpty())
        size = widget->sizeHint();
    const qreal ratio = widget->devicePixelRatioF();
    return {qRound(size.width() * ratio), qRound(size.height() * ratio)};
}

QImage ScaledPicture::decode(const QByteArray& bytes, QSize bound, Qt::AspectRatioMode mode)
{
    return read(bytes, bound, mode).image;
}

QCoro::Task<QImage> ScaledPicture::decodeOnWorker(QByteArray bytes, QSize bound, Qt::AspectRatioMode mode)
{
    const Decoded decoded = co_await readOnWorker(std::move(bytes), bound, mode);
    co_return decoded.image;
}

} // namespace velantis
