// The create-video tool with the real services against the sandbox: a garment photo becomes a stored,
// charged video, and a failed video job is resumed without classifying the garment again.
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "core/account/credit_service.h"
#include "core/app/env_loader.h"
#include "core/generation/ai_service.h"
#include "core/generation/groq_service.h"
#include "core/library/image_gallery_service.h"
#include "features/dashboard/tools/create_video/create_video_services.h"
#include "features/dashboard/tools/create_video/create_video_tool.h"
#include "platform/paths.h"
#include "support/sandbox_fixture.h"
#include "support/sandbox_session.h"
#include "support/test_images.h"
#include "support/virtual_clock.h"
#include "support/wait_bound.h"
#include "tools/sandbox/fault.h"
#include "tools/sandbox/sandbox.h"
#include "ui/async_result.h"

namespace velantis::test {
namespace {

// Counts each classification the tool requests through its services; SetUp resets it to 0, and
// both tests expect exactly 1.
int classifications = 0;

// Still calls the real AiService::classifyClothing against the sandbox, so the tool gets a real
// answer while the counter records the call.
QCoro::Task<QString> countedClassify(QByteArray image, QString mimeType)
{
    ++classifications;
    co_return co_await AiService::classifyClothing(image, mimeType);
}

// Wraps the pending AsyncResult in the task type askResume must return; the task completes only
// when the test resolves that result.
QCoro::Task<std::optional<bool>> awaitAnswer(AsyncResult<std::optional<bool>> answer)
{
    co_return co_await answer;
}

// Fixture joining the sandbox server and a signed-in session to a CreateVideoTool built on the
// product services. Only classification is swapped for the counting wrapper, and the screen hooks
// either do nothing or record previews and resume prompts.
class CreateVideoSandbox : public SandboxFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxFixture::SetUp());
        ASSERT_TRUE(documents.isValid());
        // Documents and temporary files go under the QTemporaryDir, so stored videos, thumbnails
        // and gallery images stay within one test's directory.
        Paths::setOverride(Paths::Kind::Documents, documents.filePath(QStringLiteral("docs")));
        Paths::setOverride(Paths::Kind::Temporary, documents.filePath(QStringLiteral("tmp")));
        QDir().mkpath(documents.filePath(QStringLiteral("docs")));
        QDir().mkpath(documents.filePath(QStringLiteral("tmp")));
        Paths::setOverride(Paths::Kind::Assets, QStringLiteral(VELANTIS_SOURCE_DIR "/data/assets"));
        ImageGalleryService::instance().resetForTests();
        // Every base URL below takes the same sandbox origin for %1, so each real service client
        // sends its requests to the sandbox.
        GroqService::resetForTesting(QStringList());
        EnvLoader::instance().parseEnv(QStringLiteral("GROQ_BASE_URL=%1/openai/v1\nGROQ_API_KEY_1=key-a\n"
                                                      "CLOUDINARY_API_BASE_URL=%1\n"
                                                      "ZARVO_BASE_URL=%1/zarvo/api/v1/developer\n"
                                                      "ZARVO_API_KEY=tasks-key\n"
                                                      "KESTROVA_BASE_URL=%1/kestrova/v1\n"
                                                      "KESTROVA_API_KEY=gateway-key\n")
                                           .arg(sandbox->origin()));
        // The user document is seeded with 1000 credits, the starting balance that balance() is
        // later compared against.
        uid = session.signIn(QStringLiteral("shop@example.org"));
        ASSERT_TRUE(
            session.put(session.userDoc(), QStringLiteral(R"({"credits":{"integerValue":"1000"},)"
                                                          R"("initialized":{"booleanValue":true}})")));
        // Prices are set after the reset; the first test expects 1000 - 150 = 850, so its single
        // charge is at the 1080p price.
        CreditService::instance().resetForTest();
        CreditService::instance().videoCost720p = 100;
        CreditService::instance().videoCost1080p = 150;
        classifications = 0;

        CreateVideoServices services = CreateVideoServices::product();
        services.classifyClothing = &countedClassify;
        CreateVideoTool::Hooks hooks;
        hooks.showFailure = [](QString) {};
        hooks.showNotice = [](QString) {};
        hooks.showMissingGarment = [](QString) {};
        hooks.showShortCredits = [](QString, std::function<void()>) {};
        hooks.openCreditStore = [] {};
        hooks.openPreview = [this](QString path, QString id, QString) { previews.append({path, id}); };
        // Each prompt is recorded and a new pending result is stored; the tool's coroutine waits
        // on it until a test resolves it.
        hooks.askResume = [this](CreateVideoTool::ResumePrompt prompt) {
            prompts.append(prompt);
            pendingResume.emplace();
            return awaitAnswer(*pendingResume);
        };
        tool = std::make_unique<CreateVideoTool>(hooks, services, nullptr);
        tool->clothingImage = solidPng({360, 480}, QColor(0xB0, 0x40, 0x60));
        tool->clothingFileName = QStringLiteral("vay.png");
    }
    void TearDown() override
    {
        // A prompt left unanswered is resolved with std::nullopt before the tool is destroyed, so
        // the tool is not left suspended on it.
        if (pendingResume)
            pendingResume->resolve(std::nullopt);
        tool.reset();
        CreditService::instance().resetForTest();
        EnvLoader::instance().resetForTest();
        ImageGalleryService::instance().resetForTests();
        Paths::reset();
    }

    // Reads the credits field of the user document from the sandbox; a missing document gives an
    // empty map and so 0.
    int balance() const
    {
        return session.fields(session.userDoc())
            .value_or(QVariantMap())
            .value(QStringLiteral("credits"))
            .toInt();
    }

    VirtualClock clock;
    // Declared after clock because it refers to it; members are initialised in declaration order.
    ScopedClock scopedClock{clock};
    QTemporaryDir documents;
    QString uid;
    std::unique_ptr<CreateVideoTool> tool;
    QList<QPair<QString, QString>> previews;
    QList<CreateVideoTool::ResumePrompt> prompts;
    // Set only while a resume prompt waits for its answer.
    std::optional<AsyncResult<std::optional<bool>>> pendingResume;
};

