/*
 * Uploads images to a Cloudinary account through an unsigned upload preset and returns the hosted
 * secure URL. The account name and preset come from the environment first, then from test
 * overrides, then from built-in values; the upload timeout is likewise a resettable static. Photos
 * over kCompressThreshold are downscaled and re-encoded as JPEG on a thread-pool worker before the
 * multipart POST. Connection failures and timeouts are rethrown as TransportException; every other
 * failure is logged and reported as nullopt.
 */
#include "core/generation/cloudinary_service.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPromise>
#include <QThreadPool>
#include <QUrl>

#include <exception>
#include <memory>

#include "core/app/env_loader.h"
#include "core/app/log_service.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"
#include "platform/transport_exception.h"

namespace velantis {

namespace {

Q_LOGGING_CATEGORY(lcCloudinary, "velantis.cloudinary")

using namespace std::chrono_literals;

// Default request timeout. uploadTimeout holds the value in use, and
// setUploadTimeoutForTesting(nullopt) restores this one.
constexpr std::chrono::milliseconds kUploadTimeout = 60s;

std::chrono::milliseconds& uploadTimeout()
{
    static std::chrono::milliseconds timeout = kUploadTimeout;
    return timeout;
}

// Deployment placeholders: an account and unsigned preset of the project's own image host.
const QString kShippedCloudName = QStringLiteral("velantis");
const QString kShippedUploadPreset = QStringLiteral("velantis_unsigned");

// Test-only overrides for the built-in names; an empty optional means the shipped value is used.
struct Defaults {
    std::optional<QString> cloudName;
    std::optional<QString> uploadPreset;
};

// Compressing decodes the whole photo (70–130 ms for 12 megapixels), so it runs on a worker and the
// caller's thread, the UI thread, keeps drawing.
QCoro::Task<QByteArray> compressOnWorker(QByteArray bytes)
{
    // Small inputs return at once without scheduling a worker, so they skip the thread hop.
    if (bytes.size() <= CloudinaryService::kCompressThreshold)
        co_return bytes;
    // The promise is shared with the worker lambda, so it outlives this frame until the worker
    // calls finish. start runs before the task is queued, so the worker's addResult always lands
    // on a started promise.
    auto promise = std::make_shared<QPromise<QByteArray>>();
    const QFuture<QByteArray> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, bytes = std::move(bytes)] {
        // Any exception from compressIfNeeded, such as a failed JPEG encode, is stored in the
        // promise instead of escaping on the pool thread.
        try {
            promise->addResult(CloudinaryService::compressIfNeeded(bytes));
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    co_return co_await future;
}

Defaults& testDefaults()
{
    static Defaults defaults;
    return defaults;
}

// The key's value; absent or empty takes the built-in one.
QString settingOrDefault(const QString& key, const QString& builtIn)
{
    const QString value = EnvLoader::instance()[key].value_or(QString());
    return value.isEmpty() ? builtIn : value;
}

} // namespace

// Precedence is a non-empty CLOUDINARY_CLOUD_NAME, then the test override, then kShippedCloudName.
// With no variable and no override, it yields "velantis".
QString CloudinaryService::cloudName()
{
    return settingOrDefault(QStringLiteral("CLOUDINARY_CLOUD_NAME"),
                            testDefaults().cloudName.value_or(kShippedCloudName));
}

QString CloudinaryService::uploadPreset()
{
    return settingOrDefault(QStringLiteral("CLOUDINARY_UPLOAD_PRESET"),
                            testDefaults().uploadPreset.value_or(kShippedUploadPreset));
}

// The shipped defaults are non-empty, so this is false only when a test override sets an empty
// name or preset and the environment supplies none.
bool CloudinaryService::isConfigured()
{
    return !cloudName().isEmpty() && !uploadPreset().isEmpty();
}

// Unlike the two names, the base URL ignores test defaults: it is read straight from the
// environment, with the public API host as fallback.
QString CloudinaryService::apiBaseUrl()
{
    return EnvLoader::instance()[QStringLiteral("CLOUDINARY_API_BASE_URL")].value_or(
        QStringLiteral("https://api.cloudinary.com"));
}

void CloudinaryService::setUploadTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout)
{
    uploadTimeout() = timeout.value_or(kUploadTimeout);
}

void CloudinaryService::setBuiltInDefaultsForTesting(std::optional<QString> cloudName,
                                                     std::optional<QString> uploadPreset)
{
    testDefaults() = Defaults{std::move(cloudName), std::move(uploadPreset)};
}

// Leaves inputs at or under kCompressThreshold, and anything QImage cannot decode, untouched.
// Otherwise the longer side is scaled down to kMaxSide, keeping proportions; a landscape 4000×3000
// photo scales by width. The image is then re-encoded as JPEG at kJpegQuality, and an encode
// failure throws AppException. It runs on whichever thread calls it: the pool worker when reached
// through uploadImage.
QByteArray CloudinaryService::compressIfNeeded(const QByteArray& bytes)
{
    if (bytes.size() <= kCompressThreshold)
        return bytes;
    qCDebug(lcCloudinary).noquote()
        << QStringLiteral("Cloudinary: compressing %1KB → target <5MB").arg(bytes.size() / 1024);
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return bytes;
    if (image.width() > kMaxSide || image.height() > kMaxSide) {
        image = image.width() > image.height() ? image.scaledToWidth(kMaxSide, Qt::SmoothTransformation)
                                               : image.scaledToHeight(kMaxSide, Qt::SmoothTransformation);
    }
    QByteArray encoded;
    QBuffer buffer(&encoded);
    buffer.open(QIODevice::WriteOnly);
    if (image.isNull() || !image.save(&buffer, "JPEG", kJpegQuality))
        throw AppException(QStringLiteral("JPEG encoding failed"));
    qCDebug(lcCloudinary).noquote()
        << QStringLiteral("Cloudinary: compressed to %1KB").arg(encoded.size() / 1024);
    return encoded;
}

// Returns the secure_url on success. Returns nullopt when unconfigured and on HTTP, JSON or
// compression failures, logging them. Throws TransportException only for network errors and
// timeouts, so callers can report lost connectivity separately.
QCoro::Task<std::optional<QString>> CloudinaryService::uploadImage(QByteArray bytes, QString folder)
{
    if (!isConfigured()) {
        LogService::log(QStringLiteral("Cloudinary: NOT configured! cloudName=") + cloudName() +
                        QStringLiteral(" preset=") + uploadPreset());
        co_return std::nullopt;
    }
    try {
        const QByteArray upload = co_await compressOnWorker(bytes);
        // The cloud name is percent-encoded into the path, e.g. "velantis" gives
        // "/v1_1/velantis/image/upload", which is appended to apiBaseUrl.
        const QString path = QStringLiteral("/v1_1/") +
                             QString::fromLatin1(QUrl::toPercentEncoding(cloudName())) +
                             QStringLiteral("/image/upload");
        // The file part is always named image.jpg and sent as octet-stream, even when small input
        // passes through uncompressed in its original format.
        const QList<MultipartField> fields{
            {QByteArrayLiteral("upload_preset"), uploadPreset().toUtf8(), {}, {}},
            {QByteArrayLiteral("folder"), folder.toUtf8(), {}, {}},
            {QByteArrayLiteral("file"), upload, QStringLiteral("image.jpg"),
             QByteArrayLiteral("application/octet-stream")},
        };
        const HttpResponse response = co_await HttpClient::instance().postMultipart(
            QUrl(apiBaseUrl() + path), fields, {}, uploadTimeout());
        if (response.error == HttpError::Network || response.error == HttpError::Timeout) {
            // No connection, or no answer in time: the caller tells the user that, not "upload failed".
            LogService::log(QStringLiteral("Cloudinary: ERROR ") + response.errorText);
            throw TransportException::fromResponse(response);
        }
        // Status 0 means no HTTP answer at all, and a 200 carrying an error flag has a body that
        // cannot be relied on. Both become AppException, which the catch below logs before
        // returning nullopt.
        if (response.status == 0 || (response.status == 200 && response.error != HttpError::None))
            throw AppException(response.errorText);
        // Host-side rejections, such as a wrong preset, are logged with their body and answered
        // with nullopt rather than thrown.
        if (response.status != 200) {
            LogService::log(QStringLiteral("Cloudinary: upload FAILED %1: %2")
                                .arg(response.status)
                                .arg(response.printableBody()));
            co_return std::nullopt;
        }
        const QJsonDocument answer = QJsonDocument::fromJson(response.body);
        if (!answer.isObject())
            throw AppException(QStringLiteral("image host answer is not a JSON object"));
        // A JSON answer without a string secure_url yields nullopt without a log line.
        const QJsonValue secureUrl = answer.object().value(QStringLiteral("secure_url"));
        if (!secureUrl.isString())
            co_return std::nullopt;
        qCDebug(lcCloudinary).noquote() << QStringLiteral("Cloudinary: uploaded → ") + secureUrl.toString();
        co_return secureUrl.toString();
    } catch (const TransportException&) {
        throw;
    } catch (const AppException& error) {
        LogService::log(QStringLiteral("Cloudinary: ERROR ") + error.printed());
    } catch (const std::exception& error) {
        LogService::log(QStringLiteral("Cloudinary: ERROR ") + QString::fromUtf8(error.what()));
    }
    co_return std::nullopt;
}

} // namespace velantis
