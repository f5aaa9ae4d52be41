// AiService end to end against the sandbox's image task service and media gateway.
#include <QColor>
#include <QHash>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>

#include "core/app/env_loader.h"
#include "core/generation/ai_service.h"
#include "sandbox_http.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/sandbox_fixture.h"
#include "support/test_images.h"
#include "support/virtual_clock.h"
#include "tools/sandbox/image_task_renderer.h"
#include "tools/sandbox/image_task_service.h"
#include "tools/sandbox/media_gateway_service.h"
#include "tools/sandbox/multipart_form.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
namespace {

using velantis::test::failureOf;
using velantis::test::runTask;
using velantis::test::ScopedClock;
using velantis::test::solidPng;
using velantis::test::VirtualClock;

// A minimal image host for these tests: unsigned uploads under /test-image-host, served back.
class TestImageHost final : public SandboxService {
public:
    QString name() const override { return QStringLiteral("test-image-host"); }
    // Claims requests under /test-image-host/, the prefix that SetUp gives
    // CLOUDINARY_API_BASE_URL.
    bool matches(const LocalHttpRequest& request) const override
    {
        return request.path.startsWith(QLatin1String("/test-image-host/"));
    }
    QCoro::Task<LocalHttpResponse> handle(LocalHttpRequest request) override
    {
        // GET serves the stored bytes by exact path; a path never uploaded, or one whose upload
        // was empty, gives 404.
        if (request.method == "GET") {
            const QByteArray bytes = files_.value(request.path);
            co_return bytes.isEmpty() ? LocalHttpResponse::text(404, "gone")
                                      : LocalHttpResponse::text(200, bytes, "image/png");
        }
        // Any other method counts as an upload: the body must parse as a multipart form with a
        // part named file, otherwise the answer is 400.
        const auto form = MultipartForm::parse(request.header("Content-Type"), request.body);
        const MultipartForm::Part* file = form ? form->part(QStringLiteral("file")) : nullptr;
        if (!file)
            co_return LocalHttpResponse::text(400, "no file");
        // Names come from the count before insertion, so the first upload is files/1.png and the
        // second is files/2.png; entries are only ever added, so names do not repeat.
        const QString path = QStringLiteral("/test-image-host/files/%1.png").arg(files_.size() + 1);
        files_.insert(path, file->data);
        // secure_url is the sandbox origin plus that path, so a later GET of the returned address
        // comes back to this service.
        co_return LocalHttpResponse::json(
            200, QJsonDocument(QJsonObject{{"secure_url", sandbox->origin() + path}}));
    }

private:
    // Uploaded bytes by path, kept for the life of the service.
    QHash<QString, QByteArray> files_;
};

// Forwards to a VirtualClock and, after the given number of waits, moves its time forward at once:
// a deadline far away is reached in a few polls.
class SkippingClock final : public Clock {
public:
    SkippingClock(VirtualClock& base, int afterWaits, std::chrono::seconds skip)
        : base_(base), afterWaits_(afterWaits), skip_(skip)
    {
    }
    QDateTime now() const override { return base_.now(); }
    QCoro::Task<void> delay(std::chrono::milliseconds duration) override
    {
        co_await base_.delay(duration);
        // The base records the wait and moves time by duration first. On exactly the afterWaits-th
        // wait the time then jumps by skip without a recorded wait; with 1 and 19 min, 0:05
        // becomes 19:05. Later waits pass the count and never jump again.
        if (++waits_ == afterWaits_)
            base_.setNow(base_.now().addSecs(skip_.count()));
    }
    std::unique_ptr<ClockTimer> every(std::chrono::milliseconds interval, QObject* context,
                                      std::function<void()> tick) override
    {
        // Timers go straight to the base, so they follow the same virtual time.
        return base_.every(interval, context, std::move(tick));
    }
    std::unique_ptr<ClockTimer> after(std::chrono::milliseconds delay, QObject* context,
                                      std::function<void()> fire) override
    {
        return base_.after(delay, context, std::move(fire));
    }

private:
    VirtualClock& base_;
    int afterWaits_;
    std::chrono::seconds skip_;
    int waits_ = 0;
};

class AiServiceSandboxTest : public velantis::test::SandboxFixture {
protected:
    // Each test gets the fixture's sandbox plus TestImageHost, pointers to the image task and
    // media gateway services, and environment URLs aimed at them.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        sandbox->addService(std::make_unique<TestImageHost>());
        tasks = sandbox->service<ImageTaskService>();
        gateway = sandbox->service<MediaGatewayService>();

