// The image task client: task creation and its retry schedule, polling, result download.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ai_service_fixture.h"
#include "core/app/env_loader.h"
#include "core/generation/ai_service.h"
#include "support/run_task.h"

namespace velantis::test {
namespace {

// Drives the image task client against a scripted local HTTP server and a virtual clock. A task is
// created by a POST to /zarvo/generate/image, its status is polled under /zarvo/status/<id>, and a
// completed task's result_url is then downloaded. The server records every request it receives and
// the clock records every wait, so each test checks both what was sent and the retry and polling
// schedule in seconds. statusAlways answers every poll with the same body, and polls returns the
// status requests in arrival order. AiService::lastCompositeUrl is shared static state, which
// tests preset or reset to see when the client writes it.
class ImageTaskTest : public AiServiceFixture {
protected:
    void statusAlways(const QByteArray& json)
    {
        server.route("GET", QStringLiteral("/zarvo/status/"),
                     [json](const LocalHttpRequest&) { return jsonReply(200, json); });
    }

    std::vector<ScriptedHttpServer::Received> polls() const { return server.receivedAt("/zarvo/status/"); }
};

// One creation scenario: the creation replies served in order, the waits expected between
// attempts, and the failure text expected at the end.
struct CreateCase {
    const char* name;
    // Each 200 answers with task_id task-1; any other status answers with the 250-byte body built
    // in the test, which shows how much of a refusal body the error text keeps.
    QList<int> statuses;
    // Seconds waited between creation attempts only; for a successful run the test appends the 5 s
    // poll wait itself.
    std::vector<long long> retryWaits;
    QString error; // empty: the task goes on to polling and succeeds
};

class TaskCreationSchedule : public ImageTaskTest, public ::testing::WithParamInterface<CreateCase> {};

// Each case checks three things together: the failure text, how many POSTs reached the server, and
// the whole list of waits in order.
TEST_P(TaskCreationSchedule, RetriesOnlyRateLimitsAndGatewayErrorsAtMostFiveTimes)
{
    const CreateCase& testCase = GetParam();
    // 250 bytes against the 200 the message keeps, so any cut shows in the comparison.
    const QByteArray refusal(250, 'e');
    QList<LocalHttpResponse> replies;
    for (const int status : testCase.statuses)
        replies.append(status == 200 ? jsonReply(200, R"({"task_id":"task-1"})")
                                     : LocalHttpResponse::text(status, refusal));
    server.script("POST", QStringLiteral("/zarvo/generate/image"), replies);

    // failureOf yields the failure text, and it is empty when the task succeeds, which is what the
    // success rows expect.
    const QString error = failureOf(AiService::kestrovaGenerateImage("9:16", "a red dress"));

    EXPECT_EQ(error, testCase.error);
    EXPECT_EQ(server.receivedAt("/zarvo/generate/image").size(), size_t(testCase.statuses.size()));
    // A created task is polled once (5 s) before it completes; a refused one is not polled at all.
    const std::vector<long long> expected =
        testCase.error.isEmpty() ? concat({testCase.retryWaits, {5}}) : testCase.retryWaits;
    EXPECT_EQ(waitSeconds(), expected);
}

// Each refusal body is 250 'e's, and the message keeps only the first 200 of them, so every error
// row ends in exactly this text.
const QString kCut = QString(200, 'e');

// A 429 waits 15 s more on each attempt (15, 30, 45, 60) and a 502 or 503 waits 5 s. A fifth
// refusal ends the run without a fifth wait. A 400, 401 or 500 ends it at once, even after a
// retried 429.
INSTANTIATE_TEST_SUITE_P(
    Statuses, TaskCreationSchedule,
    ::testing::Values(CreateCase{"RateLimitedFourTimes", {429, 429, 429, 429, 200}, {15, 30, 45, 60}, {}},
                      CreateCase{"RateLimitedFiveTimes",
                                 {429, 429, 429, 429, 429},
                                 {15, 30, 45, 60},
                                 "zarvo image error 429: " + kCut},
                      CreateCase{"GatewayErrorsTwice", {503, 502, 200}, {5, 5}, {}},
                      CreateCase{"GatewayErrorsFiveTimes",
                                 {502, 503, 502, 503, 502},
                                 {5, 5, 5, 5},
                                 "zarvo image error 502: " + kCut},
                      CreateCase{"RateLimitThenGatewayError", {429, 503, 200}, {15, 5}, {}},
                      CreateCase{"BadRequestEndsAtOnce", {400}, {}, "zarvo image error 400: " + kCut},
                      CreateCase{"ServerErrorEndsAtOnce", {500}, {}, "zarvo image error 500: " + kCut},
                      CreateCase{
                          "RateLimitThenUnauthorized", {429, 401}, {15}, "zarvo image error 401: " + kCut}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(ImageTaskTest, TextToImageSendsTheTaskWithoutReferencesAndTheServiceKey)
{
    const std::optional<QByteArray> image = runTask(AiService::imageCompletion({}, "a red dress"));

    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), kResultImageBytes);
    const auto creates = server.receivedAt("/zarvo/generate/image");
    ASSERT_EQ(creates.size(), 1u);
    // The body is compared whole, so any extra key, such as references_urls, would fail this
    // check.
    EXPECT_EQ(bodyOf(creates[0]), (QJsonObject{{"prompt", "a red dress"},
                                               {"model", "nano-banana-pro"},
                                               {"resolution", "1k"},
                                               {"aspect_ratio", "9:16"}}));
    // The creation request and the poll below both carry the service key.
    EXPECT_EQ(creates[0].request.header("X-API-Key"), "zarvo-key");
    EXPECT_EQ(creates[0].request.header("Content-Type"), "application/json");
    ASSERT_EQ(polls().size(), 1u);
    EXPECT_EQ(polls()[0].request.header("X-API-Key"), "zarvo-key");
    // On success the result address is written to the static slot; nothing was uploaded because no
    // references were given.
    EXPECT_EQ(AiService::lastCompositeUrl, url("/files/result.png"));
    EXPECT_TRUE(uploadFolders.isEmpty());
    EXPECT_TRUE(logged("zarvo image: model=nano-banana-pro refs=0"));
    EXPECT_TRUE(logged("zarvo poll task-1: completed"));
}

// The setting is read afresh at each call: the second call sees the value parsed between calls. An
// explicit model passed to generateImagePublic wins over it, while the other fields keep their
// usual values.
TEST_F(ImageTaskTest, ModelComesFromTheOverrideElseTheSettingReadAtEveryCall)
{
    runTask(AiService::kestrovaGenerateImage("1:1", "p"));
    EnvLoader::instance().parseEnv("ZARVO_IMAGE_MODEL=configured-model");
    runTask(AiService::kestrovaGenerateImage("1:1", "p"));
    runTask(AiService::generateImagePublic("16:9", QStringLiteral("override-model"), "p"));

    const auto creates = server.receivedAt("/zarvo/generate/image");
    ASSERT_EQ(creates.size(), 3u);
    EXPECT_EQ(bodyOf(creates[0])["model"], "nano-banana-pro");
    EXPECT_EQ(bodyOf(creates[1])["model"], "configured-model");
    EXPECT_EQ(bodyOf(creates[2])["model"], "override-model");
    EXPECT_EQ(bodyOf(creates[2])["aspect_ratio"], "16:9");
    EXPECT_EQ(bodyOf(creates[2])["resolution"], "1k");
    EXPECT_EQ(AiService::zarvoImageModel(), "configured-model");
}

TEST_F(ImageTaskTest, ReferencesKeepTheImageOrderAndLeaveOutFailedUploads)
{
    // Images starting with FAIL are refused by the upload, so the first reference drops out and
    // the other two keep their order.
    const QList<QByteArray> images{"FAIL first", "second image", "third image"};
    const auto image = runTask(AiService::imageToImagePublic(images, "combine"));

    ASSERT_TRUE(image);
    // An upload is tried for all three images, each into the same folder, before the task is
    // created.
    EXPECT_EQ(uploadFolders, QStringList({"velantis-ref", "velantis-ref", "velantis-ref"}));
    const auto creates = server.receivedAt("/zarvo/generate/image");
    ASSERT_EQ(creates.size(), 1u);
    const QJsonObject body = bodyOf(creates[0]);
    EXPECT_EQ(body["aspect_ratio"], "1:1");
    EXPECT_EQ(body["resolution"], "1k");
    // hosted maps each uploaded path to its bytes, which ties each reference address back to the
    // image it came from.
    const QJsonArray references = body["references_urls"].toArray();
    ASSERT_EQ(references.size(), 2);
    EXPECT_EQ(hosted.value(QUrl(references[0].toString()).path()), "second image");
    EXPECT_EQ(hosted.value(QUrl(references[1].toString()).path()), "third image");
    // The first log counts the images offered and the second counts those that uploaded.
    EXPECT_TRUE(logged("kestrova img2img: uploading 3 ref images..."));
    EXPECT_TRUE(logged("kestrova img2img: 2 URLs uploaded"));
}

TEST_F(ImageTaskTest, NoUploadedReferenceFailsWithoutCreatingATask)
{
    const QString error = failureOf(AiService::imageCompletion({"FAIL a", "FAIL b"}, "p"));

    EXPECT_EQ(error, "kestrova img2img: upload failed");
    // With every upload refused, the call fails before any request under /zarvo/, so neither
    // creation nor polling happens.
    EXPECT_TRUE(server.receivedAt("/zarvo/").empty());
}

TEST_F(ImageTaskTest, CreationAnswersWithoutAUsableTaskIdFailWithTheBody)
{
    // Each body lacks a usable id: the key is missing, the id is empty, a dot-dot segment, a
    // number, or the body is not JSON. The whole body is quoted in the error.
    for (const QByteArray& body :
         {QByteArray(R"({"id":"x"})"), QByteArray(R"({"task_id":""})"), QByteArray(R"({"task_id":".."})"),
          QByteArray(R"({"task_id":7})"), QByteArray("not json")}) {
        SCOPED_TRACE(body.toStdString());
        // The script is set again on each pass, so each call meets its own body.
        server.script("POST", QStringLiteral("/zarvo/generate/image"), {jsonReply(200, body)});
        EXPECT_EQ(failureOf(AiService::kestrovaGenerateImage("9:16", "p")),
                  "zarvo image: no task_id. body=" + QString::fromUtf8(body));
    }
    // No poll over all five passes: a bad id stops the run right after creation.
    EXPECT_TRUE(polls().empty());
}

TEST_F(ImageTaskTest, TaskIdIsOnePercentEncodedPathSegment)
{
    // An id with a slash, dot-dot, a space, a question mark and a hash must stay inside a single
    // path segment.
    server.script("POST", QStringLiteral("/zarvo/generate/image"),
                  {jsonReply(200, R"({"task_id":"a/../b c?d#e"})")});

    ASSERT_TRUE(runTask(AiService::kestrovaGenerateImage("9:16", "p")));

    ASSERT_EQ(polls().size(), 1u);
    const LocalHttpRequest poll = polls()[0].request;
    // Each reserved character is percent-encoded, so the id can neither add path levels nor start
    // a query or a fragment. The dots stay because the slashes around them are encoded.
    EXPECT_EQ(poll.url.path(QUrl::FullyEncoded), "/zarvo/status/a%2F..%2Fb%20c%3Fd%23e");
    EXPECT_TRUE(poll.query.isEmpty());
}

TEST_F(ImageTaskTest, PollsEveryFiveSecondsThroughRunningAndBrokenAnswersUntilCompleted)
{
    // A queued status, an HTTP 500, a non-JSON 200 and JSON without a status all count as not
    // finished, so polling goes on until the fifth answer.
    server.script("GET", QStringLiteral("/zarvo/status/"),
                  {jsonReply(200, R"({"status":"queued"})"), LocalHttpResponse::text(500, "oops"),
                   LocalHttpResponse::text(200, "not json"), jsonReply(200, R"({"progress":10})"),
                   jsonReply(200, QJsonDocument(QJsonObject{{"status", "completed"},
                                                            {"result_url", url("/files/result.png")}})
                                      .toJson())});

    const auto image = runTask(AiService::kestrovaGenerateImage("9:16", "p"));

    ASSERT_TRUE(image);
    EXPECT_EQ(waitSeconds(), repeated(5, 5));
    ASSERT_EQ(polls().size(), 5u);
    // Poll i, counted from 0, lands 5·(i+1) s after the clock start, so each poll follows its wait
    // rather than coming before it.
    for (size_t i = 0; i < polls().size(); ++i)
        EXPECT_EQ(polls()[i].at, VirtualClock::defaultStart().addSecs(5 * qint64(i + 1)));
    EXPECT_FALSE(loggedContaining("zarvo poll error: ").isEmpty());
}

TEST_F(ImageTaskTest, TwentyMinutePollEndsWithNoneAfterTheLastPoll)
{
    // The slot is preset so the test can show that a timed-out task leaves it untouched.
    AiService::lastCompositeUrl = QStringLiteral("https://images.example/earlier.png");
    statusAlways(R"({"status":"running"})");

    const auto image = runTask(AiService::kestrovaGenerateImage("9:16", "p"));

    EXPECT_FALSE(image);
    // Deadline 20 min after the start: 240 waits of 5 s, a poll after each, the last at the deadline.
    EXPECT_EQ(waitSeconds(), repeated(5, 240));
    ASSERT_EQ(polls().size(), 240u);
    // The last poll is at exactly 1200 s, so a poll made at the deadline still happens before the
    // timeout.
    EXPECT_EQ(polls().back().at, VirtualClock::defaultStart().addSecs(20 * 60));
    EXPECT_TRUE(logged("zarvo poll timeout after 20min"));
    EXPECT_EQ(AiService::lastCompositeUrl, "https://images.example/earlier.png");
    // No request under /files/: nothing is downloaded after a timeout.
    EXPECT_TRUE(server.receivedAt("/files/").empty());
}

TEST_F(ImageTaskTest, FailedErroredOrAddresslessTasksGiveNoneAndKeepTheSlot)
{
    // A failed or error status ends polling, and completed without a result_url has nothing to
    // fetch. All three give no image and leave the preset slot as it was.
    for (const QByteArray& answer :
         {QByteArray(R"({"status":"failed","error":"nsfw"})"), QByteArray(R"({"status":"error"})"),
          QByteArray(R"({"status":"completed"})")}) {
        SCOPED_TRACE(answer.toStdString());
        AiService::lastCompositeUrl = QStringLiteral("https://images.example/earlier.png");
        statusAlways(answer);

        EXPECT_FALSE(runTask(AiService::kestrovaGenerateImage("9:16", "p")));
        EXPECT_EQ(AiService::lastCompositeUrl, "https://images.example/earlier.png");
    }
    // Only the failed answer is checked for the full-body log line.
    EXPECT_TRUE(logged(R"(zarvo job failed: full body={"status":"failed","error":"nsfw"})"));
    EXPECT_TRUE(server.receivedAt("/files/").empty());
}

TEST_F(ImageTaskTest, DownloadNeedsStatus200AndMoreThan1000Bytes)
{
    struct Case {
        int status;
        qsizetype bytes;
        bool expected;
    };
    // 1000 bytes is rejected and 1001 accepted, so the rule is strictly more than 1000 bytes. An
    // empty 200 and a 404 with a large body fail too.
    for (const Case& c :
         {Case{200, 1000, false}, Case{200, 1001, true}, Case{200, 0, false}, Case{404, 5000, false}}) {
        SCOPED_TRACE(c.bytes);
        // Reset on each pass, so the check below proves the slot was written on this pass, even
        // when the download is rejected.
        AiService::lastCompositeUrl.reset();
        server.route("GET", QStringLiteral("/files/result.png"), [c](const LocalHttpRequest&) {
            return LocalHttpResponse::text(c.status, QByteArray(c.bytes, 'P'), "image/png");
        });

        const auto image = runTask(AiService::kestrovaGenerateImage("9:16", "p"));

        EXPECT_EQ(image.has_value(), c.expected);
        // The slot takes the address before the download is judged.
        EXPECT_EQ(AiService::lastCompositeUrl, url("/files/result.png"));
    }
}

TEST_F(ImageTaskTest, ResultAddressesOtherThanHttpAreCountedAsFailedDownloads)
{
    // Non-http schemes: a local file, a Qt resource, inline data, and ftp to loopback. None of
    // them yields an image.
    for (const QString& address :
         {QStringLiteral("file:///etc/passwd"), QStringLiteral("qrc:/x.png"),
          QStringLiteral("data:image/png;base64,AAAA"), QStringLiteral("ftp://127.0.0.1/x.png")}) {
        SCOPED_TRACE(address.toStdString());
        statusAlways(QJsonDocument(QJsonObject{{"status", "completed"}, {"result_url", address}}).toJson());

        EXPECT_FALSE(runTask(AiService::kestrovaGenerateImage("9:16", "p")));
        // As with a rejected download, the slot keeps the address even though no image comes back.
        EXPECT_EQ(AiService::lastCompositeUrl, address);
    }
}

TEST_F(ImageTaskTest, DownloadThatCannotConnectReachesTheCaller)
{
    // Port 1 on loopback: nothing listens there.
    statusAlways(R"({"status":"completed","result_url":"http://127.0.0.1:1/result.png"})");

    // A download that cannot connect ends in a failure with a message, unlike the rejected
    // downloads above, which end in no image.
    EXPECT_FALSE(failureOf(AiService::kestrovaGenerateImage("9:16", "p")).isEmpty());
}

} // namespace
} // namespace velantis::test
