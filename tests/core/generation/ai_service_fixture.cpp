/*
 * Sets up one scripted loopback server as every backend the AI service reaches, and offers helpers
 * that read back what it received. SetUp allows loopback HTTP, clears the service's static
 * composite address and reloads the environment so the task service, gateway and image host base
 * URLs all point at the server, then installs default routes that succeed. The image host route
 * keeps each accepted upload under /hosted/N.png and the /hosted/ route serves it back, which is
 * how referencesOf turns sent addresses back into bytes. Tests run SetUp first, then replace
 * routes or script replies to steer a single stage.
 */
#include "ai_service_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>

#include "core/app/env_loader.h"
#include "core/generation/ai_service.h"
#include "platform/http_client.h"
#include "tools/sandbox/multipart_form.h"

namespace velantis::test {

// Loopback HTTP is enabled and the environment rebuilt before any test code issues a request,
// since every base URL below is the local server's origin.
void AiServiceFixture::SetUp()
{
    HttpClient::instance().setAllowLoopbackHttp(true);
    // lastCompositeUrl is static and would otherwise carry one test's value into the next.
    AiService::lastCompositeUrl.reset();

    EnvLoader& env = EnvLoader::instance();
    // Cleared before parsing so keys an earlier test added, such as a derived fixture's chat key,
    // do not survive.
    env.resetForTest();
    // QString::arg replaces every %1, so all three base URLs get the server's origin followed by
    // their own prefix.
    env.parseEnv(QStringLiteral("ZARVO_BASE_URL=%1/zarvo\n"
                                "ZARVO_API_KEY=zarvo-key\n"
                                "KESTROVA_BASE_URL=%1/gw\n"
                                "KESTROVA_API_KEY=gateway-key\n"
                                "CLOUDINARY_API_BASE_URL=%1/host\n"
                                "CLOUDINARY_CLOUD_NAME=demo\n"
                                "CLOUDINARY_UPLOAD_PRESET=unsigned\n")
                     .arg(server.origin()));

    // The upload path embeds the cloud name demo configured above.
    server.route(
        "POST", QStringLiteral("/host/v1_1/demo/image/upload"), [this](const LocalHttpRequest& request) {
            const auto form = sandbox::MultipartForm::parse(request.header("Content-Type"), request.body);
            QByteArray folder;
            QByteArray file;
            // A body that does not parse as multipart leaves folder and file empty: the upload is
            // still counted and stored, but its empty bytes make the /hosted/ route answer 404.
            for (const sandbox::MultipartForm::Part& part :
                 form ? form->parts() : QList<sandbox::MultipartForm::Part>{}) {
                if (part.name == "folder")
                    folder = part.data;
                else if (part.name == "file")
                    file = part.data;
            }
            // Recorded before the refusal check, so refused uploads still appear in uploadFolders.
            uploadFolders.append(QString::fromUtf8(folder));
            if (file.startsWith("FAIL"))
                return jsonReply(500, R"({"error":{"message":"refused"}})");
            // Numbered by accepted uploads only: the first becomes /hosted/1.png, the second
            // /hosted/2.png, and a refused one takes no number.
            const QString path = QStringLiteral("/hosted/%1.png").arg(hosted.size() + 1);
            hosted.insert(path, file);
            return jsonReply(200, QJsonDocument(QJsonObject{{"secure_url", url(path)}}).toJson());
        });
    // Unknown paths and empty stored bytes both answer 404.
    server.route("GET", QStringLiteral("/hosted/"), [this](const LocalHttpRequest& request) {
        const QByteArray bytes = hosted.value(request.path);
        return bytes.isEmpty() ? LocalHttpResponse::text(404, "gone")
                               : LocalHttpResponse::text(200, bytes, "image/png");
    });

    // Task creation always answers task-1 and every status poll reports completed with
    // /files/result.png, whose default answer is kResultImageBytes (2000) 'P' bytes.
    server.route("POST", QStringLiteral("/zarvo/generate/image"),
                 [](const LocalHttpRequest&) { return jsonReply(200, R"({"task_id":"task-1"})"); });
    server.route("GET", QStringLiteral("/zarvo/status/"), [this](const LocalHttpRequest&) {
        return jsonReply(
            200, QJsonDocument(QJsonObject{{"status", "completed"}, {"result_url", url("/files/result.png")}})
                     .toJson());
    });
    server.route("GET", QStringLiteral("/files/result.png"), [](const LocalHttpRequest&) {
        return LocalHttpResponse::text(200, QByteArray(kResultImageBytes, 'P'), "image/png");
    });

    // The gateway's video and motion jobs answer job-1 and dance-1; any job poll reports completed
    // at progress 100 with /files/video.mp4, which answers kVideoBytes (3000) 'V' bytes.
    server.route("POST", QStringLiteral("/gw/video/generate"),
                 [](const LocalHttpRequest&) { return jsonReply(200, R"({"job_id":"job-1"})"); });
    server.route("POST", QStringLiteral("/gw/motion/generate"),
                 [](const LocalHttpRequest&) { return jsonReply(200, R"({"job_id":"dance-1"})"); });
    server.route("GET", QStringLiteral("/gw/jobs/"), [this](const LocalHttpRequest&) {
        return jsonReply(200, QJsonDocument(QJsonObject{{"status", "completed"},
                                                        {"progress", 100},
                                                        {"result", url("/files/video.mp4")}})
                                  .toJson());
    });
    server.route("GET", QStringLiteral("/files/video.mp4"), [](const LocalHttpRequest&) {
        return LocalHttpResponse::text(200, QByteArray(kVideoBytes, 'V'), "video/mp4");
    });
    // The gateway uploads answer fixed /gw-files/ addresses that no route serves; tests only
    // compare them.
    server.route("POST", QStringLiteral("/gw/files/upload/image"), [this](const LocalHttpRequest&) {
        return jsonReply(200, QJsonDocument(QJsonObject{{"url", url("/gw-files/person.jpg")}}).toJson());
    });
    server.route("POST", QStringLiteral("/gw/files/upload/video"), [this](const LocalHttpRequest&) {
        return jsonReply(200, QJsonDocument(QJsonObject{{"url", url("/gw-files/motion.mp4")}}).toJson());
    });
}

std::vector<long long> AiServiceFixture::repeated(long long seconds, int times)
{
    // repeated(5, 3) gives {5, 5, 5}.
    return std::vector<long long>(static_cast<size_t>(times), seconds);
}

std::vector<long long> AiServiceFixture::concat(std::initializer_list<std::vector<long long>> parts)
{
    std::vector<long long> joined;
    // Parts are joined in order: concat({{5}, {2, 5}}) gives {5, 2, 5}.
    for (const auto& part : parts)
        joined.insert(joined.end(), part.begin(), part.end());
    return joined;
}

bool AiServiceFixture::logged(const QString& line) const
{
    // Captured lines start with their category and ": ".
    const QStringList lines = log.lines();
    return std::any_of(lines.begin(), lines.end(), [&line](const QString& captured) {
        // Drops everything up to and including the first ": " and needs the rest to equal line
        // exactly, so a longer message containing it does not match.
        return captured.mid(captured.indexOf(QStringLiteral(": ")) + 2) == line;
    });
}

QJsonObject AiServiceFixture::bodyOf(const ScriptedHttpServer::Received& received)
{
    // A body that is not a JSON object yields an empty object, so field lookups on it give
    // undefined values.
    return QJsonDocument::fromJson(received.request.body).object();
}

std::vector<ScriptedHttpServer::Received> AiServiceFixture::creates() const
{
    return server.receivedAt(QStringLiteral("/zarvo/generate/image"));
}

QList<QByteArray> AiServiceFixture::referencesOf(const ScriptedHttpServer::Received& create) const
{
    QList<QByteArray> bytes;
    // An address whose path was never hosted contributes an empty array, so the list length
    // matches the number of references sent.
    for (const QJsonValue address : bodyOf(create)["references_urls"].toArray())
        bytes.append(hosted.value(QUrl(address.toString()).path()));
    return bytes;
}

void AiServiceFixture::resultSizes(const std::vector<qsizetype>& sizes)
{
    QList<LocalHttpResponse> replies;
    char fill = 'A';
    // The fill letter advances only for real images: {0, 5000, 7000} gives a 404, then 5000 'A'
    // bytes, then 7000 'B' bytes.
    for (const qsizetype size : sizes)
        replies.append(size == 0 ? LocalHttpResponse::text(404, "gone")
                                 : LocalHttpResponse::text(200, QByteArray(size, fill++), "image/png"));
    // The replies are scripted on the result download path in the order given.
    server.script("GET", QStringLiteral("/files/result.png"), replies);
}

} // namespace velantis::test