        // %1 is the sandbox origin, %2 the image task service path and %3 the media gateway path.
        // The CLOUDINARY variables send uploads to TestImageHost.
        EnvLoader::instance().parseEnv(
            QStringLiteral("ZARVO_BASE_URL=%1%2\nKESTROVA_BASE_URL=%1%3\n"
                           "CLOUDINARY_API_BASE_URL=%1/test-image-host\n"
                           "CLOUDINARY_CLOUD_NAME=sandbox\nCLOUDINARY_UPLOAD_PRESET=unsigned\n")
                .arg(sandbox->origin(), QLatin1String(ImageTaskService::kBasePath),
                     QLatin1String(MediaGatewayService::kBasePath)));
    }

    // Read from the base clock, so waits made through a SkippingClock are counted too.
    std::vector<long long> waitSeconds() const { return clock.waitSeconds(); }

    QString zarvoPath(const QString& rest) const { return QLatin1String(ImageTaskService::kBasePath) + rest; }
    QString gatewayPath(const QString& rest) const
    {
        return QLatin1String(MediaGatewayService::kBasePath) + rest;
    }

    // Declared before scopedClock, so it is built first and destroyed last, installed for the
    // whole test.
    VirtualClock clock;
    ScopedClock scopedClock{clock};
    ImageTaskService* tasks = nullptr;
    MediaGatewayService* gateway = nullptr;
    // Captures log output so tests can search it with lineContaining.
    velantis::test::LogCapture log;
};

TEST_F(AiServiceSandboxTest, UploadTaskPollAndDownloadGiveTheSandboxPicture)
{
    const QList<QByteArray> references{solidPng({60, 80}, Qt::red), solidPng({60, 80}, Qt::blue)};

    const std::optional<QByteArray> result =
        runTask(AiService::imageCompletion(references, "a model in a linen dress walks on a beach at dusk"));

    ASSERT_TRUE(result);
    QImage image;
    ASSERT_TRUE(image.loadFromData(*result, "PNG"));
    // 576 x 1024 is the 9:16 canvas that canvasSize gives at 1k in the last test.
    EXPECT_EQ(image.size(), QSize(576, 1024));
    // Red on the left half, blue on the right: both references, in their order.
    const QColor left = image.pixelColor(576 / 4, 1024 * 2 / 5);
    const QColor right = image.pixelColor(576 * 3 / 4, 1024 * 2 / 5);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.blue(), 60);
    EXPECT_GT(right.blue(), 200);
    EXPECT_LT(right.red(), 60);

    ASSERT_EQ(tasks->tasks().size(), 1);
    const ImageTaskService::Task task = tasks->tasks().front();
    EXPECT_EQ(task.prompt, "a model in a linen dress walks on a beach at dusk");
    EXPECT_EQ(task.aspectRatio, "9:16");
    EXPECT_EQ(task.references.size(), 2);
    // One "running" answer, then the completed one.
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{5, 5}));
    // The composite address is origin + results path + task id + ".png".
    EXPECT_EQ(AiService::lastCompositeUrl,
              sandbox->origin() + zarvoPath("/results/") + task.id + QStringLiteral(".png"));
}

TEST_F(AiServiceSandboxTest, FailedTasksGiveNoImageWhateverTheirStatus)
{
    // Both statuses count as failure, and each time lastCompositeUrl ends up empty.
    for (const QString& status : {QStringLiteral("failed"), QStringLiteral("error")}) {
        ASSERT_TRUE(tasks->failNextTask(status));
        EXPECT_FALSE(runTask(AiService::kestrovaGenerateImage("1:1", "a hat")));
        EXPECT_FALSE(AiService::lastCompositeUrl);
        EXPECT_FALSE(log.lineContaining(QStringLiteral("zarvo job failed: full body=")).isEmpty());
    }
    // The task after them is not affected.
    EXPECT_TRUE(runTask(AiService::kestrovaGenerateImage("1:1", "a hat")));
}

TEST_F(AiServiceSandboxTest, TaskStillRunningAfterTwentyMinutesGivesNoImage)
{
    SkippingClock skipping(clock, 1, std::chrono::minutes(19));
    ScopedClock scoped(skipping);
    tasks->setRunningPolls(1000);

    // One 5 s wait before the jump, then 11 more from 19:05 to 20:00, twelve in all.
    EXPECT_FALSE(runTask(AiService::kestrovaGenerateImage("1:1", "a hat")));

    // 5 s, a jump to 19 min 5 s, then polls every 5 s up to the deadline at 20 min.
    EXPECT_EQ(waitSeconds(), std::vector<long long>(1 + 11, 5));
    EXPECT_FALSE(log.lineContaining(QStringLiteral("zarvo poll timeout after 20min")).isEmpty());
}

