// Dance videos: the two uploads, the motion job and its download.
#include <QJsonDocument>
#include <QJsonObject>

#include "ai_service_fixture.h"
#include "core/generation/ai_service.h"
#include "support/run_task.h"
#include "tools/sandbox/multipart_form.h"

namespace velantis::test {
namespace {

// Each test gets a fresh fixture, so progress starts empty and every stage meets the fixture's
// succeeding default routes unless the test re-routes or scripts one.
class DanceTest : public AiServiceFixture {
protected:
    // The default person bytes do not start with "FAIL", so the image host accepts them and the
    // job receives the hosted address /hosted/1.png.
    QCoro::Task<QByteArray> dance(QByteArray person = "person photo")
    {
        // The 10 is the duration and reaches the job body as "10s"; each progress text is appended
        // in the order the service reports it.
        return AiService::generateDanceVideo(person, "motion clip", "720p", 10,
                                             [this](QString text) { progress.append(text); });
    }

    QStringList progress;
};

// One successful run records every request, so this test checks each stage's address, headers and
// body in turn.
TEST_F(DanceTest, UploadsBothInputsRunsTheMotionJobAndDownloadsTheVideo)
{
    const QByteArray video = runTask(dance());

    // 3000 is kVideoBytes, the size of the fixture's /files/video.mp4 answer, so the returned
    // bytes are that download itself.
    EXPECT_EQ(video.size(), kVideoBytes);
    // Exactly five texts in this order; a stage that reports twice, is skipped or moves changes
    // the list.
    EXPECT_EQ(progress, QStringList({"Đang tải ảnh nhân vật...", "Đang tải video tham chiếu...",
                                     "Đang tạo video nhảy...", "Đang xử lý video... (có thể mất vài phút)",
                                     "Đang tải kết quả..."}));
    // A single image host upload, in folder dance-person: the motion clip never goes to the image
    // host.
    EXPECT_EQ(uploadFolders, QStringList({"dance-person"}));
    // The gateway's image upload serves only as the fallback for a person image the host refuses.
    EXPECT_TRUE(server.receivedAt("/gw/files/upload/image").empty());

    const auto uploads = server.receivedAt("/gw/files/upload/video");
    ASSERT_EQ(uploads.size(), 1u);
    // The gateway calls carry the gateway key from the environment as a bearer token.
    EXPECT_EQ(uploads[0].request.header("Authorization"), "Bearer gateway-key");
    const auto form =
        sandbox::MultipartForm::parse(uploads[0].request.header("Content-Type"), uploads[0].request.body);
    ASSERT_TRUE(form);
    const auto& parts = form->parts();
    ASSERT_EQ(parts.size(), 1);
    EXPECT_EQ(parts.at(0).name, "file");
    // The file name carries the clock's milliseconds at upload time; it equals the default start,
    // so no wait has run before the video upload.
    EXPECT_EQ(parts.at(0).fileName,
              "motion_" + QString::number(VirtualClock::defaultStart().toMSecsSinceEpoch()) + ".mp4");
    EXPECT_EQ(parts.at(0).header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(parts.at(0).data, "motion clip");

    const auto jobs = server.receivedAt("/gw/motion/generate");
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].request.header("Authorization"), "Bearer gateway-key");
    // character_image_url is the image host's address and motion_video_url the gateway upload's;
    // the duration gains an "s" while model and server_id are fixed values.
    EXPECT_EQ(bodyOf(jobs[0]), (QJsonObject{{"model", "motion-control-3.0"},
                                            {"character_image_url", url("/hosted/1.png")},
                                            {"motion_video_url", url("/gw-files/motion.mp4")},
                                            {"resolution", "720p"},
                                            {"duration", "10s"},
                                            {"server_id", "vip2"}}));
    // Exactly one poll, addressed by the job_id the fixture's motion route returns, because the
    // first status answer is already completed.
    ASSERT_EQ(server.receivedAt("/gw/jobs/").size(), 1u);
    EXPECT_EQ(server.receivedAt("/gw/jobs/")[0].request.path, "/gw/jobs/dance-1");
    // The single 5 s wait comes before that one poll.
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{5}));
    EXPECT_TRUE(logged("dance job_id=dance-1"));
}

