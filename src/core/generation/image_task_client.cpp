/*
 * Runs image jobs against the task service: a create request returns a task id, the id is polled
 * until the job ends, and the result address is downloaded. imageCompletion picks the path: input
 * images are first uploaded through CloudinaryService and passed as reference URLs, while without
 * them the prompt alone is sent. Settings are read from EnvLoader on every call, and all waits and
 * the poll deadline use Clock::instance(). kestrovaGenerateImage stores the result address of each
 * completed job in lastCompositeUrl before downloading it, and imageWithOneRetry repeats a whole
 * request once when its image is missing or too small.
 */
#include "core/generation/image_task_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>
#include <exception>
#include <vector>

#include "core/app/env_loader.h"
#include "core/generation/cloudinary_service.h"
#include "core/generation/generation_support.h"
#include "platform/app_exception.h"
#include "platform/clock.h"
#include "platform/transport_exception.h"

namespace velantis {

using namespace std::chrono_literals;

namespace {

const QString kDefaultZarvoBaseUrl = QStringLiteral("https://api.zarvo.ai/api/v1/developer");
const QString kDefaultImageModel = QStringLiteral("nano-banana-pro");
const QString kReferenceFolder = QStringLiteral("velantis-ref");

// Up to 5 create requests; only 429, 502 and 503 lead to another one.
constexpr int kCreateAttempts = 5;
constexpr auto kCreateTimeout = 300s;
constexpr auto kPollTimeout = 15s;
// A wait of 5 s comes before each status request, for up to 20 minutes, so at most about 240
// polls, fewer when requests take time.
constexpr auto kPollInterval = 5s;
constexpr auto kPollDuration = 20min;
constexpr auto kDownloadTimeout = 180s;
// A downloaded body of 1000 bytes or fewer counts as no image.
constexpr qsizetype kMinimumImageBytes = 1000;

QString setting(const QString& key, const QString& fallback)
{
    const std::optional<QString> value = EnvLoader::instance()[key];
    return value ? *value : fallback;
}

} // namespace

QString ImageTaskClient::zarvoImageModel()
{
    return setting(QStringLiteral("ZARVO_IMAGE_MODEL"), kDefaultImageModel);
}

QString ImageTaskClient::zarvoApiKey()
{
    // With no key set, the X-API-Key header is sent with an empty value and the service's answer
    // decides what follows.
    return setting(QStringLiteral("ZARVO_API_KEY"), QString());
}

QString ImageTaskClient::zarvoBaseUrl()
{
    return setting(QStringLiteral("ZARVO_BASE_URL"), kDefaultZarvoBaseUrl);
}

HttpHeaders ImageTaskClient::zarvoHeaders()
{
    return {{"Content-Type", "application/json"}, {"X-API-Key", zarvoApiKey().toUtf8()}};
}

QCoro::Task<std::optional<QByteArray>> ImageTaskClient::imageCompletion(QList<QByteArray> images,
                                                                        QString prompt, QString aspectRatio,
                                                                        std::optional<QString> modelOverride,
                                                                        QString resolution)
{
    // Any non-empty list, even of one image, takes the upload-and-reference path.
    if (!images.isEmpty())
        co_return co_await img2imgKestrova(prompt, images, aspectRatio, modelOverride, resolution);
    co_return co_await kestrovaGenerateImage(aspectRatio, prompt, std::nullopt, resolution, modelOverride);
}

QCoro::Task<std::optional<QByteArray>>
ImageTaskClient::img2imgKestrova(QString prompt, QList<QByteArray> images, QString aspectRatio,
                                 std::optional<QString> modelOverride, QString resolution)
{
    GenerationSupport::debug(
        QStringLiteral("kestrova img2img: uploading %1 ref images...").arg(images.size()));

    // Tasks start at once, so the uploads run side by side; collecting them in order keeps the
    // references in the caller's image order.
    std::vector<QCoro::Task<std::optional<QString>>> uploads;
    uploads.reserve(images.size());
    for (const QByteArray& image : images)
        uploads.push_back(CloudinaryService::uploadImage(image, kReferenceFolder));
    QStringList urls;
    // Every upload is awaited, so none outlives the call; a missing connection or a time-out is what
    // the user reads when no reference could be uploaded.
    std::exception_ptr unreachable;
    for (auto& upload : uploads) {
        try {
            // A none or empty URL is dropped, so the reference list may be shorter than the input:
            // 3 images with one failed upload give 2 URLs.
            const std::optional<QString> url = co_await std::move(upload);
            if (url && !url->isEmpty())
                urls.append(*url);
        } catch (const TransportException&) {
            if (!unreachable)
                unreachable = std::current_exception();
        }
    }

    // The transport failure is rethrown only when nothing uploaded; if any URL came back,
    // generation goes on with the URLs it has.
    if (urls.isEmpty() && unreachable)
        std::rethrow_exception(unreachable);
    if (urls.isEmpty())
        throw AppException(QStringLiteral("kestrova img2img: upload failed"));
    GenerationSupport::debug(QStringLiteral("kestrova img2img: %1 URLs uploaded").arg(urls.size()));
    co_return co_await kestrovaGenerateImage(aspectRatio, prompt, urls, resolution, modelOverride);
}

QCoro::Task<std::optional<QByteArray>>
ImageTaskClient::kestrovaGenerateImage(QString aspectRatio, QString prompt,
                                       std::optional<QStringList> referenceUrls, QString resolution,
                                       std::optional<QString> modelOverride)
{
    const QString model = modelOverride ? *modelOverride : zarvoImageModel();
    QJsonObject body{
        {QStringLiteral("prompt"), prompt},
        {QStringLiteral("model"), model},
        {QStringLiteral("resolution"), resolution},
        {QStringLiteral("aspect_ratio"), aspectRatio},
    };
    // An empty list is treated like none, and the references_urls field is left out.
    const qsizetype referenceCount = referenceUrls ? referenceUrls->size() : 0;
    if (referenceCount > 0)
        body.insert(QStringLiteral("references_urls"), QJsonArray::fromStringList(*referenceUrls));
    GenerationSupport::debug(QStringLiteral("zarvo image: model=") + model + QStringLiteral(" refs=") +
                             QString::number(referenceCount));

    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(zarvoBaseUrl() + QStringLiteral("/generate/image"));
    request.headers = zarvoHeaders();
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Each create attempt may take up to 300 s, so five attempts plus the waits can take over 25
    // minutes.
    request.timeout = kCreateTimeout;

    HttpResponse response;
    for (int attempt = 1; attempt <= kCreateAttempts; ++attempt) {
        response = co_await HttpClient::instance().send(request);
        // A transport error on any attempt throws at once; only HTTP statuses are retried.
        if (response.error != HttpError::None)
            GenerationSupport::throwTransportFailure(response);
        // Waits grow linearly: 15, 30, 45 and 60 s after attempts 1 to 4; a fifth 429 gets no wait
        // and falls through to the status check.
        if (response.status == 429) {
            GenerationSupport::debug(QStringLiteral("zarvo 429 rate limit, waiting %1s (attempt %2/%3)...")
                                         .arg(15 * attempt)
                                         .arg(attempt)
                                         .arg(kCreateAttempts));
            if (attempt < kCreateAttempts) {
                co_await Clock::instance().delay(std::chrono::seconds(15 * attempt));
                continue;
            }
        } else if (response.status == 502 || response.status == 503) {
            GenerationSupport::debug(
                QStringLiteral("zarvo image %1 attempt %2, retrying...").arg(response.status).arg(attempt));
            if (attempt < kCreateAttempts) {
                co_await Clock::instance().delay(5s);
                continue;
            }
        }
        // Any other status, or a retryable one on the last attempt, leaves the loop with that
        // response.
        break;
    }

    const QString text = GenerationSupport::decodeBody(response);
    // The service text is masked and cut to 200 characters before it goes into the exception
    // message.
    if (response.status != 200)
        throw GenerationSupport::statusFailure(
            response.status, QStringLiteral("zarvo image error ") + QString::number(response.status) +
                                 QStringLiteral(": ") + response.masked(text).left(200));

    const QJsonValue taskId =
        QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("task_id"));
    const QString id = taskId.toString();
    // The id is checked with the same idUrl the poll uses, so an id that cannot form a status
    // address throws here and is never polled.
    if (!taskId.isString() || !GenerationSupport::idUrl(zarvoBaseUrl(), QStringLiteral("status"), id))
        throw AppException(QStringLiteral("zarvo image: no task_id. body=") + response.masked(text));