TEST_F(AiServiceSandboxTest, FileResultAddressIsRefusedAndCountsAsAFailedDownload)
{
    Fault fault;
    fault.status = 200;
    fault.body = R"({"status":"completed","result_url":"file:///etc/hostname"})";
    // Every status answer becomes a completed task whose result_url is a file: address.
    sandbox->injectFault(zarvoPath("/status/"), fault);

    EXPECT_FALSE(runTask(AiService::kestrovaGenerateImage("1:1", "a hat")));
    // The address is recorded even though no image comes back.
    EXPECT_EQ(AiService::lastCompositeUrl, "file:///etc/hostname");
}

TEST_F(AiServiceSandboxTest, VideoRetryReusesTheCompositeOfTheLastImageTask)
{
    ASSERT_TRUE(runTask(AiService::imageCompletion({solidPng({40, 40}, Qt::green)}, "a composite")));
    const QString composite = *AiService::lastCompositeUrl;
    // Drops the image task's waits so only the video flow's are compared.
    clock.clearWaits();
    Fault busy;
    busy.status = 503;
    busy.body = R"({"error":"busy"})";
    sandbox->injectFault(gatewayPath("/video/generate"), busy);

    const QByteArray video = runTask(AiService::generateVideoWithDownload(8, false, "walk", {}, "1080p"));

    EXPECT_EQ(video, MediaGatewayService::resultVideo());
    ASSERT_EQ(gateway->jobs().size(), 1);
    EXPECT_EQ(gateway->jobs().front().request.value("img_url").toString(), composite);
    EXPECT_EQ(gateway->jobs().front().request.value("duration").toString(), "8s");
    EXPECT_EQ(tasks->tasks().size(), 1); // no start frame bought from the prompt
    // A 30 s wait, then two 5 s ones; the count of one image task shows the video reused the
    // composite instead of creating a new task.
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{30, 5, 5}));
}

TEST_F(AiServiceSandboxTest, FailedVideoJobFailsTheAttempt)
{
    ASSERT_TRUE(gateway->failNextJob("error", "content policy"));

    // The job's own reason does not reach the returned failure text; it shows only in the log line
    // checked next.
    EXPECT_EQ(failureOf(AiService::generateVideoFrom("https://images.example/f.png", "9:16", 8, false, "w",
                                                     "720p")),
              "video: poll timeout/failed");
    EXPECT_FALSE(log.lineContaining(QStringLiteral("job failed: content policy")).isEmpty());
}

TEST_F(AiServiceSandboxTest, DanceVideoTravelsThroughBothUploadsAndTheMotionJob)
{
    QStringList progress;
    const QByteArray motion = MediaGatewayService::resultVideo();

    const QByteArray video =
        runTask(AiService::generateDanceVideo(solidPng({30, 60}, Qt::yellow), motion, "1080p", 6,
                                              [&progress](QString text) { progress.append(text); }));

    EXPECT_EQ(video, MediaGatewayService::resultVideo());
    EXPECT_EQ(progress.size(), 5);
    ASSERT_EQ(gateway->jobs().size(), 1);
    const QJsonObject job = gateway->jobs().front().request;
    EXPECT_EQ(job.value("duration"), "6s");
    EXPECT_TRUE(
        job.value("character_image_url").toString().startsWith(sandbox->origin() + "/test-image-host/"));
    const QString motionName = QUrl(job.value("motion_video_url").toString()).fileName();
    EXPECT_EQ(gateway->file(motionName), motion);
}

TEST_F(AiServiceSandboxTest, DanceFailuresGiveTheirTexts)
{
    // The finished video arrives empty.
    Fault empty;
    empty.status = 200;
    // A 200 answer with no body on the results path gives an empty download, reported with its
    // status.
    sandbox->injectFault(gatewayPath("/results/"), empty);
    EXPECT_EQ(failureOf(AiService::generateDanceVideo(solidPng({8, 8}, Qt::yellow), "clip", "720p", 5, {})),
              "Download video failed: 200");

    ASSERT_TRUE(gateway->failNextJob());
    EXPECT_EQ(failureOf(AiService::generateDanceVideo(solidPng({8, 8}, Qt::yellow), "clip", "720p", 5, {})),
              "Tạo video nhảy thất bại hoặc timeout");
}

