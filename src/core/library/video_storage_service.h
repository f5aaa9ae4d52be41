#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace velantis {

// Every generated video, kept directly in one folder, documents + "/velantis_videos": per video
// <videoId>.mp4 (the bytes unchanged), <videoId>.json (its VideoMetadata record, compact JSON)
// and, for some, <videoId>_thumb.jpg. Each call resolves the folder anew and creates it when it
// is missing.
//
// File-system failures reach the caller as AppException; a failed save leaves no partial file (a
// failed rewrite keeps the earlier one). A metadata file that is no JSON object counts as missing
// (a debug line says so) rather than failing the listing. A videoId holding
// "/", "\" or ".." is refused: saves throw, lookups yield none, deletes do nothing, so no call
// ever names a file outside the folder. One shared instance; UI thread only; nothing is locked.
class VideoStorageService final {
public:
    static VideoStorageService& instance();

    // Writes <videoId>.mp4, prints "Video saved: <path>" and yields the full path.
    QCoro::Task<QString> saveVideo(QByteArray bytes, QString videoId);
    // Writes <videoId>_thumb.jpg and yields the full path.
    QCoro::Task<QString> saveThumbnail(QByteArray bytes, QString videoId);
    // Writes the record as compact UTF-8 JSON to <videoId>.json.
    QCoro::Task<void> saveMetadata(QString videoId, QVariantMap record);
    // The record of <videoId>.json; none when it is missing or is no JSON object.
    QCoro::Task<std::optional<QVariantMap>> loadMetadata(QString videoId);

    // One VideoListEntry per ".mp4" file (exact lower case), newest modification first: video_id
    // (the file name less its final ".mp4"), filename, size_mb (MiB as text with two decimals),
    // created_at (seconds since 1970, a real number with milliseconds) and the six metadata texts
    // ("" when absent or null).
    QCoro::Task<QList<QVariantMap>> listVideos();
    // The same listing, done at once. It only reads files, so it may run on a worker thread (a
    // thousand videos take tens of milliseconds).
    QList<QVariantMap> listVideosNow() const;

    // The full path of <videoId>.mp4 when it exists.
    QCoro::Task<std::optional<QString>> getVideoPath(QString videoId);
    // The first existing of <videoId>_thumb.jpg, .jpeg and .png.
    QCoro::Task<std::optional<QString>> getThumbnailPath(QString videoId);
    // Deletes <videoId>.mp4, .json, _thumb.jpg and _thumb.png, each when it exists, in this order;
    // a failed deletion stops there and is thrown.
    QCoro::Task<void> deleteVideo(QString videoId);

    // The video folder, created when missing.
    QString getVideoDir() const;

private:
    VideoStorageService() = default;
};

} // namespace velantis
