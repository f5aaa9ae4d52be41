#include "tools/sandbox/media_gateway_service.h"

#include <QFile>
#include <QJsonDocument>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

#include "tools/sandbox/multipart_form.h"
#include "tools/sandbox/random_text.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {

namespace {

// Requests under this prefix go to admin() and skip the bearer check.
const QString kAdminPrefix = QStringLiteral("/__admin/mediagateway/");

LocalHttpResponse error(int status, const QString& message)
{
    return LocalHttpResponse::json(status, QJsonDocument(QJsonObject{{"error", message}}));
}

LocalHttpResponse ok(const QJsonObject& body)
{
    return LocalHttpResponse::json(200, QJsonDocument(body));
}

// True only for a JSON string holding something other than whitespace; a number, a missing key or
// a blank string all fail.
bool nonEmptyText(const QJsonObject& body, const char* key)
{
    const QJsonValue value = body.value(QLatin1String(key));
    return value.isString() && !value.toString().trimmed().isEmpty();
}

// These are the only two statuses a job may be told to fail with; failNextJob refuses any other
// text.
bool isFailureStatus(const QString& status)
{
    return status == QLatin1String("failed") || status == QLatin1String("error");
}

} // namespace

bool MediaGatewayService::matches(const LocalHttpRequest& request) const
{
    // The trailing slash keeps a path such as "/kestrova/v1x" from matching the base path.
    return request.path.startsWith(QLatin1String(kBasePath) + QLatin1Char('/')) ||
           request.path.startsWith(kAdminPrefix);
}

// Only the two upload endpoints name their own body limit; every other path returns none.
std::optional<qint64> MediaGatewayService::maxBodyBytes(const LocalHttpRequest& head) const
{
    const QString base = QLatin1String(kBasePath);
    if (head.path == base + QStringLiteral("/files/upload/video"))
        return kMaxVideoUploadBytes;
    if (head.path == base + QStringLiteral("/files/upload/image"))
        return kMaxImageUploadBytes;
    return std::nullopt;
}

QCoro::Task<LocalHttpResponse> MediaGatewayService::handle(LocalHttpRequest request)
{
    if (request.path.startsWith(kAdminPrefix))
        co_return admin(request);

    // Strips the base path, which matches() has already confirmed is there, leaving e.g.
    // "/jobs/vid_x".
    const QString path = request.path.mid(int(qstrlen(kBasePath)));
    // File and result downloads are answered before the Authorization check, so the addresses
    // handed out work without a key.
    if (request.method == "GET" && path.startsWith(QLatin1String("/files/"))) {
        // mid(7) drops "/files/", leaving the stored name used as the map key.
        const auto found = files_.constFind(path.mid(7));
        if (found == files_.cend())
            co_return error(404, QStringLiteral("file not found"));
        co_return LocalHttpResponse::text(200, found->bytes, found->contentType);
    }
    if (request.method == "GET" && path.startsWith(QLatin1String("/results/")) &&
        path.endsWith(QLatin1String(".mp4"))) {
        // "/results/vid_x.mp4" becomes "vid_x": mid(9) drops "/results/" and chopped(4) drops
        // ".mp4".
        const auto found = jobs_.constFind(path.mid(9).chopped(4));
        // The clip is served only once the job has used up its polls and carries no queued
        // failure, which is the same point at which jobStatus reports completed.
        if (found == jobs_.cend() || found->pollsLeft > 0 || !found->failure.isEmpty())
            co_return error(404, QStringLiteral("no result for this job"));
        co_return LocalHttpResponse::text(200, resultVideo(), "video/mp4");
    }

    // Any value that starts with "Bearer" passes; the key itself is never checked.
    if (!request.header("Authorization").startsWith("Bearer"))
        co_return error(401, QStringLiteral("missing bearer key"));
    if (request.method == "POST" && path == QLatin1String("/video/generate"))
        co_return createJob(request, QStringLiteral("video"));
    if (request.method == "POST" && path == QLatin1String("/motion/generate"))
        co_return createJob(request, QStringLiteral("motion"));
    if (request.method == "GET" && path.startsWith(QLatin1String("/jobs/")))
        co_return jobStatus(path.mid(6));
    if (request.method == "POST" && path == QLatin1String("/files/upload/image"))
        co_return uploadImage(request);
    if (request.method == "POST" && path == QLatin1String("/files/upload/video"))
        co_return uploadVideo(request);
    co_return error(404, QStringLiteral("not found"));
}

