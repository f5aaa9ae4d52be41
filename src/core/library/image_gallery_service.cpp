/*
 * Stores generated images as files in one folder under the documents directory. directory()
 * resolves and creates that folder on first use and remembers it in cachedDirectory_. saveImage
 * names each file by the current millisecond and the kind, moving to the next millisecond while
 * writeNew does not write, and then emits imageSaved. Listing and emptying are static and work on
 * whatever folder they are given, while deleteImage checks its path against folderPath(), which
 * creates nothing.
 */
#include "core/library/image_gallery_service.h"

#include <QDebug>
#include <QDir>

#include <algorithm>

#include "core/library/local_folder.h"
#include "platform/app_exception.h"
#include "platform/clock.h"
#include "platform/paths.h"

namespace velantis {
namespace {

const QString kFolderName = QStringLiteral("velantis_images");

} // namespace

ImageGalleryService& ImageGalleryService::instance()
{
    static ImageGalleryService service;
    return service;
}

// Returns the remembered folder when set, else the computed path, without creating it.
QString ImageGalleryService::folderPath() const
{
    if (!cachedDirectory_.isEmpty())
        return cachedDirectory_;
    return Paths::documentsDir() + u'/' + kFolderName;
}

QString ImageGalleryService::directory()
{
    if (!cachedDirectory_.isEmpty())
        return cachedDirectory_;
    const QString folder = folderPath();
    LocalFolder::ensure(folder);
    // Remembered only once it exists, so a failed creation is tried again by the next call.
    cachedDirectory_ = folder;
    return folder;
}

void ImageGalleryService::resetForTests()
{
    cachedDirectory_.clear();
}

QCoro::Task<QString> ImageGalleryService::saveImage(QByteArray bytes, QString kind)
{
    if (!LocalFolder::isPlainName(kind))
        throw AppException(QStringLiteral("Loại ảnh không hợp lệ: ") + kind);
    const QString folder = directory();
    const QString suffix = u'_' + kind + QStringLiteral(".jpg");
    // The kind was already checked by isPlainName. A false from writeNew moves the name to the
    // next millisecond: if 1000_photo.jpg is taken, the save tries 1001_photo.jpg.
    for (qint64 ms = Clock::instance().nowMs();; ++ms) {
        const QString name = QString::number(ms) + suffix;
        const QString path = folder + u'/' + name;
        if (!LocalFolder::writeNew(path, bytes))
            continue;
        qDebug().noquote() << QStringLiteral("ImageGallery: saved %1 (%2 bytes)").arg(name).arg(bytes.size());
        emit imageSaved(path);
        co_return path;
    }
}

QStringList ImageGalleryService::listImagePaths(const QString& folder)
{
    QStringList paths;
    for (const QString& name : LocalFolder::fileNames(folder)) {
        if (name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".png")))
            paths.append(folder + u'/' + name);
    }
    // Descending string order matches newest first only while the millisecond prefixes have the
    // same number of digits; the suffix match is case-sensitive.
    std::sort(paths.begin(), paths.end(), std::greater<>());
    return paths;
}

void ImageGalleryService::emptyFolder(const QString& folder)
{
    // A missing folder stays missing; an existing one is removed with its contents and created
    // again empty.
    if (!QFileInfo(folder).isDir())
        return;
    LocalFolder::removeTree(folder);
    LocalFolder::ensure(folder);
}

QCoro::Task<QList<QFileInfo>> ImageGalleryService::getAllImages()
{
    const QStringList paths = listImagePaths(directory());
    QList<QFileInfo> images;
    images.reserve(paths.size());
    for (const QString& path : paths)
        images.append(QFileInfo(path));
    co_return images;
}

QCoro::Task<void> ImageGalleryService::deleteImage(QString path)
{
    const QFileInfo info(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    // Cleaning resolves "..", so only a file directly in the folder passes.
    if (info.fileName().isEmpty() || info.path() != QDir::cleanPath(folderPath()))
        co_return;
    LocalFolder::removeFile(info.filePath());
}

QCoro::Task<void> ImageGalleryService::clearAll()
{
    // directory() creates the folder first, so the isDir check in emptyFolder normally passes.
    emptyFolder(directory());
    co_return;
}

} // namespace velantis
