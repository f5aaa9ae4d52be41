/*
 * Uploads image bytes to the image host and returns the hosted https address. Base address, cloud
 * name and upload preset come from the environment. A missing cloud name or preset returns nothing
 * without any request, and so does a failed request, a status other than 200 or an answer without
 * a text secure_url.
 */
#include "core/cloudinary_service.h"

#include <QJsonObject>
#include <QUrl>

#include <chrono>

#include "core/env_loader.h"
#include "platform/http_client.h"

namespace velantis {

QCoro::Task<std::optional<QString>> CloudinaryService::uploadImage(QByteArray bytes, QString folder)
{
    const EnvLoader& env = EnvLoader::instance();
    const QString base = env[QStringLiteral("CLOUDINARY_API_BASE_URL")].value_or(
        QStringLiteral("https://api.cloudinary.com"));
    const QString cloud = env[QStringLiteral("CLOUDINARY_CLOUD_NAME")].value_or(QString());
    const QString preset = env[QStringLiteral("CLOUDINARY_UPLOAD_PRESET")].value_or(QString());
    if (cloud.isEmpty() || preset.isEmpty())
        co_return std::nullopt;

    QList<MultipartField> fields;
    // The preset and folder go as plain fields; the bytes go as a file part named image.jpg with a
    // generic binary type.
    fields.append({"upload_preset", preset.toUtf8(), {}, {}});
    fields.append({"folder", folder.toUtf8(), {}, {}});
    fields.append({"file", bytes, QStringLiteral("image.jpg"), "application/octet-stream"});
    const HttpResponse response = co_await HttpClient::instance().postMultipart(
        QUrl(base + QStringLiteral("/v1_1/") + cloud + QStringLiteral("/image/upload")), fields, {},
        std::chrono::seconds(60));
    // The transport must succeed (ok()) and the status must be exactly 200.
    if (!response.ok() || response.status != 200)
        co_return std::nullopt;
    // An answer that is not a JSON object gives an empty object here, so secure_url is simply
    // missing and the result is none.
    const QJsonValue url = response.json().object().value(QStringLiteral("secure_url"));
    if (!url.isString())
        co_return std::nullopt;
    co_return url.toString();
}

}  // namespace velantis
