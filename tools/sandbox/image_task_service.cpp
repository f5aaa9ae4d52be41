/*
 * Answers the image-generation task API from memory. create records a task, status counts down its
 * polls and then reports completion or a planted failure, and result renders and caches a PNG.
 * handle routes by method and path under kBasePath, and sends /__admin/imagetasks/ requests to
 * admin, which sets the poll count or plants a failure. Tasks live in tasks_ keyed by id, with
 * order_ keeping creation order so the oldest can be evicted. runningPolls_ and failNext_ are read
 * when a task is created, so changing them affects only later tasks.
 */
#include "tools/sandbox/image_task_service.h"

#include <QHostAddress>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QUrl>

#include <chrono>

#include "platform/http_client.h"
#include "tools/sandbox/image_task_renderer.h"
#include "tools/sandbox/random_text.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {

namespace {

using namespace std::chrono_literals;

const QString kAdminPrefix = QStringLiteral("/__admin/imagetasks/");
constexpr auto kReferenceTimeout = 10s;
constexpr qint64 kMaxReferenceBytes = 20 * 1024 * 1024;

LocalHttpResponse error(int status, const QString& message)
{
    return LocalHttpResponse::json(status, QJsonDocument(QJsonObject{{"error", message}}));
}

// Only http or https URLs whose host is "localhost" or a literal loopback IP pass; any other host
// returns false, and that reference is drawn as an empty frame.
bool isLoopback(const QUrl& url)
{
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (url.host() == QLatin1String("localhost"))
        return true;
    const QHostAddress address(url.host());
    return !address.isNull() && address.isLoopback();
}

bool isFailureStatus(const QString& status)
{
    return status == QLatin1String("failed") || status == QLatin1String("error");
}

} // namespace

bool ImageTaskService::matches(const LocalHttpRequest& request) const
{
    // The base path must be followed by a slash, so a path equal to kBasePath alone is not
    // claimed.
    return request.path.startsWith(QLatin1String(kBasePath) + QLatin1Char('/')) ||
           request.path.startsWith(kAdminPrefix);
}

QCoro::Task<LocalHttpResponse> ImageTaskService::handle(LocalHttpRequest request)
{
    if (request.path.startsWith(kAdminPrefix))
        co_return admin(request);

    const QString path = request.path.mid(int(qstrlen(kBasePath)));
    if (request.method == "POST" && path == QLatin1String("/generate/image"))
        co_return create(request);
    // "/status/" is 8 characters long, so everything after it is the id.
    if (request.method == "GET" && path.startsWith(QLatin1String("/status/")))
        co_return status(path.mid(8));
    // "/results/" is 9 characters long and ".png" is chopped, so "/results/task_ab.png" yields
    // "task_ab".
    if (request.method == "GET" && path.startsWith(QLatin1String("/results/")) &&
        path.endsWith(QLatin1String(".png")))
        co_return co_await result(path.mid(9).chopped(4));
    co_return error(404, QStringLiteral("not found"));
}

LocalHttpResponse ImageTaskService::create(const LocalHttpRequest& request)
{
    const QJsonDocument document = request.json();
    if (!document.isObject())
        return error(400, QStringLiteral("body must be a JSON object"));
    const QJsonObject body = document.object();
    // A missing or non-string prompt reads as empty and is rejected, as is a whitespace-only
    // prompt.
    const QString prompt = body.value("prompt").toString();
    if (prompt.trimmed().isEmpty())
        return error(400, QStringLiteral("prompt is required"));

    Task task;
    task.id = QStringLiteral("task_") + RandomText::alphanumeric(16);
    task.prompt = prompt;
    task.model = body.value("model").toString();
    // The defaults apply only when the value is absent or not a string; the values are not
    // validated here, and canvasSize copes with odd ones.
    task.resolution = body.value("resolution").toString(QStringLiteral("1k"));
    task.aspectRatio = body.value("aspect_ratio").toString(QStringLiteral("1:1"));
    const QJsonValue references = body.value("references_urls");
    // references_urls is optional, but when present every element must be a string. One bad
    // element rejects the request before anything is stored.
    if (!references.isUndefined()) {
        if (!references.isArray())
            return error(400, QStringLiteral("references_urls must be a list of addresses"));
        for (const QJsonValue& reference : references.toArray()) {
            if (!reference.isString())
                return error(400, QStringLiteral("references_urls must be a list of addresses"));
            task.references.append(reference.toString());
        }
    }
    // The task copies the current poll count, so later setRunningPolls calls do not change it.
    task.pollsLeft = runningPolls_;
    // std::exchange takes the planted failure and clears it, so one failNextTask call makes one
    // task fail.
    task.failure = std::exchange(failNext_, QString());

    tasks_.insert(task.id, task);
    order_.append(task.id);
    // With kMaxTasks at 200, creating the 201st task removes the oldest id from both order_ and
    // tasks_.
    while (order_.size() > kMaxTasks)
        tasks_.remove(order_.takeFirst());
    return LocalHttpResponse::json(200, QJsonDocument(QJsonObject{{"task_id", task.id}}));
}