    GenerationSupport::debug(QStringLiteral("zarvo image job: ") + id);
    const std::optional<QString> resultUrl = co_await pollZarvoStatus(id);
    // A failed, timed-out or resultless job gives none rather than an exception.
    if (!resultUrl)
        co_return std::nullopt;
    // Set before the download, so it holds the address even when the download then gives none.
    lastCompositeUrl = *resultUrl;
    co_return co_await downloadResultImage(*resultUrl);
}

QCoro::Task<std::optional<QString>> ImageTaskClient::pollZarvoStatus(QString taskId)
{
    // The clock is asked again after each wait: a test's clock may have been replaced meanwhile.
    const QDateTime deadline = Clock::instance().now().addMSecs(
        std::chrono::duration_cast<std::chrono::milliseconds>(kPollDuration).count());

    // Each pass waits first, so the first status request goes out 5 s after creation; a pass that
    // starts just before the deadline still waits and polls once more.
    while (Clock::instance().now() < deadline) {
        co_await Clock::instance().delay(kPollInterval);

        // Rebuilt each pass from the current base setting.
        const std::optional<QUrl> url =
            GenerationSupport::idUrl(zarvoBaseUrl(), QStringLiteral("status"), taskId);
        if (!url) {
            GenerationSupport::debug(QStringLiteral("zarvo poll error: invalid task id"));
            co_return std::nullopt;
        }
        const HttpResponse response = co_await HttpClient::instance().get(*url, zarvoHeaders(), kPollTimeout);
        if (response.error != HttpError::None) {
            GenerationSupport::debug(QStringLiteral("zarvo poll error: ") + response.errorText);
            // Transport errors and non-200 statuses do not end polling; only the deadline or a
            // final status does.
            continue;
        }
        if (response.status != 200)
            continue;

        const QString text = GenerationSupport::decodeBody(response);
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &parseError);
        // A body that is not a JSON object is logged and polled again.
        if (!document.isObject()) {
            GenerationSupport::debug(QStringLiteral("zarvo poll error: ") +
                                     (parseError.error != QJsonParseError::NoError
                                          ? parseError.errorString()
                                          : QStringLiteral("not an object")));
            continue;
        }
        const QJsonObject answer = document.object();
        const QString status = answer.value(QStringLiteral("status")).toString();
        GenerationSupport::debug(QStringLiteral("zarvo poll ") + taskId + QStringLiteral(": ") + status);

        // Any other status, an empty one included, means the job is still running and polling
        // continues.
        if (status == QLatin1String("completed")) {
            const QString resultUrl = answer.value(QStringLiteral("result_url")).toString();
            // A completed job without result_url counts as no image.
            if (resultUrl.isEmpty())
                co_return std::nullopt;
            co_return resultUrl;
        }
        if (status == QLatin1String("failed") || status == QLatin1String("error")) {
            GenerationSupport::debug(QStringLiteral("zarvo job failed: full body=") + response.masked(text));
            co_return std::nullopt;
        }
    }

    GenerationSupport::debug(QStringLiteral("zarvo poll timeout after 20min"));
    co_return std::nullopt;
}

