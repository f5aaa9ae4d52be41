#include "ui/gallery_thumbnails.h"

#include <QCoreApplication>
#include <QImageReader>
#include <QMutex>
#include <QThreadPool>

namespace velantis {
namespace {

constexpr int kCacheKilobytes = 64 * 1024;

// Two decoders: enough to keep up with scrolling, few enough to leave the cores to the UI thread.
QThreadPool* decoders()
{
    static QThreadPool* const pool = [] {
        auto* made = new QThreadPool(QCoreApplication::instance());
        made->setMaxThreadCount(2);
        return made;
    }();
    return pool;
}

} // namespace

// What a decode on the pool shares with the loader: who receives the result and how it is finished
// (neither once the loader has gone) and which files are still wanted.
struct GalleryThumbnails::Channel {
    QMutex mutex;
    GalleryThumbnails* receiver = nullptr;
    Finish finish;
    QSet<QString> wanted;
};

GalleryThumbnails::GalleryThumbnails(Finish finish, QObject* parent)
    : QObject(parent), channel_(std::make_shared<Channel>()), cache_(kCacheKilobytes)
{
    channel_->receiver = this;
    channel_->finish = std::move(finish);
}

GalleryThumbnails::~GalleryThumbnails()
{
    const QMutexLocker lock(&channel_->mutex);
    channel_->receiver = nullptr;
    // Released here, on the UI thread: what it holds (a font) must not outlive the GUI on a worker.
    channel_->finish = nullptr;
}

QImage GalleryThumbnails::decode(const QString& path, const QSize& size)
{
    QImageReader reader(path);
    reader.setAutoTransform(true);
    const QSize source = reader.size();
    if (source.isEmpty() || size.isEmpty())
        return {};
    const QSize cover = source.scaled(size, Qt::KeepAspectRatioByExpanding);
    reader.setScaledSize(cover);
    const QImage image = reader.read();
    if (image.isNull())
        return {};
    const QRect crop((image.width() - size.width()) / 2, (image.height() - size.height()) / 2, size.width(),
                     size.height());
    return image.copy(crop).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage GalleryThumbnails::thumbnail(const QString& path, const QSize& size, qreal ratio)
{
    const QImage* cached = cache_.object(path);
    if ((cached && cached->size() == size && cached->devicePixelRatio() == ratio) || failed_.contains(path) ||
        pending_.contains(path))
        return cached ? *cached : QImage();
    pending_.insert(path);
    decoders()->start([channel = channel_, path, size, ratio] {
        {
            const QMutexLocker lock(&channel->mutex);
            if (!channel->receiver)
                return;
            if (!channel->wanted.contains(path)) {
                QMetaObject::invokeMethod(
                    channel->receiver,
                    [receiver = channel->receiver, path] { receiver->accept(path, {}, true); },
                    Qt::QueuedConnection);
                return;
            }
        }
        QImage image = decode(path, size);
        // The finishing paint (text, so fonts) runs only while the loader lives: a decode that ends
        // after the loader went may end after the application's GUI went too.
        const QMutexLocker lock(&channel->mutex);
        if (!channel->receiver)
            return;
        if (!image.isNull()) {
            image.setDevicePixelRatio(ratio);
            if (channel->finish)
                image = channel->finish(image, path);
        }
        QMetaObject::invokeMethod(
            channel->receiver,
            [receiver = channel->receiver, path, image] { receiver->accept(path, image, false); },
            Qt::QueuedConnection);
    });
    return cached ? *cached : QImage();
}

QImage GalleryThumbnails::cached(const QString& path) const
{
    const QImage* image = cache_.object(path);
    return image ? *image : QImage();
}

void GalleryThumbnails::accept(const QString& path, const QImage& image, bool dropped)
{
    pending_.remove(path);
    if (dropped)
        return;
    if (image.isNull()) {
        failed_.insert(path);
    } else {
        const int kilobytes = qMax<qsizetype>(1, image.sizeInBytes() / 1024);
        cache_.insert(path, new QImage(image), kilobytes);
    }
    emit ready();
}

void GalleryThumbnails::setWanted(QSet<QString> paths)
{
    const QMutexLocker lock(&channel_->mutex);
    channel_->wanted = std::move(paths);
}

void GalleryThumbnails::clear()
{
    cache_.clear();
    failed_.clear();
}

} // namespace velantis
