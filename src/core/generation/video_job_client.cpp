/*
 * Runs image-to-video jobs on the media gateway in four steps: get a start-frame address, create a
 * job with a POST, poll the job until it gives a result address, then download the video bytes.
 * generateVideoWithDownload and generateVideoFromPicture both go through attempts, which retries
 * the whole job up to three times and keeps the start frame it settled on. generateVideo makes a
 * single attempt. videoStartFrame takes the start frame from the shared slot
 * ImageTaskClient::lastCompositeUrl and empties it, so a composite left by an earlier image task
 * is used only once; otherwise it uploads a generated image or the reference bytes through
 * CloudinaryService.
 */
#include "core/generation/video_job_client.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/app/env_loader.h"
#include "core/generation/cloudinary_service.h"
#include "core/generation/generation_support.h"
#include "core/generation/image_task_client.h"
#include "platform/app_exception.h"
#include "platform/clock.h"

namespace velantis {

using namespace std::chrono_literals;

namespace {

// Fallbacks for baseUrl and videoModel when the setting is absent; kStartFrameFolder is the upload
// folder for every start frame this file sends to CloudinaryService.
const QString kDefaultGatewayBaseUrl = QStringLiteral("https://api.kestrova.ai/v1");
const QString kDefaultVideoModel = QStringLiteral("kling-3.0-video");
const QString kStartFrameFolder = QStringLiteral("velantis-video");

// Retry and timing limits: three attempts 30 s apart, and a job polled every 5 s for at most 45
// minutes. Each poll request gets 15 s, job creation 60 s and the download 300 s. A downloaded
// body of 1000 bytes or fewer counts as a failed download, and clothing text is cut to 120
// characters in the prompt.
constexpr int kVideoAttempts = 3;
constexpr auto kBetweenAttempts = 30s;
constexpr int kVideoPollMinutes = 45;
constexpr auto kCreateTimeout = 60s;
constexpr auto kPollTimeout = 15s;
constexpr auto kPollInterval = 5s;
constexpr auto kDownloadTimeout = 300s;
constexpr qsizetype kMinimumVideoBytes = 1000;
constexpr int kMaxClothingChars = 120;

// Returns the EnvLoader value whenever the key exists, even an empty one; the fallback is used
// only when the key is absent.
QString setting(const QString& key, const QString& fallback)
{
    const std::optional<QString> value = EnvLoader::instance()[key];
    return value ? *value : fallback;
}

// `progress` as the gateway sent it, for the poll's diagnostic line.
QString progressText(const QJsonValue& progress)
{
    // Each JSON type is turned into text: 42.5 gives "42.5", an object or array gives its compact
    // JSON, and a missing or null value falls through to "null".
    if (progress.isString())
        return progress.toString();
    if (progress.isDouble())
        return QString::number(progress.toDouble());
    if (progress.isBool())
        return progress.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (progress.isObject())
        return QString::fromUtf8(QJsonDocument(progress.toObject()).toJson(QJsonDocument::Compact));
    if (progress.isArray())
        return QString::fromUtf8(QJsonDocument(progress.toArray()).toJson(QJsonDocument::Compact));
    return QStringLiteral("null");
}

} // namespace

// Each of these getters reads EnvLoader on every call, so a changed setting applies to the next
// request.
QString VideoJobClient::baseUrl()
{
    return setting(QStringLiteral("KESTROVA_BASE_URL"), kDefaultGatewayBaseUrl);
}

QString VideoJobClient::apiKey()
{
    return setting(QStringLiteral("KESTROVA_API_KEY"), QString());
}

QString VideoJobClient::videoModel()
{
    return setting(QStringLiteral("KESTROVA_VIDEO_MODEL"), kDefaultVideoModel);
}

// Gives the same value as videoModel; no separate setting is read.
QString VideoJobClient::zarvoVideoModel()
{
    return videoModel();
}

// Rebuilt on each call from the current API key, as a JSON content type plus bearer
// authentication.
HttpHeaders VideoJobClient::headers()
{
    return {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + apiKey().toUtf8()}};
}

