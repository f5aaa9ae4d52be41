// Image-to-video jobs: start frame, attempts, the gateway's job poll and the download.
#include <QJsonDocument>
#include <QJsonObject>

#include "ai_service_fixture.h"
#include "core/generation/ai_service.h"
#include "core/workflow/wf_product_services.h"
#include "support/run_task.h"
#include "support/test_images.h"

namespace velantis::test {
namespace {

// The address placed in AiService::lastCompositeUrl, the shared slot that the video calls read
// their start frame from.
const QString kComposite = QStringLiteral("https://images.example/composite.png");

class VideoJobTest : public AiServiceFixture {
protected:
    // Every poll under the /gw/jobs/ prefix gets the same JSON answer, whatever job id is in the
    // path.
    void jobAlways(const QByteArray& json)
    {
        server.route("GET", QStringLiteral("/gw/jobs/"),
                     [json](const LocalHttpRequest&) { return jsonReply(200, json); });
    }

    // Creates and polls list the job-creation and job-poll requests in the order the server
    // received them.
    std::vector<ScriptedHttpServer::Received> creates() const
    {
        return server.receivedAt("/gw/video/generate");
    }
    std::vector<ScriptedHttpServer::Received> polls() const { return server.receivedAt("/gw/jobs/"); }
};

TEST_F(VideoJobTest, JobRequestCarriesTheClampedDurationAndTheGatewayKey)
{
    struct Case {
        int seconds;
        const char* sent;
    };
    // Requested seconds are clamped into 3..15 before being sent as text: 2 is sent as "3s" and 20
    // as "15s".
    for (const Case& c : {Case{2, "3s"}, Case{3, "3s"}, Case{8, "8s"}, Case{15, "15s"}, Case{20, "15s"}}) {
        // The slot is refilled on every pass because a video call that uses it empties it (see
        // 297).
        AiService::lastCompositeUrl = kComposite;
        const QByteArray video =
            runTask(AiService::generateVideoWithDownload(c.seconds, true, "walk", {}, "1080p"));
        EXPECT_EQ(video.size(), kVideoBytes);
        EXPECT_EQ(bodyOf(creates().back())["duration"], c.sent);
    }

    // The full body of the first create. The 9:16 ratio comes from generateVideoWithDownload
    // itself, and audio follows its second argument.
    EXPECT_EQ(bodyOf(creates().front()), (QJsonObject{{"model", "kling-3.0-video"},
                                                      {"prompt", "walk"},
                                                      {"img_url", kComposite},
                                                      {"mode", "i2v"},
                                                      {"aspect_ratio", "9:16"},
                                                      {"duration", "3s"},
                                                      {"resolution", "1080p"},
                                                      {"audio", true},
                                                      {"speed", "fast"},
                                                      {"server_id", "vip1"}}));
    EXPECT_EQ(creates().front().request.header("Authorization"), "Bearer gateway-key");
    EXPECT_EQ(polls().front().request.header("Authorization"), "Bearer gateway-key");
    // No image-generation request was made, because every start frame came from the slot.
    EXPECT_TRUE(server.receivedAt("/zarvo/").empty());
}

TEST_F(VideoJobTest, CompositeInTheSlotIsTheStartFrameAndIsTakenOut)
{
    AiService::lastCompositeUrl = kComposite;

    runTask(AiService::generateVideo("9:16", 8, false, "walk", "reference", "720p"));

    ASSERT_EQ(creates().size(), 1u);
    EXPECT_EQ(bodyOf(creates()[0])["img_url"], kComposite);
    // The slot is emptied once it has been used, so the next video call cannot reuse the same
    // composite.
    EXPECT_FALSE(AiService::lastCompositeUrl);
    EXPECT_TRUE(uploadFolders.isEmpty());
    EXPECT_TRUE(logged("video: dùng composite URL làm start frame: " + kComposite));
}

// With the slot empty, a start frame is generated from the prompt at the requested ratio, uploaded
// to the video folder, and its hosted address is sent as img_url.
TEST_F(VideoJobTest, EmptySlotMakesAStartFrameFromThePromptAndUploadsIt)
{
    AiService::lastCompositeUrl = QString();

    runTask(AiService::generateVideo("16:9", 8, false, "walk", "reference", "720p"));

    const auto tasks = server.receivedAt("/zarvo/generate/image");
    ASSERT_EQ(tasks.size(), 1u);
    EXPECT_EQ(bodyOf(tasks[0]), (QJsonObject{{"prompt", "walk"},
                                             {"model", "nano-banana-pro"},
                                             {"resolution", "1k"},
                                             {"aspect_ratio", "16:9"}}));
    EXPECT_EQ(uploadFolders, QStringList({"velantis-video"}));
    ASSERT_EQ(creates().size(), 1u);
    const QString frame = bodyOf(creates()[0])["img_url"].toString();
    EXPECT_EQ(hosted.value(QUrl(frame).path()), QByteArray(kResultImageBytes, 'P'));
    // The start-frame task is an image task like any other: it leaves its address in the slot.
    EXPECT_EQ(AiService::lastCompositeUrl, url("/files/result.png"));
}

TEST_F(VideoJobTest, ReferenceBytesAreTheLastResortForTheStartFrame)
{
    // Every image-status poll now reports failure, so making a frame from the prompt fails and the
    // reference bytes are uploaded instead.
    server.route("GET", QStringLiteral("/zarvo/status/"),
                 [](const LocalHttpRequest&) { return jsonReply(200, R"({"status":"failed"})"); });

    runTask(AiService::generateVideo("9:16", 8, false, "walk", "reference bytes", "720p"));
    ASSERT_EQ(creates().size(), 1u);
    EXPECT_EQ(hosted.value(QUrl(bodyOf(creates()[0])["img_url"].toString()).path()), "reference bytes");
    EXPECT_EQ(uploadFolders, QStringList({"velantis-video"}));

    // With no reference bytes, or with the "FAIL upload" reference, no start frame is found, and
    // no further create request is sent (336).
    EXPECT_EQ(failureOf(AiService::generateVideo("9:16", 8, false, "walk", {}, "720p")),
              "video: no start image URL available");
    EXPECT_EQ(failureOf(AiService::generateVideo("9:16", 8, false, "walk", "FAIL upload", "720p")),
              "video: no start image URL available");
    EXPECT_EQ(creates().size(), 1u);
}

// The create endpoint answers 500, then 502, then a job id. All three attempts carry the same
// composite, with 30 seconds between attempts and one 5-second job poll.
TEST_F(VideoJobTest, RetriesReuseTheStartFrameOfTheFirstAttempt)
{
    AiService::lastCompositeUrl = kComposite;
    server.script("POST", QStringLiteral("/gw/video/generate"),
                  {LocalHttpResponse::text(500, "busy"), LocalHttpResponse::text(502, "busy"),
                   jsonReply(200, R"({"job_id":"job-1"})")});

    const QByteArray video = runTask(AiService::generateVideoWithDownload(8, false, "walk", {}, "720p"));

    EXPECT_EQ(video.size(), kVideoBytes);
    ASSERT_EQ(creates().size(), 3u);
    for (const auto& create : creates())
        EXPECT_EQ(bodyOf(create)["img_url"], kComposite);
    // No start frame was bought from the prompt for the retries.
    EXPECT_TRUE(server.receivedAt("/zarvo/").empty());
    EXPECT_TRUE(uploadFolders.isEmpty());
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{30, 30, 5}));
    EXPECT_TRUE(logged("video attempt 1/3 failed: Exception: video error 500"));
    EXPECT_TRUE(logged("video attempt 2/3 failed: Exception: video error 502"));
    EXPECT_TRUE(logged("Retrying in 30s..."));
}

