#pragma once

#include <QByteArray>
#include <QString>

#include <map>

#include "tools/sandbox/sandbox_service.h"

namespace velantis::sandbox {

// Service "imagehost": the unsigned upload of the image host. POST /v1_1/{cloud}/image/upload takes
// multipart/form-data with `upload_preset` (any non-empty name), `folder` (optional) and `file`, keeps
// the picture in memory and answers the host's upload record, whose `secure_url` and `url` point back at
// the sandbox: GET /res/{cloud}/image/upload/v{version}/{public_id}.{format} serves the bytes unchanged.
// Errors are 400 {"error":{"message":…}} with the host's texts: missing preset, missing file, a file
// that is no image, a file over 10 MiB. Point CLOUDINARY_API_BASE_URL at the sandbox's origin.
// The stored pictures survive a restart through the state file.
class ImageHostService final : public SandboxService {
public:
    static constexpr qsizetype kMaxFileBytes = 10 * 1024 * 1024;
    // A whole upload: the largest file the host takes plus room for the form's other parts. The
    // program shrinks pictures over 5 MiB before it uploads them.
    static constexpr qint64 kMaxUploadBytes = kMaxFileBytes + 1024 * 1024;

    struct StoredImage {
        QString cloud;
        QString publicId; // folder + "/" + generated id, or the id alone
        QString folder;
        QString format; // "jpg", "png", …
        int width = 0;
        int height = 0;
        qint64 version = 0;
        QString createdAt;
        QByteArray bytes;
    };

    QString name() const override { return QStringLiteral("imagehost"); }
    bool matches(const LocalHttpRequest& request) const override;
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override;
    std::optional<qint64> maxBodyBytes(const LocalHttpRequest& head) const override;
    QJsonObject saveState() const override;
    void loadState(const QJsonObject& state) override;
    void reset() override { images_.clear(); }

    // Keyed by cloud + "/" + public id.
    const std::map<QString, StoredImage>& images() const { return images_; }

private:
    LocalHttpResponse upload(const LocalHttpRequest& request, const QString& cloud);
    LocalHttpResponse serve(const LocalHttpRequest& request) const;
    QString addressOf(const StoredImage& image) const;

    std::map<QString, StoredImage> images_;
};

} // namespace velantis::sandbox