// Both public entry points hand off to attempts and differ only in fromPicture. Here it is false,
// so videoStartFrame chooses the start frame, with these bytes as the last fallback.
QCoro::Task<QByteArray> VideoJobClient::generateVideoWithDownload(int durationSeconds, bool generateAudio,
                                                                  QString prompt,
                                                                  QByteArray referenceImageBytes,
                                                                  QString resolution, QString aspectRatio)
{
    return attempts(durationSeconds, generateAudio, std::move(prompt), std::move(referenceImageBytes),
                    std::move(resolution), std::move(aspectRatio), false);
}

QCoro::Task<QByteArray> VideoJobClient::generateVideoFromPicture(int durationSeconds, bool generateAudio,
                                                                 QString prompt, QByteArray picture,
                                                                 QString resolution, QString aspectRatio)
{
    return attempts(durationSeconds, generateAudio, std::move(prompt), std::move(picture),
                    std::move(resolution), std::move(aspectRatio), true);
}

// Uploads the caller's picture as the start frame. A missing or empty address is an error here,
// with no fallback as in videoStartFrame.
QCoro::Task<QString> VideoJobClient::uploadedStartFrame(QByteArray picture)
{
    GenerationSupport::debug(QStringLiteral("video: dùng ảnh đầu vào làm start frame"));
    const std::optional<QString> address =
        co_await CloudinaryService::uploadImage(picture, kStartFrameFolder);
    if (!address || address->isEmpty())
        throw AppException(QStringLiteral("video: no start image URL available"));
    co_return *address;
}

QCoro::Task<QByteArray> VideoJobClient::attempts(int durationSeconds, bool generateAudio, QString prompt,
                                                 QByteArray imageBytes, QString resolution,
                                                 QString aspectRatio, bool fromPicture)
{
    // Clamping example: 20 becomes 15 and 1 becomes 3; every attempt sends the clamped value.
    const int duration = std::clamp(durationSeconds, 3, 15);
    // The start frame an attempt settled on is kept for the retries: the first attempt empties the
    // shared slot, and a retry finding it empty would otherwise pay for a new frame from the prompt.
    std::optional<QString> startFrame;
    // The loop ends only by returning a video or by rethrowing on the third failure; attempt
    // counts from 1, so the log reads 1/3, 2/3, 3/3.
    for (int attempt = 1;; ++attempt) {
        // The exception is stored and handled after the catch block because the retry delay is a
        // co_await, which the language does not allow inside a handler.
        std::exception_ptr failure;
        try {
            // Two statements: g++ 12 destroys the temporaries of a co_await inside ?: too early.
            if (!startFrame && fromPicture)
                startFrame = co_await uploadedStartFrame(imageBytes);
            else if (!startFrame)
                startFrame = co_await videoStartFrame(aspectRatio, prompt, imageBytes);
            // Success returns at once. An exception from either the start-frame step or the job
            // lands in the catch below, and a startFrame already set stays set for the next
            // attempt.
            co_return co_await generateVideoFrom(*startFrame, aspectRatio, duration, generateAudio, prompt,
                                                 resolution);
        } catch (...) {
            failure = std::current_exception();
        }
        GenerationSupport::debug(QStringLiteral("video attempt ") + QString::number(attempt) +
                                 QLatin1Char('/') + QString::number(kVideoAttempts) +
                                 QStringLiteral(" failed: ") + describeFailure(failure));
        // After the third failure the stored exception propagates unchanged. Earlier failures only
        // log and wait, so the worst case adds 60 s of waiting on top of three jobs.
        if (attempt >= kVideoAttempts)
            std::rethrow_exception(failure);
        GenerationSupport::debug(QStringLiteral("Retrying in 30s..."));
        co_await Clock::instance().delay(kBetweenAttempts);
    }
}

