#pragma once

#include <QCache>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>

namespace velantis {

// Thumbnails of gallery files, decoded on the thread pool at the size a tile asks for and cropped to
// fill it, then finished there too (the caller's `Finish` draws the rest of the tile over it, so
// that the UI thread only copies the result), and kept in a bounded cache. Only files still wanted
// are decoded: setWanted() names the tiles in view, and a queued decode whose file has left the view
// by the time its turn comes is dropped (the tile asks again when it returns). A file that cannot be
// decoded gives a null image, remembered so that it is not tried again. ready() comes on the UI
// thread after each new thumbnail. It may be destroyed while decodes run: their results are then
// dropped. UI thread only.
class GalleryThumbnails final : public QObject {
    Q_OBJECT
public:
    // Runs on the pool: the finished image of `path` from its decoded picture. Must be thread-safe.
    using Finish = std::function<QImage(const QImage& picture, const QString& path)>;

    explicit GalleryThumbnails(Finish finish, QObject* parent = nullptr);
    ~GalleryThumbnails() override;

    // The cached thumbnail of `path` (null while it is missing), and asks for one of `size` pixels at
    // `ratio` device pixels a point when the cached one differs. Meanwhile the older one is returned.
    QImage thumbnail(const QString& path, const QSize& size, qreal ratio);
    // The cached thumbnail of `path`, without asking for one; null when there is none.
    QImage cached(const QString& path) const;
    // Whether `path` was tried and is no picture.
    bool isUndrawable(const QString& path) const { return failed_.contains(path); }
    // How many decodes were asked for and have not answered yet (dropped ones answer too).
    int pendingCount() const { return int(pending_.size()); }
    void setWanted(QSet<QString> paths);
    // Forgets every thumbnail (files were deleted).
    void clear();

    // Decodes `path` to exactly `size`, cropped from the centre; null when it is no picture.
    static QImage decode(const QString& path, const QSize& size);

signals:
    void ready();

private:
    struct Channel;
    void accept(const QString& path, const QImage& image, bool dropped);

    std::shared_ptr<Channel> channel_;
    QCache<QString, QImage> cache_;
    QSet<QString> pending_;
    QSet<QString> failed_;
};

} // namespace velantis
