#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

namespace velantis {

// The generated images of the whole program, kept as files directly in one folder,
// documents + "/velantis_images". A file is named <milliseconds since 1970>_<kind>.jpg and holds
// the caller's bytes unchanged; the time and the kind are read back from the name only.
//
// The folder is resolved and created on first use and then remembered for the process. Failures
// of the file system reach the caller as AppException. A kind holding "/", "\" or ".." is
// refused, and deleteImage touches only files directly in the gallery folder, so no call ever
// names a file elsewhere. A save never replaces an image: a name already taken moves the save to
// the next free millisecond. Each completed save is announced on imageSaved, so that a view of the
// gallery can list it again. One shared instance; UI thread only, except the two static steps
// below, which touch only the folder they are given; nothing is locked.
class ImageGalleryService final : public QObject {
    Q_OBJECT
public:
    static ImageGalleryService& instance();

    // Yields the full path of the new file and prints "ImageGallery: saved <name> (<n> bytes)".
    QCoro::Task<QString> saveImage(QByteArray bytes, QString kind);

    // The ".jpg" and ".png" files (exact lower case) directly in the folder, by full path
    // descending, which is newest first. Empty when the folder has gone.
    QCoro::Task<QList<QFileInfo>> getAllImages();

    // Deletes the file when it exists directly in the gallery folder; anything else is left alone.
    QCoro::Task<void> deleteImage(QString path);

    // Empties the folder (deleted and created again); nothing happens when it has gone.
    QCoro::Task<void> clearAll();

    // The gallery folder, created when it is first resolved.
    QString directory();

    // The blocking steps of getAllImages and clearAll, for callers that run them off the UI thread
    // with the folder resolved by directory(). Any thread.
    static QStringList listImagePaths(const QString& folder);
    static void emptyFolder(const QString& folder);

    // Empty until the folder is first resolved.
    const QString& cachedDirectory() const { return cachedDirectory_; }

    // Forgets the resolved folder, for tests that point the documents folder elsewhere.
    void resetForTests();

signals:
    // After a save has written its file; `path` as saveImage yields it.
    void imageSaved(const QString& path);

private:
    ImageGalleryService() = default;

    // The folder's path, resolved or not, without creating anything.
    QString folderPath() const;

    QString cachedDirectory_;
};

} // namespace velantis