// A single attempt: durationSeconds is not clamped, nothing is retried, and lastCompositeUrl is
// always consumed through videoStartFrame.
QCoro::Task<QByteArray> VideoJobClient::generateVideo(QString aspectRatio, int durationSeconds,
                                                      bool generateAudio, QString prompt,
                                                      QByteArray referenceImageBytes, QString resolution)
{
    const QString startFrame = co_await videoStartFrame(aspectRatio, prompt, referenceImageBytes);
    co_return co_await generateVideoFrom(startFrame, aspectRatio, durationSeconds, generateAudio, prompt,
                                         resolution);
}

QCoro::Task<QString> VideoJobClient::videoStartFrame(QString aspectRatio, QString prompt,
                                                     QByteArray referenceImageBytes)
{
    // exchange empties the slot whether or not the address is used, so a composite serves at most
    // one video.
    std::optional<QString> address = std::exchange(ImageTaskClient::lastCompositeUrl, std::nullopt);
    if (address && !address->isEmpty()) {
        GenerationSupport::debug(QStringLiteral("video: dùng composite URL làm start frame: ") +
                                 HttpClient::redact(QUrl(*address)));
        co_return *address;
    }
    // An empty string taken from the slot is dropped here, so the checks below treat it as no
    // address.
    address.reset();

    GenerationSupport::debug(QStringLiteral("video: dùng ZarvoAI tạo start frame từ prompt"));
    // Second source, an image generated from the prompt; a nullopt result skips the upload and
    // moves on to the reference fallback.
    const std::optional<QByteArray> frame =
        co_await ImageTaskClient::kestrovaGenerateImage(aspectRatio, prompt);
    if (frame) {
        address = co_await CloudinaryService::uploadImage(*frame, kStartFrameFolder);
        GenerationSupport::debug(QStringLiteral("video: start frame uploaded: ") +
                                 (address ? HttpClient::redact(QUrl(*address)) : QStringLiteral("null")));
    }

    // Third source, tried only when the generated frame gave no usable address and reference bytes
    // were supplied.
    if ((!address || address->isEmpty()) && !referenceImageBytes.isEmpty()) {
        GenerationSupport::debug(QStringLiteral("video: fallback dùng referenceImageBytes"));
        address = co_await CloudinaryService::uploadImage(referenceImageBytes, kStartFrameFolder);
    }

    // Reached when all three sources fail, for example no composite, the generation returned
    // nothing and the reference bytes were empty.
    if (!address || address->isEmpty())
        throw AppException(QStringLiteral("video: no start image URL available"));
    co_return *address;
}