LocalHttpResponse MediaGatewayService::createJob(const LocalHttpRequest& request, const QString& kind)
{
    const QJsonDocument document = request.json();
    if (!document.isObject())
        return error(400, QStringLiteral("body must be a JSON object"));
    const QJsonObject body = document.object();
    // The whole string must be one to three digits followed by "s": "8s" and "120s" pass, while
    // "8" and "1000s" fail.
    static const QRegularExpression duration(QStringLiteral("\\A\\d{1,3}s\\z"));
    if (!duration.match(body.value("duration").toString()).hasMatch())
        return error(400, QStringLiteral("duration must look like \"8s\""));
    if (kind == QLatin1String("video")) {
        // The prompt must be a string but may be empty; img_url must hold text.
        if (!nonEmptyText(body, "img_url") || !body.value("prompt").isString())
            return error(400, QStringLiteral("img_url and prompt are required"));
    } else if (!nonEmptyText(body, "character_image_url") || !nonEmptyText(body, "motion_video_url")) {
        return error(400, QStringLiteral("character_image_url and motion_video_url are required"));
    }

    Job job;
    // The prefix marks the job's kind in its id, followed by 16 random characters.
    job.id = (kind == QLatin1String("video") ? QStringLiteral("vid_") : QStringLiteral("mot_")) +
             RandomText::alphanumeric(16);
    job.kind = kind;
    job.request = body;
    // The poll count is fixed when the job is created, so a later config change leaves existing
    // jobs as they are.
    job.pollsLeft = job.pollsTotal = runningPolls_;
    // exchange hands the queued failure to this job and clears it, so one failNext call affects
    // only the next job.
    job.failure = std::exchange(failNext_, QString());
    job.failureMessage = std::exchange(failNextMessage_, QString());
    jobs_.insert(job.id, job);
    jobOrder_.append(job.id);
    // The oldest jobs go first: with kMaxJobs at 200, creating the 201st job removes the first one
    // from both containers.
    while (jobOrder_.size() > kMaxJobs)
        jobs_.remove(jobOrder_.takeFirst());
    return ok({{"job_id", job.id}});
}

LocalHttpResponse MediaGatewayService::jobStatus(const QString& id)
{
    auto found = jobs_.find(id);
    if (found == jobs_.end())
        return error(404, QStringLiteral("job not found"));
    Job& job = *found;
    // Each poll uses up one count while the job is processing. With pollsTotal 1, the first poll
    // gives done 1 and progress 100*1/2 = 50, and the second poll reports the outcome. The +1
    // keeps the processing progress below 100; with 0 polls, the first poll already reports the
    // outcome.
    if (job.pollsLeft > 0) {
        --job.pollsLeft;
        const int done = job.pollsTotal - job.pollsLeft;
        return ok({{"status", "processing"}, {"progress", 100 * done / (job.pollsTotal + 1)}});
    }
    // A failed job reports its status text ("failed" or "error") and its message in place of a
    // result.
    if (!job.failure.isEmpty())
        return ok({{"status", job.failure}, {"error", job.failureMessage}});
    const QString video = address(QStringLiteral("/results/") + job.id + QStringLiteral(".mp4"));
    // An image-to-video job wraps the address in {video_url}; a motion job's result is the address
    // text alone.
    const QJsonValue result = job.kind == QLatin1String("video")
                                  ? QJsonValue(QJsonObject{{"video_url", video}})
                                  : QJsonValue(video);
    return ok({{"status", "completed"}, {"progress", 100}, {"result", result}});
}

