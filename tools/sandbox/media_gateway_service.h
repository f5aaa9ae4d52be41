#pragma once

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "tools/sandbox/sandbox_service.h"

namespace velantis::sandbox {

// Stand-in for the AI media gateway under kBasePath (the application's KESTROVA_BASE_URL is
// origin + kBasePath). Job and upload calls need an "Authorization: Bearer …" header (any key).
//   POST video/generate   {model, prompt, img_url, mode, aspect_ratio, duration, …} → {job_id}
//   POST motion/generate  {model, character_image_url, motion_video_url, …}       → {job_id}
//   GET  jobs/<id>        {status: "processing", progress} for runningPolls() polls, then
//                         {status: "completed", progress: 100, result}: an image-to-video job
//                         gives result {video_url}, a motion job the address itself; a job told to
//                         fail gives {status, error}
//   POST files/upload/image  {"data": "data:<type>;base64,…"}  → {url}
//   POST files/upload/video  multipart/form-data, file part "file" → {url}
//   GET  files/<name>, results/<id>.mp4  the stored upload / the finished video
// Every finished video is the same short clip (data/sandbox/generated_video.mp4, built into the
// sandbox). Admin (loopback only): POST /__admin/mediagateway/failNext {"status": "failed"|"error",
// "error": text} and POST /__admin/mediagateway/config {"runningPolls": n}. Only the settings survive
// a restart; jobs and files are forgotten (the oldest go beyond kMaxJobs, kMaxFiles or the stored
// bytes' limit). Upload bodies beyond kMaxImageUploadBytes / kMaxVideoUploadBytes are refused with
// 413 unread. UI thread only.
class MediaGatewayService final : public SandboxService {
public:
    static constexpr const char* kBasePath = "/kestrova/v1";
    static constexpr int kDefaultRunningPolls = 1;
    static constexpr int kMaxJobs = 200;
    static constexpr int kMaxFiles = 100;
    // Upload bodies: a picture of up to 20 MB (the most the program's pickers announce) as base64
    // text, and a short reference clip of a dance.
    static constexpr qint64 kMaxImageUploadBytes = 32LL * 1024 * 1024;
    static constexpr qint64 kMaxVideoUploadBytes = 100LL * 1024 * 1024;
    // What the kept uploads may hold together; the oldest go first.
    static constexpr qint64 kDefaultMaxStoredBytes = 256LL * 1024 * 1024;

    struct Job {
        QString id;
        QString kind; // "video" or "motion"
        QJsonObject request;
        int pollsLeft = 0;
        int pollsTotal = 0;
        QString failure; // "failed" or "error" for a job that fails, else empty
        QString failureMessage;
    };

    QString name() const override { return QStringLiteral("mediagateway"); }
    bool matches(const LocalHttpRequest& request) const override;
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override;
    std::optional<qint64> maxBodyBytes(const LocalHttpRequest& head) const override;
    QJsonObject saveState() const override;
    void loadState(const QJsonObject& state) override;
    void reset() override;

    void setMaxStoredBytes(qint64 bytes) { maxStoredBytes_ = bytes; }
    void setRunningPolls(int polls);
    int runningPolls() const { return runningPolls_; }
    // The next job created fails with this status ("failed" or "error"); false for another text.
    bool failNextJob(const QString& status = QStringLiteral("failed"),
                     const QString& message = QStringLiteral("sandbox: the job was told to fail"));

    QList<Job> jobs() const;
    // An uploaded file by the last segment of its address.
    std::optional<QByteArray> file(const QString& name) const;
    // The clip every finished job delivers.
    static QByteArray resultVideo();

private:
    struct StoredFile {
        QByteArray bytes;
        QByteArray contentType;
    };

    LocalHttpResponse createJob(const LocalHttpRequest& request, const QString& kind);
    LocalHttpResponse jobStatus(const QString& id);
    LocalHttpResponse uploadImage(const LocalHttpRequest& request);
    LocalHttpResponse uploadVideo(const LocalHttpRequest& request);
    LocalHttpResponse storeFile(const QString& name, QByteArray bytes, QByteArray contentType);
    LocalHttpResponse admin(const LocalHttpRequest& request);
    QString address(const QString& path) const;

    QHash<QString, Job> jobs_;
    QStringList jobOrder_;
    QHash<QString, StoredFile> files_;
    QStringList fileOrder_;
    qint64 storedBytes_ = 0;
    qint64 maxStoredBytes_ = kDefaultMaxStoredBytes;
    int runningPolls_ = kDefaultRunningPolls;
    QString failNext_;
    QString failNextMessage_;
};

} // namespace velantis::sandbox