// The frame made from the prompt on the first attempt is reused by the retry: one image task and
// two creates with the same address.
TEST_F(VideoJobTest, RetriesReuseAStartFrameMadeFromThePrompt)
{
    server.script("POST", QStringLiteral("/gw/video/generate"),
                  {LocalHttpResponse::text(500, "busy"), jsonReply(200, R"({"job_id":"job-1"})")});

    runTask(AiService::generateVideoWithDownload(8, false, "walk", {}, "720p"));

    EXPECT_EQ(server.receivedAt("/zarvo/generate/image").size(), 1u);
    ASSERT_EQ(creates().size(), 2u);
    EXPECT_EQ(bodyOf(creates()[0])["img_url"], bodyOf(creates()[1])["img_url"]);
}

// Three attempts fail, and the error of the third is the one reported. Its 600-byte body is logged
// cut down to its first 500 characters.
TEST_F(VideoJobTest, ThreeFailedAttemptsThirtySecondsApartEndWithTheLastError)
{
    AiService::lastCompositeUrl = kComposite;
    server.script("POST", QStringLiteral("/gw/video/generate"),
                  {LocalHttpResponse::text(500, "a"), LocalHttpResponse::text(500, "b"),
                   LocalHttpResponse::text(503, QByteArray(600, 'c'))});

    EXPECT_EQ(failureOf(AiService::generateVideoWithDownload(8, false, "walk", {}, "720p")),
              "video error 503");
    EXPECT_EQ(creates().size(), 3u);
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{30, 30}));
    EXPECT_TRUE(logged("video create error: 503: " + QString(500, 'c')));
    EXPECT_TRUE(logged("video attempt 3/3 failed: Exception: video error 503"));
}