LocalHttpResponse ImageTaskService::status(const QString& id)
{
    auto found = tasks_.find(id);
    if (found == tasks_.end())
        return error(404, QStringLiteral("task not found"));
    Task& task = *found;
    // Each poll uses up one of pollsLeft while it is positive. With the default of 1, the first
    // poll says running and the second reports the outcome.
    if (task.pollsLeft > 0) {
        --task.pollsLeft;
        return LocalHttpResponse::json(200, QJsonDocument(QJsonObject{{"status", "running"}}));
    }
    // A failing task reports its failure only after its running polls, as a successful one would;
    // the status is the planted "failed" or "error".
    if (!task.failure.isEmpty())
        return LocalHttpResponse::json(
            200, QJsonDocument(QJsonObject{{"status", task.failure},
                                           {"error", QStringLiteral("sandbox: the task was told to fail")}}));
    // The result address is absolute, built from the sandbox's current origin.
    const QString resultUrl = sandbox->origin() + QLatin1String(kBasePath) + QStringLiteral("/results/") +
                              task.id + QStringLiteral(".png");
    return LocalHttpResponse::json(
        200, QJsonDocument(QJsonObject{{"status", "completed"}, {"result_url", resultUrl}}));
}

QCoro::Task<LocalHttpResponse> ImageTaskService::result(QString id)
{
    // Unknown, still-running and failed tasks have no result.
    if (!tasks_.contains(id) || tasks_[id].pollsLeft > 0 || !tasks_[id].failure.isEmpty())
        co_return error(404, QStringLiteral("no result for this task"));
    if (tasks_[id].png.isEmpty()) {
        // The task is copied before any co_await because other requests can change tasks_ while
        // fetches are pending.
        const Task task = tasks_[id];
        // If the sandbox is gone after a fetch, the coroutine answers 503 without touching tasks_.
        QPointer<Sandbox> alive(sandbox);
        QList<QImage> references;
        for (const QString& address : task.references) {
            const QUrl url(address);
            QImage image;
            // Only loopback addresses that HttpClient also allows are fetched. Other addresses,
            // failed responses and undecodable bodies leave the image null.
            if (isLoopback(url) && HttpClient::instance().isAllowed(url)) {
                HttpRequest fetch;
                fetch.url = url;
                fetch.timeout = kReferenceTimeout;
                fetch.maxResponseBytes = kMaxReferenceBytes;
                const HttpResponse response = co_await HttpClient::instance().send(fetch);
                if (!alive)
                    co_return LocalHttpResponse::text(503, "sandbox stopped");
                if (response.ok())
                    image.loadFromData(response.body);
            }
            // Every reference gets an entry, null or not, so the cells keep the order of the
            // references list.
            references.append(image);
        }
        // The task may have been removed during the fetches; the copy is not used to recreate it.
        if (!tasks_.contains(id))
            co_return error(404, QStringLiteral("no result for this task"));
        const QSize size = ImageTaskRenderer::canvasSize(task.aspectRatio, task.resolution);
        // The PNG is cached on the task, so later downloads skip fetching and rendering.
        tasks_[id].png = ImageTaskRenderer::renderPng(references, task.prompt, size);
    }
    co_return LocalHttpResponse::text(200, tasks_[id].png, "image/png");
}

LocalHttpResponse ImageTaskService::admin(const LocalHttpRequest& request)
{
    if (request.method != "POST")
        return error(405, QStringLiteral("use POST"));
    // A missing or non-object body reads as an empty object, so failNext falls back to "failed".
    const QJsonObject body = request.json().object();
    const QString action = request.path.mid(kAdminPrefix.size());
    if (action == QLatin1String("failNext")) {
        if (!failNextTask(body.value("status").toString(QStringLiteral("failed"))))
            return error(400, QStringLiteral("status must be \"failed\" or \"error\""));
        return LocalHttpResponse::json(200, QJsonDocument(QJsonObject{}));
    }
    if (action == QLatin1String("config")) {
        const QJsonValue polls = body.value("runningPolls");
        // toInt(-1) gives -1 for a non-whole number, so 1.5 is rejected along with negatives and
        // non-numbers.
        if (!polls.isDouble() || polls.toInt(-1) < 0)
            return error(400, QStringLiteral("runningPolls must be a whole number, 0 or more"));
        setRunningPolls(polls.toInt());
        return LocalHttpResponse::json(200, QJsonDocument(QJsonObject{}));
    }
    return error(404, QStringLiteral("unknown admin action"));
}

QJsonObject ImageTaskService::saveState() const
{
    // Only the poll setting is saved; tasks and a planted failure are not.
    return {{"runningPolls", runningPolls_}};
}

void ImageTaskService::loadState(const QJsonObject& state)
{
    // A missing value restores the default of 1, and setRunningPolls clamps negatives to 0.
    setRunningPolls(state.value("runningPolls").toInt(kDefaultRunningPolls));
}

void ImageTaskService::reset()
{
    // Besides dropping tasks, reset restores the poll default and clears any planted failure not
    // yet used.
    tasks_.clear();
    order_.clear();
    runningPolls_ = kDefaultRunningPolls;
    failNext_.clear();
}

void ImageTaskService::setRunningPolls(int polls)
{
    runningPolls_ = std::max(0, polls);
}

bool ImageTaskService::failNextTask(const QString& status)
{
    // Only "failed" or "error" is accepted; any other text leaves failNext_ unchanged.
    if (!isFailureStatus(status))
        return false;
    failNext_ = status;
    return true;
}

QList<ImageTaskService::Task> ImageTaskService::tasks() const
{
    QList<Task> list;
    // order_ and tasks_ hold the same ids, so iterating order_ yields every task in creation
    // order.
    for (const QString& id : order_)
        list.append(tasks_.value(id));
    return list;
}

} // namespace velantis::sandbox