QCoro::Task<QByteArray> VideoJobClient::generateVideoFrom(QString startFrameUrl, QString aspectRatio,
                                                          int durationSeconds, bool generateAudio,
                                                          QString prompt, QString resolution)
{
    // The model is read once, so the request body and the log line name the same value.
    const QString model = videoModel();
    // Duration is sent as text with an "s" suffix, so 10 becomes "10s"; mode, speed and server_id
    // are the same for every job.
    const QJsonObject body{
        {QStringLiteral("model"), model},
        {QStringLiteral("prompt"), prompt},
        {QStringLiteral("img_url"), startFrameUrl},
        {QStringLiteral("mode"), QStringLiteral("i2v")},
        {QStringLiteral("aspect_ratio"), aspectRatio},
        {QStringLiteral("duration"), QString::number(durationSeconds) + QLatin1Char('s')},
        {QStringLiteral("resolution"), resolution},
        {QStringLiteral("audio"), generateAudio},
        {QStringLiteral("speed"), QStringLiteral("fast")},
        {QStringLiteral("server_id"), QStringLiteral("vip1")},
    };
    GenerationSupport::debug(QStringLiteral("kestrova video: i2v, model=") + model +
                             QStringLiteral(", img=") + HttpClient::redact(QUrl(startFrameUrl)) +
                             QStringLiteral(", dur=") + QString::number(durationSeconds) + QLatin1Char('s'));

    // The creation request; a transport error throws through throwTransportFailure before the body
    // is read.
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(baseUrl() + QStringLiteral("/video/generate"));
    request.headers = headers();
    request.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    request.timeout = kCreateTimeout;
    const HttpResponse created = co_await HttpClient::instance().send(request);
    if (created.error != HttpError::None)
        GenerationSupport::throwTransportFailure(created);

    const QString text = GenerationSupport::decodeBody(created);
    // Any status other than 200 is logged with at most 500 characters of the masked body, then
    // thrown through statusFailure.
    if (created.status != 200) {
        GenerationSupport::debug(QStringLiteral("video create error: ") + QString::number(created.status) +
                                 QStringLiteral(": ") + created.masked(text).left(500));
        throw GenerationSupport::statusFailure(created.status, QStringLiteral("video error ") +
                                                                   QString::number(created.status));
    }
    // A body that is not JSON, or has no job_id, gives an undefined value, which fails the
    // isString check below.
    const QJsonValue jobId = QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("job_id"));
    const QString id = jobId.toString();
    // The id must also form a jobs URL through idUrl, the same check pollJobStatus makes. A
    // malformed id therefore fails here with the body in the message rather than as a silent poll
    // failure.
    if (!jobId.isString() || !GenerationSupport::idUrl(baseUrl(), QStringLiteral("jobs"), id))
        throw AppException(QStringLiteral("video: no job_id. body=") + created.masked(text));

    GenerationSupport::debug(QStringLiteral("video job: ") + id);
    // Every poll outcome other than a result address (failed job, empty completion, timeout or
    // invalid id) becomes this same exception.
    const std::optional<QString> videoUrl = co_await pollJobStatus(id, kVideoPollMinutes);
    if (!videoUrl)
        throw AppException(QStringLiteral("video: poll timeout/failed"));

    const QUrl url(*videoUrl);
    GenerationSupport::debug(QStringLiteral("video ready: ") + HttpClient::redact(url));
    // status stays 0 when the address is not fetchable, so the message then reads "video download
    // failed: 0".
    int status = 0;
    if (GenerationSupport::isFetchable(url)) {
        const HttpResponse video = co_await HttpClient::instance().get(url, {}, kDownloadTimeout);
        // Network and timeout errors are rethrown as transport failures. Any other error, a
        // non-200 status or a body of 1000 bytes or fewer falls through to the generic failure; a
        // 200 with 800 bytes gives "video download failed: 200".
        if (video.error == HttpError::Network || video.error == HttpError::Timeout)
            GenerationSupport::throwTransportFailure(video);
        if (video.error == HttpError::None && video.status == 200 && video.body.size() > kMinimumVideoBytes)
            co_return video.body;
        status = video.status;
    }
    throw AppException(QStringLiteral("video download failed: ") + QString::number(status));
}