TEST_F(VideoJobTest, AnAttemptThatFoundNoStartFrameLeavesTheChoiceToTheNext)
{
    server.route("GET", QStringLiteral("/zarvo/status/"),
                 [](const LocalHttpRequest&) { return jsonReply(200, R"({"status":"failed"})"); });
    // The task runs until its first request: the first attempt has found the slot empty already.
    auto task = AiService::generateVideoWithDownload(8, false, "walk", {}, "720p");
    AiService::lastCompositeUrl = kComposite;

    runTask(std::move(task));

    ASSERT_EQ(creates().size(), 1u);
    EXPECT_EQ(bodyOf(creates()[0])["img_url"], kComposite);
    EXPECT_TRUE(logged("video attempt 1/3 failed: Exception: video: no start image URL available"));
    // The first 5 seconds belong to the first attempt's failed start-frame task, the 30 is the
    // pause before the retry, and the last 5 is the job poll.
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{5, 30, 5}));
}

// A completed job gives its address either as a plain string or as an object with url or
// video_url. A number, an object with other keys, or null ends as "video: poll timeout/failed".
TEST_F(VideoJobTest, CompletedJobsGiveTheirAddressInEitherShape)
{
    const QString video = url("/files/video.mp4");
    struct Case {
        QJsonValue result;
        bool found;
    };
    const QList<Case> cases{
        {video, true},
        {QJsonObject{{"url", video}}, true},
        {QJsonObject{{"video_url", video}}, true},
        {QJsonObject{{"url", video}, {"video_url", "https://elsewhere.example/v.mp4"}}, true},
        {42, false},
        {QJsonObject{{"thumbnail", video}}, false},
        {QJsonValue(), false},
    };
    for (const Case& c : cases) {
        // Each case is labelled in the failure output with its result value.
        SCOPED_TRACE(QJsonDocument(QJsonObject{{"r", c.result}}).toJson().toStdString());
        jobAlways(QJsonDocument(QJsonObject{{"status", "completed"}, {"result", c.result}}).toJson());
        const QString error =
            failureOf(AiService::generateVideoFrom(kComposite, "9:16", 8, false, "walk", "720p"));
        EXPECT_EQ(error, c.found ? QString() : QStringLiteral("video: poll timeout/failed"));
    }
}

// The failure reason is taken from error first, then from message, and otherwise a fixed fallback
// text is logged.
TEST_F(VideoJobTest, FailedJobsEndThePollWithTheirReason)
{
    struct Case {
        QByteArray answer;
        QString line;
    };
    for (const Case& c : {Case{R"({"status":"failed","error":"nsfw","message":"m"})", "job failed: nsfw"},
                          Case{R"({"status":"error","message":"quota"})", "job failed: quota"},
                          Case{R"({"status":"failed"})", "job failed: Lỗi không xác định"}}) {
        jobAlways(c.answer);
        EXPECT_EQ(failureOf(AiService::generateVideoFrom(kComposite, "9:16", 8, false, "w", "720p")),
                  "video: poll timeout/failed");
        EXPECT_TRUE(logged(c.line)) << c.line.toStdString();
    }
    // Each of the three cases waited 5 seconds once before its only poll.
    EXPECT_EQ(waitSeconds(), repeated(5, 3));
}

