/*
 * Makes a dance video in a fixed order of steps, because each step needs the address or id
 * produced by the one before. First it uploads the person image through uploadToKestrova, which
 * tries the image host and then the gateway's JSON upload. Then it uploads the motion video to the
 * gateway as multipart. Next it creates a motion job from both addresses, waits on
 * VideoJobClient::pollJobStatus, and downloads the finished file. Gateway address, headers and key
 * all come from VideoJobClient. Transport errors go through
 * GenerationSupport::throwTransportFailure; other failures in generateDanceVideo throw
 * AppException or a status failure.
 */
#include "core/generation/dance_job_client.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <chrono>

#include "core/generation/cloudinary_service.h"
#include "core/generation/generation_support.h"
#include "core/generation/video_job_client.h"
#include "platform/app_exception.h"
#include "platform/clock.h"

namespace velantis {

using namespace std::chrono_literals;

namespace {

// Folder on the image host that receives the person images uploaded for dance jobs.
const QString kPersonFolder = QStringLiteral("dance-person");

// Upper bound, in minutes, handed to pollJobStatus for the dance job to finish.
constexpr int kDancePollMinutes = 15;
// The job creation and the image upload carry small JSON bodies and get 60 s; the video upload and
// the result download move whole videos and get 300 s.
constexpr auto kCreateTimeout = 60s;
constexpr auto kImageUploadTimeout = 60s;
constexpr auto kVideoUploadTimeout = 300s;
constexpr auto kDownloadTimeout = 300s;

// An empty std::function would throw std::bad_function_call when called, so a caller may pass no
// progress callback and the report is simply skipped.
void report(const std::function<void(QString)>& progress, const QString& text)
{
    if (progress)
        progress(text);
}

} // namespace

QCoro::Task<QByteArray> DanceJobClient::generateDanceVideo(QByteArray personImage, QByteArray motionVideo,
                                                           QString resolution, int durationSeconds,
                                                           std::function<void(QString)> progress)
{
    report(progress, QStringLiteral("Đang tải ảnh nhân vật..."));
    // An empty address is treated the same as none, because a job with a blank character_image_url
    // cannot succeed.
    const std::optional<QString> characterUrl = co_await uploadToKestrova(personImage);
    if (!characterUrl || characterUrl->isEmpty())
        throw AppException(QStringLiteral("Không thể upload ảnh nhân vật"));
    GenerationSupport::debug(QStringLiteral("dance: character_image_url=") + *characterUrl);

    report(progress, QStringLiteral("Đang tải video tham chiếu..."));
    // No check is needed here: uploadVideoToKestrova throws on every failure and only ever returns
    // a non-empty address.
    const QString motionUrl = co_await uploadVideoToKestrova(motionVideo);
    GenerationSupport::debug(QStringLiteral("dance: motion_video_url=") + motionUrl);

    report(progress, QStringLiteral("Đang tạo video nhảy..."));
    // Duration goes out as text with an "s" suffix, so 10 becomes "10s". The model and server_id
    // are fixed; only resolution and duration come from the caller.
    const QJsonObject job{
        {QStringLiteral("model"), QStringLiteral("motion-control-3.0")},
        {QStringLiteral("character_image_url"), *characterUrl},
        {QStringLiteral("motion_video_url"), motionUrl},
        {QStringLiteral("resolution"), resolution},
        {QStringLiteral("duration"), QString::number(durationSeconds) + QLatin1Char('s')},
        {QStringLiteral("server_id"), QStringLiteral("vip2")},
    };
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(VideoJobClient::baseUrl() + QStringLiteral("/motion/generate"));
    request.headers = VideoJobClient::headers();
    request.body = QJsonDocument(job).toJson(QJsonDocument::Compact);
    request.timeout = kCreateTimeout;
    // The whole body is logged, including both uploaded addresses.
    GenerationSupport::debug(QStringLiteral("dance motion/generate: body=") +
                             QString::fromUtf8(request.body));
    const HttpResponse created = co_await HttpClient::instance().send(request);
    // Transport errors are raised before the status is looked at, so a dropped connection is never
    // reported as a bad status.
    if (created.error != HttpError::None)
        GenerationSupport::throwTransportFailure(created);

    // The body is decoded before the status check so that the error message can carry the masked
    // answer.
    const QString text = GenerationSupport::decodeBody(created);
    // Both 200 and 201 count as a created job.
    if (created.status != 200 && created.status != 201)
        throw GenerationSupport::statusFailure(
            created.status, QStringLiteral("motion/generate error ") + QString::number(created.status) +
                                QStringLiteral(": ") + created.masked(text));
    const QJsonObject answer = QJsonDocument::fromJson(text.toUtf8()).object();
    // "task_id" is read only when "job_id" is absent or null, so {"task_id":"a1"} gives "a1". A
    // numeric job_id such as 5 is not a string and fails the check below.
    QJsonValue jobId = answer.value(QStringLiteral("job_id"));
    if (jobId.isUndefined() || jobId.isNull())
        jobId = answer.value(QStringLiteral("task_id"));
    const QString id = jobId.toString();
    // The id must be a string that GenerationSupport::idUrl also accepts for the gateway's "jobs"
    // path; otherwise the call throws with the masked answer.
    if (!jobId.isString() || !GenerationSupport::idUrl(VideoJobClient::baseUrl(), QStringLiteral("jobs"), id))
        throw AppException(QStringLiteral("motion/generate: no job_id in response: ") + created.masked(text));

    GenerationSupport::debug(QStringLiteral("dance job_id=") + id);
    report(progress, QStringLiteral("Đang xử lý video... (có thể mất vài phút)"));
    // Returns once the job finishes or the 15-minute limit passes; none or an empty address covers
    // both failure and time-out.
    const std::optional<QString> resultUrl = co_await VideoJobClient::pollJobStatus(id, kDancePollMinutes);
    if (!resultUrl || resultUrl->isEmpty())
        throw AppException(QStringLiteral("Tạo video nhảy thất bại hoặc timeout"));

    const QUrl url(*resultUrl);
    GenerationSupport::debug(QStringLiteral("dance result_url=") + HttpClient::redact(url));
    report(progress, QStringLiteral("Đang tải kết quả..."));
    // Stays 0 when the address is not fetchable, so the message then reads "Download video failed:
    // 0".
    int status = 0;
    if (GenerationSupport::isFetchable(url)) {
        const HttpResponse video = co_await HttpClient::instance().get(url, {}, kDownloadTimeout);
        // Only Network and Timeout are rethrown as transport failures. Any other error kind falls
        // through to the generic message with the response's status.
        if (video.error == HttpError::Network || video.error == HttpError::Timeout)
            GenerationSupport::throwTransportFailure(video);
        // An empty body is no video: it would be charged for and stored as a broken file.
        if (video.error == HttpError::None && video.status == 200 && !video.body.isEmpty())
            co_return video.body;
        status = video.status;
    }
    throw AppException(QStringLiteral("Download video failed: ") + QString::number(status));
}

QCoro::Task<std::optional<QString>> DanceJobClient::uploadToKestrova(QByteArray imageBytes)
{
    // The gateway upload runs only when the image host yields nothing or an empty address. It then
    // sends the original bytes, not any copy the host's upload made smaller.
    const std::optional<QString> hosted = co_await CloudinaryService::uploadImage(imageBytes, kPersonFolder);
    if (hosted && !hosted->isEmpty())
        co_return hosted;

    // The data URI always says image/jpeg, whatever format the bytes are in.
    const QJsonObject upload{
        {QStringLiteral("data"),
         QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(imageBytes.toBase64())},
    };
    HttpRequest request;
    request.method = "POST";
    request.url = QUrl(VideoJobClient::baseUrl() + QStringLiteral("/files/upload/image"));
    request.headers = VideoJobClient::headers();
    request.body = QJsonDocument(upload).toJson(QJsonDocument::Compact);
    request.timeout = kImageUploadTimeout;
    const HttpResponse response = co_await HttpClient::instance().send(request);
    // Only a transport error is logged; a non-200 status returns nothing without a log line.
    if (response.error != HttpError::None) {
        GenerationSupport::debug(QStringLiteral("upload to kestrova error: ") + response.errorText);
        co_return std::nullopt;
    }
    if (response.status != 200)
        co_return std::nullopt;

    // The parse error tells invalid JSON apart from valid JSON that is not an object, and that
    // difference is what the log line below reports.
    QJsonParseError parseError;
    const QJsonDocument document =
        QJsonDocument::fromJson(GenerationSupport::decodeBody(response).toUtf8(), &parseError);
    if (!document.isObject()) {
        GenerationSupport::debug(QStringLiteral("upload to kestrova error: ") +
                                 (parseError.error != QJsonParseError::NoError
                                      ? parseError.errorString()
                                      : QStringLiteral("not an object")));
        co_return std::nullopt;
    }
    // A missing or non-string "url" gives nothing; an empty string is returned as is and rejected
    // by the caller's isEmpty check.
    const QJsonValue url = document.object().value(QStringLiteral("url"));
    if (!url.isString())
        co_return std::nullopt;
    co_return url.toString();
}

QCoro::Task<QString> DanceJobClient::uploadVideoToKestrova(QByteArray videoBytes)
{
    GenerationSupport::debug(QStringLiteral("kestrova video upload: ") + QString::number(videoBytes.size()) +
                             QStringLiteral(" bytes"));

    MultipartField file;
    file.name = "file";
    file.data = videoBytes;
    // The file name is made unique per call from the clock's millisecond time, as in
    // motion_<ms>.mp4.
    file.fileName =
        QStringLiteral("motion_") + QString::number(Clock::instance().nowMs()) + QStringLiteral(".mp4");
    file.mimeType = "application/octet-stream";
    QList<MultipartField> fields{file};
    // This request sends only the bearer token, not the full VideoJobClient::headers() set used by
    // the JSON calls.
    const HttpHeaders authorization{{"Authorization", "Bearer " + VideoJobClient::apiKey().toUtf8()}};
    const HttpResponse response = co_await HttpClient::instance().postMultipart(
        QUrl(VideoJobClient::baseUrl() + QStringLiteral("/files/upload/video")), fields, authorization,
        kVideoUploadTimeout);
    if (response.error != HttpError::None)
        GenerationSupport::throwTransportFailure(response);

    const QString text = GenerationSupport::decodeBody(response);
    if (response.status != 200)
        throw GenerationSupport::statusFailure(
            response.status, QStringLiteral("Video upload failed ") + QString::number(response.status) +
                                 QStringLiteral(": ") + response.masked(text));
    // Invalid JSON, a missing "url" or a non-string "url" all come out as an empty string and are
    // rejected by the check below.
    const QString url =
        QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("url")).toString();
    if (url.isEmpty())
        throw AppException(QStringLiteral("Video upload: no URL in response: ") + response.masked(text));
    GenerationSupport::debug(QStringLiteral("kestrova video uploaded → ") + url);
    co_return url;
}

} // namespace velantis