QCoro::Task<std::optional<QString>> VideoJobClient::pollJobStatus(QString jobId, int minutes)
{
    // The clock is asked again after each wait: a test's clock may have been replaced meanwhile.
    const QDateTime deadline = Clock::instance().now().addSecs(qint64(minutes) * 60);
    // URL and headers are built once for the whole poll, and an invalid id returns before any
    // wait. The deadline is now plus minutes times 60, so 45 minutes gives 2700 s.
    const std::optional<QUrl> url = GenerationSupport::idUrl(baseUrl(), QStringLiteral("jobs"), jobId);
    const HttpHeaders requestHeaders = headers();
    if (!url) {
        GenerationSupport::debug(QStringLiteral("job poll error: invalid job id"));
        co_return std::nullopt;
    }

    // The wait comes before each request, so the first poll happens 5 s after the start. A poll
    // that begins before the deadline may finish after it, and 45 minutes allows at most about 540
    // polls.
    while (Clock::instance().now() < deadline) {
        co_await Clock::instance().delay(kPollInterval);

        const HttpResponse response = co_await HttpClient::instance().get(*url, requestHeaders, kPollTimeout);
        // Transport errors, non-200 statuses and bodies that are not a JSON object are all skipped
        // and polled again; only transport and parse problems are logged.
        if (response.error != HttpError::None) {
            GenerationSupport::debug(QStringLiteral("job poll error: ") + response.errorText);
            continue;
        }
        if (response.status != 200)
            continue;

        QJsonParseError parseError;
        const QJsonDocument document =
            QJsonDocument::fromJson(GenerationSupport::decodeBody(response).toUtf8(), &parseError);
        if (!document.isObject()) {
            GenerationSupport::debug(QStringLiteral("job poll error: ") +
                                     (parseError.error != QJsonParseError::NoError
                                          ? parseError.errorString()
                                          : QStringLiteral("not an object")));
            continue;
        }
        const QJsonObject answer = document.object();
        const QString status = answer.value(QStringLiteral("status")).toString();
        GenerationSupport::debug(QStringLiteral("job poll ") + jobId + QStringLiteral(": ") + status +
                                 QStringLiteral(" (progress: ") +
                                 progressText(answer.value(QStringLiteral("progress"))) + QLatin1Char(')'));

        // A completed job ends the poll even without an address. result may be a string, or an
        // object whose "url" (else "video_url") is a string; anything else returns nullopt.
        if (status == QLatin1String("completed")) {
            const QJsonValue result = answer.value(QStringLiteral("result"));
            if (result.isString())
                co_return result.toString();
            if (result.isObject()) {
                const QJsonObject holder = result.toObject();
                for (const QString& key : {QStringLiteral("url"), QStringLiteral("video_url")}) {
                    const QJsonValue value = holder.value(key);
                    if (value.isString())
                        co_return value.toString();
                }
            }
            co_return std::nullopt;
        }
        // A failed or error status also ends the poll, while any other status keeps the loop
        // going. The reason comes from "error", else "message", else a fixed text, and is masked
        // before logging.
        if (status == QLatin1String("failed") || status == QLatin1String("error")) {
            QString reason = answer.value(QStringLiteral("error")).toString();
            if (reason.isEmpty())
                reason = answer.value(QStringLiteral("message")).toString();
            if (reason.isEmpty())
                reason = QStringLiteral("Lỗi không xác định");
            GenerationSupport::debug(QStringLiteral("job failed: ") + response.masked(reason));
            co_return std::nullopt;
        }
    }

    // Reached only when the deadline passes with no final status.
    GenerationSupport::debug(QStringLiteral("job poll timeout after ") + QString::number(minutes) +
                             QStringLiteral("min"));
    co_return std::nullopt;
}

// Clothing is cut to 120 characters, and an empty one points to the reference image instead.
// Motions are joined with ", then ", so {"walk", "turn"} gives "walk, then turn", and an empty
// list uses the treadmill walk. scene goes in as given, directly before " The model is ".
QString VideoJobClient::buildVideoPrompt(QString scene, QString clothing, QStringList motions)
{
    const QString clothingText = clothing.left(kMaxClothingChars);
    const QString wearing = clothingText.isEmpty()
                                ? QStringLiteral("wearing the outfit shown in the reference image")
                                : QStringLiteral("wearing ") + clothingText;
    const QString motion = motions.isEmpty() ? QStringLiteral("walking gracefully on the treadmill")
                                             : motions.join(QStringLiteral(", then "));
    return QStringLiteral(
               "Use the provided reference image as the FIRST AND BASE FRAME. Strictly maintain the "
               "exact facial features, identity, hairstyle, and specific fashion clothing details "
               "from the reference image throughout the entire video. Zero facial morphing. Zero "
               "changing of clothes. ") +
           scene + QStringLiteral(" The model is ") + wearing + QStringLiteral(". ") + motion +
           QStringLiteral(
               ". No speech, no dialogue, no text, treadmill not moving across the floor, model not "
               "walking off the treadmill, no facial distortion, no mutation, no clothing changes, "
               "no loss of likeness from the reference image.");
}

} // namespace velantis