TEST_F(DanceTest, PersonImageGoesToTheGatewayAsJpegDataWhenTheImageHostRefuses)
{
    // Bytes starting with "FAIL" make the fixture's image host answer 500.
    const QByteArray person = "FAIL at the image host";

    runTask(dance(person));

    const auto uploads = server.receivedAt("/gw/files/upload/image");
    ASSERT_EQ(uploads.size(), 1u);
    // The fallback body is one field: a data URI labelled image/jpeg holding the raw bytes in
    // base64, whatever their real format.
    EXPECT_EQ(bodyOf(uploads[0]),
              (QJsonObject{{"data", "data:image/jpeg;base64," + QString::fromLatin1(person.toBase64())}}));
    EXPECT_EQ(uploads[0].request.header("Authorization"), "Bearer gateway-key");
    // The job then uses the address the gateway upload returned instead of a hosted one.
    EXPECT_EQ(bodyOf(server.receivedAt("/gw/motion/generate")[0])["character_image_url"],
              url("/gw-files/person.jpg"));
}

TEST_F(DanceTest, PersonImageThatNoUploadTakesEndsBeforeTheVideoUpload)
{
    // Each reply leaves no usable address: an HTTP error, no url field, an empty url and a body
    // that is not JSON all end with the same message.
    for (const LocalHttpResponse& gateway :
         {LocalHttpResponse::text(500, "down"), jsonReply(200, "{}"), jsonReply(200, R"({"url":""})"),
          LocalHttpResponse::text(200, "not json")}) {
        SCOPED_TRACE(gateway.body.toStdString());
        // The person bytes start with "FAIL", so the host refuses first and this scripted reply
        // decides the fallback.
        server.script("POST", QStringLiteral("/gw/files/upload/image"), {gateway});
        EXPECT_EQ(failureOf(dance("FAIL")), "Không thể upload ảnh nhân vật");
    }
    // Checked after all four passes: none of them went on to the motion clip upload.
    EXPECT_TRUE(server.receivedAt("/gw/files/upload/video").empty());
}

TEST_F(DanceTest, VideoUploadFailuresCarryTheGatewayAnswer)
{
    struct Case {
        LocalHttpResponse reply;
        QString error;
    };
    // An HTTP error quotes status and body; a 200 without a non-empty url quotes the raw body.
    for (const Case& c :
         {Case{LocalHttpResponse::text(413, "too big"), "Video upload failed 413: too big"},
          Case{jsonReply(200, R"({"id":"v"})"), R"(Video upload: no URL in response: {"id":"v"})"},
          Case{jsonReply(200, R"({"url":""})"), R"(Video upload: no URL in response: {"url":""})"}}) {
        server.script("POST", QStringLiteral("/gw/files/upload/video"), {c.reply});
        EXPECT_EQ(failureOf(dance()), c.error);
    }
    // None of these failures ever reaches job creation.
    EXPECT_TRUE(server.receivedAt("/gw/motion/generate").empty());
}

