/*
 * Stores each video as sibling files in one folder, each named from the video id plus a fixed
 * suffix, and reads them back. Every public call checks the id with LocalFolder::isPlainName and
 * resolves the folder through getVideoDir(), which also creates it. Writes go through
 * LocalFolder::write, so a failed save leaves the previous file in place. The listing joins each
 * .mp4 file's size and modification time with up to six fields of its JSON record, read by
 * readMetadata, which loadMetadata also uses. The coroutine methods await nothing inside, and
 * listVideos() yields listVideosNow().
 */
#include "core/library/video_storage_service.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <algorithm>

#include "core/library/local_folder.h"
#include "platform/app_exception.h"
#include "platform/paths.h"

namespace velantis {
namespace {

// Matched case-sensitively by endsWith, so "clip.MP4" is not listed; the same suffix names saved
// and looked-up videos.
const QString kVideoExtension = QStringLiteral(".mp4");

// The fields copied from each record into a listing entry; every entry gets all six keys, with ""
// for any that is absent.
const char* const kMetadataKeys[] = {"clothing_vi", "clothing_en", "background_name",
                                     "model_name",  "model_id",    "background_id"};

// Used by the save methods, which must refuse rather than yield none; lookups and deletes check
// the id themselves and return quietly.
void requirePlainId(const QString& videoId)
{
    if (!LocalFolder::isPlainName(videoId))
        throw AppException(QStringLiteral("Mã video không hợp lệ: ") + videoId);
}

// False for a missing path and also for a folder that carries the expected file name, so such a
// folder counts as absent.
bool isFile(const QString& path)
{
    return QFileInfo(path).isFile();
}

// The record of <videoId>.json in the folder; none when the id is refused, the file is missing
// or it holds no JSON object. An unreadable file throws.
std::optional<QVariantMap> readMetadata(const QString& folder, const QString& videoId)
{
    // Checked here too because the listing calls this directly with ids taken from file names.
    if (!LocalFolder::isPlainName(videoId))
        return std::nullopt;
    const QString path = folder + u'/' + videoId + QStringLiteral(".json");
    if (!isFile(path))
        return std::nullopt;
    QFile file(path);
    // A file that exists but cannot be opened propagates as a failure, unlike damaged content
    // below.
    if (!file.open(QIODevice::ReadOnly))
        throw AppException(QStringLiteral("Không thể đọc tệp %1: %2").arg(path, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        // One damaged record must not hide the whole library; its video is listed without it.
        const QString reason = parseError.error != QJsonParseError::NoError
                                   ? parseError.errorString()
                                   : QStringLiteral("not a JSON object");
        qDebug().noquote() << QStringLiteral("Video metadata ignored: %1 (%2)").arg(path, reason);
        return std::nullopt;
    }
    // JSON null values arrive as QVariants holding std::nullptr_t, which the listing treats as
    // absent.
    return document.object().toVariantMap();
}

} // namespace

VideoStorageService& VideoStorageService::instance()
{
    // A function-local static, constructed on the first call and shared by every later one.
    static VideoStorageService service;
    return service;
}

QString VideoStorageService::getVideoDir() const
{
    // Recomputed and re-ensured on every call, so a folder deleted while the app runs is recreated
    // by the next operation.
    const QString folder = Paths::documentsDir() + QStringLiteral("/velantis_videos");
    LocalFolder::ensure(folder);
    return folder;
}

// Arguments are taken by value so that they live in the coroutine frame; a reference to a caller's
// temporary could dangle once the caller moves on.
QCoro::Task<QString> VideoStorageService::saveVideo(QByteArray bytes, QString videoId)
{
    requirePlainId(videoId);
    const QString path = getVideoDir() + u'/' + videoId + kVideoExtension;
    LocalFolder::write(path, bytes);
    qDebug().noquote() << QStringLiteral("Video saved: ") + path;
    co_return path;
}

QCoro::Task<QString> VideoStorageService::saveThumbnail(QByteArray bytes, QString videoId)
{
    requirePlainId(videoId);
    const QString path = getVideoDir() + u'/' + videoId + QStringLiteral("_thumb.jpg");
    LocalFolder::write(path, bytes);
    co_return path;
}

QCoro::Task<void> VideoStorageService::saveMetadata(QString videoId, QVariantMap record)
{
    requirePlainId(videoId);
    const QString path = getVideoDir() + u'/' + videoId + QStringLiteral(".json");
    LocalFolder::write(path,
                       QJsonDocument(QJsonObject::fromVariantMap(record)).toJson(QJsonDocument::Compact));
    co_return;
}

QCoro::Task<std::optional<QVariantMap>> VideoStorageService::loadMetadata(QString videoId)
{
    co_return readMetadata(getVideoDir(), videoId);
}

QCoro::Task<QList<QVariantMap>> VideoStorageService::listVideos()
{
    co_return listVideosNow();
}

QList<QVariantMap> VideoStorageService::listVideosNow() const
{
    const QString folder = getVideoDir();
    QList<QVariantMap> entries;
    for (const QString& name : LocalFolder::fileNames(folder)) {
        if (!name.endsWith(kVideoExtension))
            continue;
        // Only the final ".mp4" goes: "x.mp4.mp4" is the video "x.mp4", whose files are not "x"'s.
        const QString videoId = name.chopped(kVideoExtension.size());
        const QFileInfo info(folder + u'/' + name);
        // Example: 5242880 bytes / 1048576 = 5.0, formatted as "5.00"; a modification time of
        // 1234567 ms gives created_at 1234.567.
        QVariantMap entry{
            {QStringLiteral("video_id"), videoId},
            {QStringLiteral("filename"), name},
            {QStringLiteral("size_mb"), QString::number(double(info.size()) / 1048576.0, 'f', 2)},
            {QStringLiteral("created_at"), double(info.lastModified().toMSecsSinceEpoch()) / 1000.0},
        };
        // Throws when a present record cannot be opened, which aborts the whole listing; damaged
        // content only yields none.
        const std::optional<QVariantMap> record = readMetadata(folder, videoId);
        for (const char* key : kMetadataKeys) {
            const QVariant value = record ? record->value(QLatin1String(key)) : QVariant();
            // Covers three cases: key missing (invalid), a null QVariant, and JSON null carried as
            // std::nullptr_t; other values, numbers included, pass through unchanged.
            const bool none =
                !value.isValid() || value.isNull() || value.metaType().id() == QMetaType::Nullptr;
            entry.insert(QLatin1String(key), none ? QVariant(QString()) : value);
        }
        entries.append(std::move(entry));
    }
    // Newest first by modification time; stable_sort keeps equal times in the order fileNames
    // returned, which the file system decides.
    std::stable_sort(entries.begin(), entries.end(), [](const QVariantMap& a, const QVariantMap& b) {
        return a.value(QStringLiteral("created_at")).toDouble() >
               b.value(QStringLiteral("created_at")).toDouble();
    });
    return entries;
}

QCoro::Task<std::optional<QString>> VideoStorageService::getVideoPath(QString videoId)
{
    if (!LocalFolder::isPlainName(videoId))
        co_return std::nullopt;
    const QString path = getVideoDir() + u'/' + videoId + kVideoExtension;
    if (!isFile(path))
        co_return std::nullopt;
    co_return path;
}

QCoro::Task<std::optional<QString>> VideoStorageService::getThumbnailPath(QString videoId)
{
    if (!LocalFolder::isPlainName(videoId))
        co_return std::nullopt;
    // Tried in a fixed order, so when both _thumb.jpg and _thumb.png exist the .jpg wins.
    const QString stem = getVideoDir() + u'/' + videoId + QStringLiteral("_thumb.");
    for (const char* extension : {"jpg", "jpeg", "png"}) {
        const QString path = stem + QLatin1String(extension);
        if (isFile(path))
            co_return path;
    }
    co_return std::nullopt;
}

QCoro::Task<void> VideoStorageService::deleteVideo(QString videoId)
{
    // Returns before getVideoDir(), so a refused id does not even create the folder.
    if (!LocalFolder::isPlainName(videoId))
        co_return;
    const QString stem = getVideoDir() + u'/' + videoId;
    // removeFile skips names that are missing or are folders, so deleting a video with no
    // thumbnail or no record succeeds.
    for (const char* suffix : {".mp4", ".json", "_thumb.jpg", "_thumb.png"})
        LocalFolder::removeFile(stem + QLatin1String(suffix));
}

} // namespace velantis