LocalHttpResponse MediaGatewayService::uploadImage(const LocalHttpRequest& request)
{
    const QString data = request.json().object().value("data").toString();
    // Captures the MIME type of a "data:<type>;base64," prefix anchored at the start of the text;
    // the base64 text starts right after the match.
    static const QRegularExpression dataUrl(QStringLiteral("\\Adata:([\\w.+-]+/[\\w.+-]+);base64,"));
    const QRegularExpressionMatch match = dataUrl.match(data);
    if (!match.hasMatch())
        return error(400, QStringLiteral("data must be a base64 data address"));
    // AbortOnBase64DecodingErrors makes an invalid character fail the decode instead of being
    // skipped; an empty decoded result is refused as well.
    const auto decoded = QByteArray::fromBase64Encoding(data.mid(match.capturedLength()).toLatin1(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return error(400, QStringLiteral("data is not valid base64"));
    // The stored name always ends in .jpg, while the content type it is served with comes from the
    // data address.
    return storeFile(QStringLiteral("img_") + RandomText::alphanumeric(16) + QStringLiteral(".jpg"),
                     decoded.decoded, match.captured(1).toLatin1());
}

LocalHttpResponse MediaGatewayService::uploadVideo(const LocalHttpRequest& request)
{
    const std::optional<MultipartForm> form =
        MultipartForm::parse(request.header("Content-Type"), request.body);
    // A body that does not parse, a missing "file" part and an empty part all get the same 400
    // answer.
    const MultipartForm::Part* file = form ? form->part(QStringLiteral("file")) : nullptr;
    if (!file || file->data.isEmpty())
        return error(400, QStringLiteral("a non-empty file part named \"file\" is required"));
    return storeFile(QStringLiteral("vid_") + RandomText::alphanumeric(16) + QStringLiteral(".mp4"),
                     file->data, "video/mp4");
}

LocalHttpResponse MediaGatewayService::storeFile(const QString& name, QByteArray bytes,
                                                 QByteArray contentType)
{
    // The total grows before eviction, so the new file counts against the byte limit.
    storedBytes_ += bytes.size();
    files_.insert(name, {std::move(bytes), std::move(contentType)});
    fileOrder_.append(name);
    // Evicts the oldest files until both limits hold, but the newest file always stays, even when
    // it alone exceeds the byte limit.
    while (fileOrder_.size() > kMaxFiles || (fileOrder_.size() > 1 && storedBytes_ > maxStoredBytes_))
        storedBytes_ -= files_.take(fileOrder_.takeFirst()).bytes.size();
    return ok({{"url", address(QStringLiteral("/files/") + name)}});
}

LocalHttpResponse MediaGatewayService::admin(const LocalHttpRequest& request)
{
    if (request.method != "POST")
        return error(405, QStringLiteral("use POST"));
    const QJsonObject body = request.json().object();
    // The action is the rest of the path after the admin prefix, e.g. "failNext" or "config".
    const QString action = request.path.mid(kAdminPrefix.size());
    if (action == QLatin1String("failNext")) {
        // Missing fields fall back to defaults, so an empty body queues a "failed" status with the
        // stock message.
        const QString message =
            body.value("error").toString(QStringLiteral("sandbox: the job was told to fail"));
        if (!failNextJob(body.value("status").toString(QStringLiteral("failed")), message))
            return error(400, QStringLiteral("status must be \"failed\" or \"error\""));
        return ok({});
    }
    if (action == QLatin1String("config")) {
        const QJsonValue polls = body.value("runningPolls");
        // toInt(-1) returns -1 for a number that is not whole, so both 2.5 and negative values are
        // refused.
        if (!polls.isDouble() || polls.toInt(-1) < 0)
            return error(400, QStringLiteral("runningPolls must be a whole number, 0 or more"));
        setRunningPolls(polls.toInt());
        return ok({});
    }
    return error(404, QStringLiteral("unknown admin action"));
}

QString MediaGatewayService::address(const QString& path) const
{
    // Built from the sandbox's current origin, so the address carries the host and port actually
    // in use.
    return sandbox->origin() + QLatin1String(kBasePath) + path;
}

QJsonObject MediaGatewayService::saveState() const
{
    return {{"runningPolls", runningPolls_}};
}

void MediaGatewayService::loadState(const QJsonObject& state)
{
    // A missing or non-numeric entry falls back to kDefaultRunningPolls.
    setRunningPolls(state.value("runningPolls").toInt(kDefaultRunningPolls));
}

// Restores the settings as well as clearing jobs and files, including a byte limit changed with
// setMaxStoredBytes and a queued failure.
void MediaGatewayService::reset()
{
    jobs_.clear();
    jobOrder_.clear();
    files_.clear();
    fileOrder_.clear();
    storedBytes_ = 0;
    maxStoredBytes_ = kDefaultMaxStoredBytes;
    runningPolls_ = kDefaultRunningPolls;
    failNext_.clear();
    failNextMessage_.clear();
}

void MediaGatewayService::setRunningPolls(int polls)
{
    // Negative values are clamped to 0, meaning the first poll already reports the outcome.
    runningPolls_ = std::max(0, polls);
}

bool MediaGatewayService::failNextJob(const QString& status, const QString& message)
{
    if (!isFailureStatus(status))
        return false;
    failNext_ = status;
    failNextMessage_ = message;
    return true;
}

// Returns copies in creation order, oldest first; ids dropped from jobs_ are dropped from
// jobOrder_ at the same time.
QList<MediaGatewayService::Job> MediaGatewayService::jobs() const
{
    QList<Job> list;
    for (const QString& id : jobOrder_)
        list.append(jobs_.value(id));
    return list;
}

std::optional<QByteArray> MediaGatewayService::file(const QString& name) const
{
    const auto found = files_.constFind(name);
    if (found == files_.cend())
        return std::nullopt;
    return found->bytes;
}

QByteArray MediaGatewayService::resultVideo()
{
    // Read once from the Qt resource on the first call and kept for the rest of the run; an
    // unreadable resource leaves it empty.
    static const QByteArray video = [] {
        QFile clip(QStringLiteral(":/sandbox/generated_video.mp4"));
        return clip.open(QIODevice::ReadOnly) ? clip.readAll() : QByteArray();
    }();
    return video;
}

} // namespace velantis::sandbox