TEST_F(DanceTest, JobCreationAnswers)
{
    struct Case {
        LocalHttpResponse reply;
        QString error;    // empty: accepted
        QString pollPath; // for an accepted job
    };
    // A 201 counts as success and task_id serves when job_id is absent, but a job_id that is
    // present and refused, empty or "..", is not replaced by task_id; the id is percent-encoded
    // into one path segment, so "j 1/2" becomes j%201%2F2.
    const QList<Case> cases{
        {jsonReply(201, R"({"task_id":"t-9"})"), {}, "/gw/jobs/t-9"},
        {jsonReply(200, R"({"job_id":"j 1/2"})"), {}, "/gw/jobs/j%201%2F2"},
        {jsonReply(200, R"({"job_id":""})"), R"(motion/generate: no job_id in response: {"job_id":""})", {}},
        {jsonReply(200, R"({"job_id":"..","task_id":"t"})"),
         R"(motion/generate: no job_id in response: {"job_id":"..","task_id":"t"})",
         {}},
        {LocalHttpResponse::text(402, "no credit"), "motion/generate error 402: no credit", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply.body.toStdString());
        server.script("POST", QStringLiteral("/gw/motion/generate"), {c.reply});
        // Requests accumulate over the passes, so each pass compares the poll count with the count
        // before it.
        const size_t pollsBefore = server.receivedAt("/gw/jobs/").size();

        EXPECT_EQ(failureOf(dance()), c.error);
        const auto polls = server.receivedAt("/gw/jobs/");
        if (c.error.isEmpty()) {
            ASSERT_EQ(polls.size(), pollsBefore + 1);
            // FullyEncoded shows the path as sent, keeping %20 and %2F.
            EXPECT_EQ(polls.back().request.url.path(QUrl::FullyEncoded), c.pollPath);
        } else {
            EXPECT_EQ(polls.size(), pollsBefore);
        }
    }
}

TEST_F(DanceTest, UnfinishedJobIsAbandonedAfterFifteenMinutes)
{
    // Polling starts once the uploads are done; the first answer comes 14 min 50 s later, and two
    // more polls fit before the deadline.
    QDateTime pollStart;
    // The first poll sets pollStart 5 s back, to before the first wait, and jumps the clock to
    // 14:50 past it; polls then land at 14:50, 14:55 and 15:00, the one at exactly 15 minutes is
    // still sent and no fourth follows.
    server.route("GET", QStringLiteral("/gw/jobs/"), [this, &pollStart](const LocalHttpRequest&) {
        if (server.receivedAt("/gw/jobs/").size() == 1) {
            pollStart = clock.now().addSecs(-5);
            clock.setNow(pollStart.addSecs(14 * 60 + 50));
        }
        return jsonReply(200, R"({"status":"running"})");
    });

    EXPECT_EQ(failureOf(dance()), "Tạo video nhảy thất bại hoặc timeout");

    // Three 5 s waits, one before each poll.
    EXPECT_EQ(waitSeconds(), repeated(5, 3));
    const auto polls = server.receivedAt("/gw/jobs/");
    ASSERT_EQ(polls.size(), 3u);
    EXPECT_EQ(polls.back().at, pollStart.addSecs(15 * 60));
    EXPECT_TRUE(logged("job poll timeout after 15min"));
    // A job that never completes is never downloaded.
    EXPECT_TRUE(server.receivedAt("/files/").empty());
}

TEST_F(DanceTest, DownloadFailuresIncludingAnEmptyBody)
{
    struct Case {
        QString address;
        int status;
        QByteArray body;
        QString error;
    };
    const QString video = url("/files/video.mp4");
    const QList<Case> cases{
        {video, 404, "missing", "Download video failed: 404"},
        {video, 200, "", "Download video failed: 200"},
        {"file:///tmp/result.mp4", 200, "x", "Download video failed: 0"},
        {video, 200, "tiny", {}},
        {"", 200, "x", "Tạo video nhảy thất bại hoặc timeout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + " " + std::to_string(c.status));
        // Built with QJsonDocument so each address is escaped as a JSON string.
        const QByteArray job =
            QJsonDocument(QJsonObject{{"status", "completed"}, {"result", c.address}}).toJson();
        // Both routes are re-installed every pass, replacing the previous case's; the download
        // lambda copies c so it outlives the loop variable.
        server.route("GET", QStringLiteral("/gw/jobs/"),
                     [job](const LocalHttpRequest&) { return jsonReply(200, job); });
        server.route("GET", QStringLiteral("/files/video.mp4"), [c](const LocalHttpRequest&) {
            return LocalHttpResponse::text(c.status, c.body, "video/mp4");
        });
        EXPECT_EQ(failureOf(dance()), c.error);
    }
}

} // namespace
} // namespace velantis::test