QCoro::Task<std::optional<QByteArray>> ImageTaskClient::downloadResultImage(QString address)
{
    const QUrl url(address);
    GenerationSupport::debug(QStringLiteral("Image response: downloading from ") + HttpClient::redact(url));
    // A result address that is not http(s) with a host is never requested.
    if (!GenerationSupport::isFetchable(url))
        co_return std::nullopt;

    const HttpResponse response = co_await HttpClient::instance().get(url, {}, kDownloadTimeout);
    // Only network failures and time-outs throw; any other error, a non-200 status or a body of
    // 1000 bytes or fewer gives none.
    if (response.error == HttpError::Network || response.error == HttpError::Timeout)
        GenerationSupport::throwTransportFailure(response);
    if (response.error != HttpError::None || response.status != 200 ||
        response.body.size() <= kMinimumImageBytes)
        co_return std::nullopt;

    GenerationSupport::debug(QStringLiteral("Image downloaded: %1 bytes").arg(response.body.size()));
    co_return response.body;
}

QCoro::Task<std::optional<QByteArray>>
ImageTaskClient::generateImagePublic(QString aspectRatio, std::optional<QString> modelOverride,
                                     QString prompt)
{
    // Prompt-only generation at 1k resolution with no references.
    co_return co_await kestrovaGenerateImage(aspectRatio, prompt, std::nullopt, QStringLiteral("1k"),
                                             modelOverride);
}

QCoro::Task<std::optional<QByteArray>>
ImageTaskClient::imageToImagePublic(QList<QByteArray> images, QString prompt, QString aspectRatio,
                                    std::optional<QString> modelOverride)
{
    // Same image or no-image dispatch as imageCompletion, fixed at 1k.
    co_return co_await imageCompletion(images, prompt, aspectRatio, modelOverride, QStringLiteral("1k"));
}

QCoro::Task<std::optional<QByteArray>>
ImageTaskClient::imageWithOneRetry(QList<QByteArray> images, QString prompt, QString aspectRatio,
                                   QString resolution, std::chrono::milliseconds pause, QString retryLine)
{
    std::optional<QByteArray> answer;
    for (int attempt = 1; attempt <= 2; ++attempt) {
        answer = co_await imageCompletion(images, prompt, aspectRatio, std::nullopt, resolution);
        // The bar here is kFeatureImageFloor, not kMinimumImageBytes; an answer at or below it
        // leads to the single retry.
        if (answer && answer->size() > kFeatureImageFloor)
            break;
        // Only the first attempt is followed by the log line and the pause; the second result is
        // returned as it is, even none or undersized.
        if (attempt == 1) {
            if (!retryLine.isEmpty())
                GenerationSupport::debug(retryLine);
            co_await Clock::instance().delay(pause);
        }
    }
    co_return answer;
}

} // namespace velantis