TEST_F(VideoJobTest, PollStopsAtTheFortyFiveMinuteDeadline)
{
    // The first answer comes late: 44 min 50 s after the start. Two more polls fit, the last one
    // exactly at the deadline.
    const QDateTime start = clock.now();
    // The clock jumps only while the first poll is answered. The next polls then fall at 44:55 and
    // 45:00, and a poll exactly at the deadline is still made before the loop stops.
    server.route("GET", QStringLiteral("/gw/jobs/"), [this, start](const LocalHttpRequest&) {
        if (polls().size() == 1)
            clock.setNow(start.addSecs(44 * 60 + 50));
        return jsonReply(200, R"({"status":"processing","progress":42})");
    });

    EXPECT_FALSE(runTask(AiService::pollJobStatus("job-1", 45)));

    EXPECT_EQ(waitSeconds(), repeated(5, 3));
    ASSERT_EQ(polls().size(), 3u);
    EXPECT_EQ(polls().back().at, start.addSecs(45 * 60));
    EXPECT_TRUE(logged("job poll job-1: processing (progress: 42)"));
    EXPECT_TRUE(logged("job poll timeout after 45min"));
}

// A 503 answer and an unparsable body do not end polling; the third answer's result is returned
// after three 5-second waits.
TEST_F(VideoJobTest, PollGoesOnThroughErrorStatusesAndBrokenAnswers)
{
    server.script("GET", QStringLiteral("/gw/jobs/"),
                  {LocalHttpResponse::text(503, "x"), LocalHttpResponse::text(200, "{broken"),
                   jsonReply(200, R"({"status":"completed","result":"https://v.example/1.mp4"})")});

    EXPECT_EQ(runTask(AiService::pollJobStatus("job-1", 45)), "https://v.example/1.mp4");
    EXPECT_EQ(waitSeconds(), repeated(5, 3));
}

// The body must be strictly larger than 1000 bytes: 1000 fails and 1001 succeeds. An address that
// does not start with http is reported with status 0.
TEST_F(VideoJobTest, DownloadNeedsStatus200MoreThan1000BytesAndAnHttpAddress)
{
    struct Case {
        QString address;
        int status;
        qsizetype bytes;
        QString error;
    };
    const QString video = url("/files/video.mp4");
    const QList<Case> cases{
        {video, 200, 800, "video download failed: 200"},
        {video, 200, 1000, "video download failed: 200"},
        {video, 200, 1001, {}},
        {video, 404, 5000, "video download failed: 404"},
        {"file:///tmp/video.mp4", 200, 5000, "video download failed: 0"},
        {"javascript:alert(1)", 200, 5000, "video download failed: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address.toStdString() + " " + std::to_string(c.bytes));
        jobAlways(QJsonDocument(QJsonObject{{"status", "completed"}, {"result", c.address}}).toJson());
        server.route("GET", QStringLiteral("/files/video.mp4"), [c](const LocalHttpRequest&) {
            return LocalHttpResponse::text(c.status, QByteArray(c.bytes, 'V'), "video/mp4");
        });
        // Download requests are counted before the call, so the check at 503 can prove that
        // non-http addresses were never fetched.
        const size_t downloadsBefore = server.receivedAt("/files/").size();

        EXPECT_EQ(failureOf(AiService::generateVideoFrom(kComposite, "9:16", 8, false, "w", "720p")),
                  c.error);
        if (!c.address.startsWith("http")) {
            EXPECT_EQ(server.receivedAt("/files/").size(), downloadsBefore);
        }
    }
}

// The three create answers are used by three calls in turn. Only the first has a usable id,
// "j/1?x", which is sent percent-encoded as one path segment, "j%2F1%3Fx".
TEST_F(VideoJobTest, JobIdIsOneEncodedSegmentAndMustBePresent)
{
    server.script("POST", QStringLiteral("/gw/video/generate"),
                  {jsonReply(200, R"({"job_id":"j/1?x"})"), jsonReply(200, R"({"id":"j"})"),
                   jsonReply(200, R"({"job_id":"."})")});

    runTask(AiService::generateVideoFrom(kComposite, "9:16", 8, false, "w", "720p"));
    ASSERT_EQ(polls().size(), 1u);
    EXPECT_EQ(polls()[0].request.url.path(QUrl::FullyEncoded), "/gw/jobs/j%2F1%3Fx");

    // An "id" key is not taken as the job id, and "." is rejected. Both failures quote the body,
    // and neither one polls.
    EXPECT_EQ(failureOf(AiService::generateVideoFrom(kComposite, "9:16", 8, false, "w", "720p")),
              R"(video: no job_id. body={"id":"j"})");
    EXPECT_EQ(failureOf(AiService::generateVideoFrom(kComposite, "9:16", 8, false, "w", "720p")),
              R"(video: no job_id. body={"job_id":"."})");
    EXPECT_EQ(polls().size(), 1u);
}

// A workflow's video node wired to a picture starts from that picture, even when another tool has
// just left its result in the shared slot; the slot stays for whoever comes next. Retries reuse the
// one upload. A node wired to no picture still takes the slot, as the create-video pipeline does.
TEST_F(VideoJobTest, AWorkflowVideoNodeStartsFromItsWiredPictureAndLeavesTheSlotAlone)
{
    const QByteArray picture = solidPng({6, 8}, Qt::red);
    AiService::lastCompositeUrl = kComposite;
    server.script("POST", QStringLiteral("/gw/video/generate"),
                  {LocalHttpResponse::text(500, "busy"), jsonReply(200, R"({"job_id":"job-1"})")});
    WfProductServices services;

    const QByteArray video = runTask(services.generateVideo(8, false, "walk", picture, "720p", "9:16"));

    EXPECT_EQ(video.size(), kVideoBytes);
    ASSERT_EQ(creates().size(), 2u);
    // Both attempts send the same hosted copy of the wired picture, and only one upload was made.
    for (const auto& create : creates())
        EXPECT_EQ(hosted.value(QUrl(bodyOf(create)["img_url"].toString()).path()), picture);
    EXPECT_EQ(uploadFolders, QStringList({"velantis-video"}));
    EXPECT_EQ(AiService::lastCompositeUrl, kComposite);
    EXPECT_TRUE(server.receivedAt("/zarvo/").empty());

    // With no picture wired, the node uses the composite from the slot and empties it, just like
    // the direct video calls.
    runTask(services.generateVideo(8, false, "walk", {}, "720p", "9:16"));
    EXPECT_EQ(bodyOf(creates().back())["img_url"], kComposite);
    EXPECT_FALSE(AiService::lastCompositeUrl);
}

// The prompt is a fixed lead, then the scene, then "The model is wearing …", then the motions
// joined with ", then ", then fixed negatives.
TEST(VideoPrompt, FramesSceneClothingAndMotions)
{
    const QString prompt =
        AiService::buildVideoPrompt("Studio scene.", "a linen shirt", {"turning left", "waving"});
    EXPECT_EQ(prompt,
              "Use the provided reference image as the FIRST AND BASE FRAME. Strictly maintain the exact "
              "facial features, identity, hairstyle, and specific fashion clothing details from the "
              "reference image throughout the entire video. Zero facial morphing. Zero changing of "
              "clothes. Studio scene. The model is wearing a linen shirt. turning left, then waving. No "
              "speech, no dialogue, no text, treadmill not moving across the floor, model not walking off "
              "the treadmill, no facial distortion, no mutation, no clothing changes, no loss of likeness "
              "from the reference image.");

    // An empty clothing text falls back to the outfit-in-the-reference sentence, and no motions
    // falls back to walking gracefully on the treadmill.
    const QString defaults = AiService::buildVideoPrompt("S.", "", {});
    EXPECT_TRUE(defaults.contains("The model is wearing the outfit shown in the reference image. walking "
                                  "gracefully on the treadmill."));

    // 130 characters of clothing are cut to the first 120, so none of the trailing b's reach the
    // prompt.
    const QString longClothing = QString(120, 'a') + QString(10, 'b');
    const QString cut = AiService::buildVideoPrompt("S.", longClothing, {"m"});
    EXPECT_TRUE(cut.contains("wearing " + QString(120, 'a') + ". m."));
}

} // namespace
} // namespace velantis::test