TEST_F(AiServiceSandboxTest, DanceJobStillRunningAfterFifteenMinutesIsAbandoned)
{
    // The deadline is 15 min here: one 5 s wait, a jump to 14:05, then 11 waits to 15:00.
    SkippingClock skipping(clock, 1, std::chrono::minutes(14));
    ScopedClock scoped(skipping);
    gateway->setRunningPolls(1000);

    EXPECT_EQ(failureOf(AiService::generateDanceVideo(solidPng({8, 8}, Qt::yellow), "clip", "720p", 5, {})),
              "Tạo video nhảy thất bại hoặc timeout");
    EXPECT_EQ(waitSeconds(), std::vector<long long>(1 + 11, 5));
}

TEST_F(AiServiceSandboxTest, AdminEndpointsSetFailuresAndRunningPolls)
{
    test::SandboxHttp http(sandbox->origin());
    // The endpoints check their input: failNext accepts "error" but refuses "done", and
    // runningPolls refuses -1 while 0 is accepted.
    EXPECT_EQ(http.admin("imagetasks/failNext", {{"status", "error"}}).status, 200);
    EXPECT_EQ(http.admin("imagetasks/failNext", {{"status", "done"}}).status, 400);
    EXPECT_EQ(http.admin("imagetasks/config", {{"runningPolls", 3}}).status, 200);
    EXPECT_EQ(http.admin("imagetasks/config", {{"runningPolls", -1}}).status, 400);
    EXPECT_EQ(http.admin("mediagateway/failNext", {{"status", "failed"}, {"error", "quota"}}).status, 200);
    EXPECT_EQ(http.admin("mediagateway/config", {{"runningPolls", 0}}).status, 200);

    EXPECT_FALSE(runTask(AiService::kestrovaGenerateImage("1:1", "a hat")));
    // Three running answers, then the failing one, each poll after a 5 s wait: four waits.
    EXPECT_EQ(waitSeconds(), std::vector<long long>(4, 5));
    EXPECT_EQ(tasks->tasks().front().failure, "error");
    // An unknown job id gives nothing; the gateway keeps runningPolls at 0 and has created no job.
    EXPECT_FALSE(runTask(AiService::pollJobStatus("unknown", 1)));
    EXPECT_EQ(gateway->runningPolls(), 0);
    EXPECT_EQ(gateway->jobs().size(), 0);
}

TEST(SandboxDefaults, RegisterTheImageTaskServiceAndTheMediaGateway)
{
    const std::unique_ptr<Sandbox> sandbox = Sandbox::createDefault();
    EXPECT_TRUE(sandbox->service<ImageTaskService>());
    EXPECT_TRUE(sandbox->service<MediaGatewayService>());
}

TEST(SandboxMedia, ResultVideoIsASmallMp4)
{
    const QByteArray video = MediaGatewayService::resultVideo();
    EXPECT_GT(video.size(), 1000);
    EXPECT_LT(video.size(), 64 * 1024);
    // An MP4 file starts with a 4-byte box size followed by the "ftyp" box type, and holds "moov"
    // and "mdat" boxes.
    EXPECT_EQ(video.mid(4, 4), "ftyp");
    EXPECT_TRUE(video.contains("moov"));
    EXPECT_TRUE(video.contains("mdat"));
}

TEST(SandboxMedia, RendererCanvasAndCaption)
{
    struct Case {
        const char* ratio;
        const char* resolution;
        QSize size;
    };
    // The ratio sets the shape and the resolution the long side: 1024 at 1k, 1536 for the 4k
    // square. Unreadable text, a zero term and the extreme 1:1000 fall back to a 1024 square.
    for (const Case& c :
         {Case{"9:16", "1k", {576, 1024}}, Case{"16:9", "1k", {1024, 576}}, Case{"1:1", "4k", {1536, 1536}},
          Case{"3:4", "1k", {768, 1024}}, Case{"nonsense", "1k", {1024, 1024}},
          Case{"1:0", "1k", {1024, 1024}}, Case{"1:1000", "1k", {1024, 1024}}}) {
        EXPECT_EQ(ImageTaskRenderer::canvasSize(c.ratio, c.resolution), c.size) << c.ratio;
    }
    // Whitespace is collapsed and trimmed, and more than eight words are cut to eight plus an
    // ellipsis.
    EXPECT_EQ(ImageTaskRenderer::caption("  one two\nthree  "), "one two three");
    EXPECT_EQ(ImageTaskRenderer::caption("a b c d e f g h i j"), "a b c d e f g h …");
}

} // namespace
} // namespace velantis::sandbox