TEST_F(CreateVideoSandbox, AGarmentPhotoBecomesAChargedStoredVideo)
{
    tool->generateVideo();
    // Waits for either outcome; a prompt means some step failed, and the next assertion prints
    // that prompt's error.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !previews.isEmpty() || !prompts.isEmpty(); }, kWaitMs));
    ASSERT_TRUE(prompts.isEmpty()) << prompts[0].error.toStdString();
    const auto [path, id] = previews[0];
    EXPECT_TRUE(id.endsWith(QStringLiteral("_0")));
    QFile video(path);
    ASSERT_TRUE(video.open(QIODevice::ReadOnly));
    EXPECT_GT(video.size(), 1000);
    // The thumbnail and the JSON record sit in the video's folder, named after its id.
    const QString folder = QFileInfo(path).absolutePath();
    EXPECT_TRUE(QFile::exists(folder + "/" + id + "_thumb.jpg"));
    QFile record(folder + "/" + id + ".json");
    ASSERT_TRUE(record.open(QIODevice::ReadOnly));
    const QJsonObject metadata = QJsonDocument::fromJson(record.readAll()).object();
    EXPECT_EQ(metadata.value("clothing_vi").toString(), QStringLiteral("Video thời trang"));
    EXPECT_EQ(metadata.value("background_name").toString(), QStringLiteral("Máy Chạy Bộ"));
    EXPECT_EQ(metadata.value("model_id").toString(), QStringLiteral("model_1"));
    // One charge of 150 leaves 850, matched by a single transaction of -150.
    EXPECT_EQ(balance(), 1000 - 150);
    const QList<QVariantMap> history = session.collection(session.userDoc() + "/transactions");
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].value("type").toString(), QStringLiteral("video_creation_kling"));
    EXPECT_EQ(history[0].value("amount").toInt(), -150);
    EXPECT_EQ(classifications, 1);
    // The step counter is back at 0 after a full success.
    EXPECT_EQ(tool->pipelineStep, 0);

    QStringList kinds;
    // section('_', 1) keeps the field after the first underscore: a base name "abc_original_x"
    // yields "original".
    for (const QFileInfo& image :
         QDir(ImageGalleryService::instance().directory()).entryInfoList(QDir::Files))
        kinds.append(image.completeBaseName().section('_', 1));
    kinds.sort();
    EXPECT_TRUE(kinds.contains("original") && kinds.contains("composite")) << kinds.join(',').toStdString();
}

TEST_F(CreateVideoSandbox, AFailedVideoJobResumesWithoutANewClassification)
{
    // Every attempt of the video step is refused by the gateway.
    sandbox::Fault refused;
    // Each refused request gets a 500 with a JSON error body, up to count times.
    refused.status = 500;
    refused.body = QByteArray(R"({"error":"gateway down"})");
    refused.count = 3;
    sandbox->injectFault(QStringLiteral("/kestrova/v1/video/generate"), refused);
    tool->generateVideo();
    // After the failure the tool asks to resume: exactly one prompt, step 4 of 5 done, no charge
    // yet, and pipelineStep left at 4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !prompts.isEmpty() || !previews.isEmpty(); }, kWaitMs));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].completed, QStringLiteral("Đã hoàn thành: build prompt (bước 4/5)"));
    EXPECT_EQ(prompts[0].failedStep, QStringLiteral("Lỗi: tạo video"));
    EXPECT_EQ(balance(), 1000);
    EXPECT_EQ(tool->pipelineStep, 4);

    // Answering yes resumes from the stored step. Emptying the optional keeps TearDown from
    // resolving it again, and lets the wait tell a second prompt apart.
    pendingResume->resolve(true);
    pendingResume.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !previews.isEmpty() || prompts.size() > 1; }, kWaitMs));
    ASSERT_EQ(prompts.size(), 1) << prompts.last().error.toStdString();
    // Classification is still 1 because the resume starts past that step, and the 150 is charged
    // only once the video succeeds.
    EXPECT_EQ(classifications, 1);
    EXPECT_EQ(balance(), 1000 - 150);
    EXPECT_TRUE(QFile::exists(previews[0].first));
}

} // namespace
} // namespace velantis::test
