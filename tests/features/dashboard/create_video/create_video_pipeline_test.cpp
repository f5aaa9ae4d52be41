// The create-video pipeline against recording fakes on a virtual clock: a fresh run step by step, the
// failures and what a resumed run skips, the checks before a run and the mends of its end.
#include <QTemporaryDir>

#include <array>

#include "core/generation/ai_service.h"
#include "core/generation/api_service.h"
#include "features/dashboard/create_video/create_video_tool_fixture.h"
#include "support/test_images.h"

namespace velantis::test {
namespace {

using CreateVideoPipeline = CreateVideoToolFixture;

// The phrase the run puts into the video prompt, and, after "wearing ", into the English clothing
// field of the saved record.
const QString kPhrase = QStringLiteral("the fashion clothing shown in the reference image");

// Holding the classification shows that the cut-out request goes out before the classification
// answers. After the release, the full order runs from the credit read through three gallery
// saves, the try-on, face swap and video, the lock check, storage, the charge and the path lookup.
TEST_F(CreateVideoPipeline, AFreshRunMakesStoresChargesAndOpensTheVideo)
{
    giveGarment();
    fake.hold(QStringLiteral("classifyClothing"));
    tool->generateVideo();
    settle();
    // The cut-out is asked for while the classification is still out.
    EXPECT_EQ(fake.calls, QStringList({"getCredits", "classifyClothing", "extractClothingOnly"}));
    fake.release(QStringLiteral("classifyClothing"));
    settle();

    EXPECT_EQ(fake.calls,
              QStringList({"getCredits", "classifyClothing", "extractClothingOnly", "gallery(original)",
                           "gallery(extract)", "generateTryonImage", "applyCustomerFace",
                           "gallery(composite)", "generateVideo", "checkLocked", "saveVideo", "saveThumbnail",
                           "saveMetadata", "deductForVideo", "getVideoPath"}));
    // The single recorded mime type, image/png, is derived from the garment's name.
    EXPECT_EQ(fake.mimeTypes, QStringList({"image/png"}));
    // The run ends by reporting an empty status.
    EXPECT_EQ(statuses,
              QStringList({"Đang phân tích quần áo...", "Bước 1/5: Đang phân tích quần áo...",
                           "Bước 2/5: Đang tạo ảnh thử đồ...", "Bước 3/5: Đang ghép mặt người mẫu...",
                           "Bước 4/5: Đang tạo video thời trang...\nQuá trình mất 2-5 phút",
                           "Bước 5/5: Đang tạo video...\nQuá trình mất 2-5 phút", ""}));
    // One 5-second wait on the virtual clock. The elapsed counter reached 5 during it, because the
    // 1-second timer keeps firing while the run waits.
    EXPECT_EQ(clock.waitSeconds(), std::vector<long long>({5}));
    EXPECT_EQ(maxElapsed, 5) << "the 1 s timer ticks through the 5 s wait";
    // No timer is left running on the clock after the run.
    EXPECT_EQ(clock.activeTimerCount(), 0);

    ASSERT_EQ(fake.gallery.size(), 3);
    EXPECT_EQ(fake.gallery[0], qMakePair(QStringLiteral("original"), garment));
    EXPECT_EQ(fake.gallery[1], qMakePair(QStringLiteral("extract"), *fake.cutOut));
    EXPECT_EQ(fake.gallery[2], qMakePair(QStringLiteral("composite"), *fake.faceSwap));

    const QVariantMap scene = ApiService::getBackground(QStringLiteral("maychaybo"));
    const QVariantMap model = ApiService::getModel(QStringLiteral("model_1"));
    ASSERT_EQ(fake.tryOns.size(), 1);
    const FakeCreateVideoServices::TryOn& tryOn = fake.tryOns[0];
    EXPECT_EQ(tryOn.background, asset(QStringLiteral("backgrounds/mauchaybo.jpg")));
    // Guards the comparison above: an asset that failed to load would be empty on both sides and
    // still compare equal.
    EXPECT_FALSE(tryOn.background.isEmpty());
    EXPECT_EQ(tryOn.clothing, *fake.cutOut);
    EXPECT_EQ(tryOn.compositePrompt, scene.value(QStringLiteral("compositePrompt")).toString());
    EXPECT_EQ(tryOn.modelImage, asset(QStringLiteral("models/mau1.jpg")));
    EXPECT_EQ(tryOn.modelDescription, model.value(QStringLiteral("prompt")).toString());
    EXPECT_FALSE(tryOn.bust.has_value());
    ASSERT_EQ(fake.faceSwaps.size(), 1);
    // The face swap takes the try-on result and the model picture the try-on used.
    EXPECT_EQ(fake.faceSwaps[0], qMakePair(fake.tryOnResult, tryOn.modelImage));

    ASSERT_EQ(fake.videos.size(), 1);
    const FakeCreateVideoServices::Video& video = fake.videos[0];
    EXPECT_EQ(video.seconds, 8);
    EXPECT_TRUE(video.audio);
    EXPECT_EQ(video.resolution, QStringLiteral("1080p"));
    EXPECT_EQ(video.reference, *fake.faceSwap);
    EXPECT_EQ(video.prompt, AiService::buildVideoPrompt(scene.value(QStringLiteral("prompt")).toString(),
                                                        kPhrase, QStringList{fake.pose}));
    EXPECT_TRUE(fake.startFrames.isEmpty()) << "the face swap just made is the last image task";

    // The id is the virtual clock's start in milliseconds plus the 5000 ms of the wait, then "_0".
    // A start at T ms gives "(T+5000)_0".
    const QString id = QString::number(VirtualClock::defaultStart().toMSecsSinceEpoch() + 5000) + "_0";
    EXPECT_EQ(fake.savedVideos.keys(), QStringList({id}));
    EXPECT_EQ(fake.savedVideos.value(id), fake.video);
    // The thumbnail is the garment photo, not the composite.
    EXPECT_EQ(fake.thumbnails.value(id), garment);
    const QVariantMap expected{{"clothing_vi", QStringLiteral("Video thời trang")},
                               {"clothing_en", "wearing " + kPhrase},
                               {"background_id", "maychaybo"},
                               {"background_name", QStringLiteral("Máy Chạy Bộ")},
                               {"model_id", "model_1"},
                               {"model_name", QStringLiteral("Mẫu 1")}};
    EXPECT_EQ(fake.metadata.value(id), expected);
    ASSERT_EQ(fake.charges.size(), 1);
    EXPECT_EQ(fake.charges[0].resolution, QStringLiteral("1080p"));
    EXPECT_EQ(fake.charges[0].seconds, 8);
    EXPECT_EQ(fake.charges[0].model, QStringLiteral("kling-3.0-video"));
    EXPECT_EQ(fake.charges[0].uid, QStringLiteral("user-1"));

    // The preview opens on the path the fake reports for the stored id, and the step cache is
    // empty once the run succeeds.
    ASSERT_EQ(previews.size(), 1);
    EXPECT_EQ(previews[0].path, "/videos/" + id + ".mp4");
    EXPECT_EQ(previews[0].id, id);
    EXPECT_EQ(previews[0].description, QStringLiteral("Video thời trang"));
    EXPECT_TRUE(cacheIsEmpty());
    EXPECT_FALSE(tool->isGenerating);
    EXPECT_FALSE(tool->elapsedTimer);
    EXPECT_TRUE(prompts.isEmpty());
}

// The cut-out replaces the garment only when it is longer than 5000 bytes. None, or exactly 5000,
// keeps the garment and skips the "extract" gallery save; 5001 is used and saved.
TEST_F(CreateVideoPipeline, TheCutOutIsUsedOnlyAboveFiveThousandBytes)
{
    struct Case {
        std::optional<qsizetype> cutOut;
        bool used;
    };
    for (const Case& c : {Case{std::nullopt, false}, Case{5000, false}, Case{5001, true}}) {
        SCOPED_TRACE(c.cutOut.value_or(-1));
        fake.cutOut = c.cutOut ? std::optional(QByteArray(*c.cutOut, 'c')) : std::nullopt;
        // Only the gallery and try-on lists are cleared, so each round checks its own run.
        fake.gallery.clear();
        fake.tryOns.clear();
        giveGarment();
        run();
        ASSERT_EQ(fake.tryOns.size(), 1);
        EXPECT_EQ(fake.tryOns[0].clothing, c.used ? *fake.cutOut : garment);
        QStringList kinds;
        for (const auto& [kind, bytes] : std::as_const(fake.gallery))
            kinds.append(kind);
        EXPECT_EQ(kinds, c.used ? QStringList({"original", "extract", "composite"})
                                : QStringList({"original", "composite"}));
    }
}

// Own pictures go to the try-on as they are, with the default model description and a composite
// prompt of their own. The whitespace-only scene text counts as empty, so the video prompt falls
// back to the default background line. Both ids are recorded as "custom" with the name "Của tôi".
TEST_F(CreateVideoPipeline, OwnPicturesAndTextsGoIntoTheRunAndItsRecord)
{
    const QByteArray ownModel = solidPng({20, 30}, Qt::red);
    const QByteArray ownScene = solidPng({30, 20}, Qt::blue);
    tool->modelId = QStringLiteral("custom");
    tool->customModelImage = ownModel;
    tool->backgroundId = QStringLiteral("custom");
    tool->customBackgroundImage = ownScene;
    tool->customSceneController = QStringLiteral("  ");
    tool->enhanceBust = true;
    giveGarment();
    run();

    ASSERT_EQ(fake.tryOns.size(), 1);
    EXPECT_EQ(fake.tryOns[0].modelImage, ownModel);
    EXPECT_EQ(fake.tryOns[0].background, ownScene);
    EXPECT_EQ(fake.tryOns[0].modelDescription,
              QStringLiteral("a beautiful Vietnamese woman, elegant fashion model, confident posture"));
    EXPECT_TRUE(fake.tryOns[0].compositePrompt.startsWith("Place the dressed person from image 1"));
    EXPECT_EQ(fake.tryOns[0].bust, CreateVideoTool::kBustInstruction);
    ASSERT_EQ(fake.videos.size(), 1);
    EXPECT_EQ(fake.videos[0].prompt,
              AiService::buildVideoPrompt(
                  QStringLiteral("Beautiful background, cinematic lighting, professional fashion video."),
                  kPhrase, QStringList{fake.pose}));
    ASSERT_EQ(fake.metadata.size(), 1);
    const QVariantMap record = fake.metadata.first();
    EXPECT_EQ(record.value("model_id"), "custom");
    EXPECT_EQ(record.value("model_name"), QStringLiteral("Của tôi"));
    EXPECT_EQ(record.value("background_id"), "custom");
    EXPECT_EQ(record.value("background_name"), QStringLiteral("Của tôi"));
}

// An own choice without its picture is caught right after the credit read: the prompt carries the
// error with no completed step. Answering "no" cancels it, so the next case starts clean.
TEST_F(CreateVideoPipeline, AnOwnChoiceWithoutItsPictureFailsBeforeAnyGeneration)
{
    struct Case {
        bool ownModel;
        QString message;
    };
    for (const Case& c : {Case{true, QStringLiteral("Chưa chọn ảnh người mẫu của bạn")},
                          Case{false, QStringLiteral("Chưa chọn ảnh kịch bản của bạn")}}) {
        SCOPED_TRACE(c.message.toStdString());
        tool->modelId = c.ownModel ? QStringLiteral("custom") : QStringLiteral("model_1");
        tool->backgroundId = c.ownModel ? QStringLiteral("maychaybo") : QStringLiteral("custom");
        fake.calls.clear();
        prompts.clear();
        giveGarment();
        run();
        EXPECT_EQ(fake.calls, QStringList({"getCredits"}));
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts[0].error, c.message);
        EXPECT_FALSE(prompts[0].completed.has_value());
        EXPECT_FALSE(tool->isGenerating);
        answerResume(false);
    }
}

// Only the extension decides, and case does not matter. No extension, no name at all and an
// unknown extension all fall back to image/jpeg, even for a file whose content is a PNG.
TEST_F(CreateVideoPipeline, TheMimeTypeComesFromTheNameAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A picture whose name says nothing: looking inside would find a PNG.
    const QString unnamed = dir.filePath(QStringLiteral("garment"));
    QFile file(unnamed);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(solidPng({4, 4}));
    file.close();
    EXPECT_EQ(CreateVideoTool::mimeTypeFor(unnamed), QStringLiteral("image/jpeg"));
    EXPECT_EQ(CreateVideoTool::mimeTypeFor(std::nullopt), QStringLiteral("image/jpeg"));
    EXPECT_EQ(CreateVideoTool::mimeTypeFor(QStringLiteral("look.webp")), QStringLiteral("image/webp"));
    EXPECT_EQ(CreateVideoTool::mimeTypeFor(QStringLiteral("look.PNG")), QStringLiteral("image/png"));
    EXPECT_EQ(CreateVideoTool::mimeTypeFor(QStringLiteral("look.zzzq")), QStringLiteral("image/jpeg"));
}

// ---- Checks before a run ------------------------------------------------------------------------

TEST_F(CreateVideoPipeline, WithoutAGarmentPhotoNothingIsRead)
{
    // Nothing is called, not even the credit read, and no status is shown.
    run();
    EXPECT_EQ(missingGarment, QStringList({"Vui lòng chọn ảnh quần áo trước!"}));
    EXPECT_TRUE(fake.calls.isEmpty());
    EXPECT_TRUE(statuses.isEmpty());
}

// The price is the resolution's cost plus 20 per second past the base length of 8, and a balance
// equal to it is enough: at 15 seconds, 289 fails and 290 runs. At 720p a length of 0 counts as
// the base, so 99 is short of 100.
TEST_F(CreateVideoPipeline, TheBalanceMustCoverThePriceWithItsSurcharge)
{
    struct Case {
        QString resolution;
        qint64 seconds;
        int balance;
        bool runs;
    };
    // 1080p at 15 s: 150 + 7 × 20.
    for (const Case& c : {Case{"1080p", 8, 150, true}, Case{"1080p", 15, 289, false},
                          Case{"1080p", 15, 290, true}, Case{"720p", 0, 99, false}}) {
        SCOPED_TRACE(c.resolution.toStdString() + " " + std::to_string(c.seconds));
        fake.calls.clear();
        shortCredits.clear();
        fake.credits = c.balance;
        tool->resolution = c.resolution;
        tool->durationSeconds = c.seconds;
        giveGarment();
        run();
        EXPECT_EQ(fake.count(QStringLiteral("generateVideo")), c.runs ? 1 : 0);
        EXPECT_EQ(shortCredits.isEmpty(), c.runs);
    }
    // Repeats the short 15-second case to read its message and the top-up callback it leaves,
    // which opens the credit store once.
    fake.credits = 289;
    tool->resolution = QStringLiteral("1080p");
    tool->durationSeconds = 15;
    shortCredits.clear();
    statuses.clear();
    run();
    EXPECT_EQ(shortCredits, QStringList({"Không đủ xu! Cần 290 xu. Bấm để nạp thêm."}));
    EXPECT_TRUE(statuses.isEmpty()) << "no overlay for a short balance";
    ASSERT_TRUE(topUp);
    topUp();
    EXPECT_EQ(creditStoreOpened, 1);
}

// A length of 0 takes the base of 10. A balance of exactly 150 covers it with no surcharge, and
// both the video and the charge use 10 seconds.
TEST_F(CreateVideoPipeline, ALengthBelowOneUsesTheBaseLengthEverywhere)
{
    CreditService::instance().baseDurationSeconds = 10;
    tool->durationSeconds = 0;
    fake.credits = 150 + 0;
    giveGarment();
    run();
    EXPECT_EQ(fake.count(QStringLiteral("generateVideo")), 1) << "the price at the base length is 150";
    ASSERT_EQ(fake.videos.size(), 1);
    EXPECT_EQ(fake.videos[0].seconds, 10);
    ASSERT_EQ(fake.charges.size(), 1);
    EXPECT_EQ(fake.charges[0].seconds, 10);
}

// The second press comes while the credit read is held; only one credit read, one video and one
// charge follow.
TEST_F(CreateVideoPipeline, APressWhileTheBalanceIsReadStartsNoSecondRun)
{
    giveGarment();
    fake.hold(QStringLiteral("getCredits"));
    tool->generateVideo();
    tool->generateVideo();
    settle();
    fake.release(QStringLiteral("getCredits"));
    settle();
    EXPECT_EQ(fake.count(QStringLiteral("getCredits")), 1);
    EXPECT_EQ(fake.count(QStringLiteral("generateVideo")), 1);
    EXPECT_EQ(fake.charges.size(), 1);
}

// ---- Failures and resuming ----------------------------------------------------------------------

struct FailureCase {
    // Each case breaks one service before the first run and mends it before resuming. stepsDone is
    // the pipeline step left after the failure, completed and failedStep are the resume prompt's
    // lines, and resumedCalls lists only the generation calls the resumed run makes.
    const char* name;
    std::function<void(FakeCreateVideoServices&)> breakIt;
    std::function<void(FakeCreateVideoServices&)> mendIt;
    int stepsDone;
    std::optional<QString> completed;
    QString failedStep;
    QString error;
    QStringList resumedCalls; // the generation calls of the resumed run
};

// Built once as a function-local static and read by index from both the test and failureName, so
// the two orders must match.
const QList<FailureCase>& failureCases()
{
    // A failing extraction leaves step 0 with an empty step name after "Lỗi: ", so the resumed run
    // redoes all five calls. A try-on or face swap of 4999 bytes fails while 5000 passes, unlike
    // the cut-out, which needs more than 5000. A failed saveVideo gets the same lines as a failed
    // generateVideo, and both resume by putting the cached face swap online as the start frame.
    static const QList<FailureCase> cases{
        {"step 1 service",
         [](FakeCreateVideoServices& f) { f.failNext["extractClothingOnly"] = "upload failed (500)"; },
         [](FakeCreateVideoServices&) {},
         0,
         std::nullopt,
         QStringLiteral("Lỗi: "),
         QStringLiteral("upload failed (500)"),
         {"classifyClothing", "extractClothingOnly", "generateTryonImage", "applyCustomerFace",
          "generateVideo"}},
        {"try-on 4999",
         [](FakeCreateVideoServices& f) { f.tryOnResult = QByteArray(4999, 't'); },
         [](FakeCreateVideoServices& f) { f.tryOnResult = QByteArray(5000, 't'); },
         1,
         QStringLiteral("Đã hoàn thành: tách quần áo (bước 1/5)"),
         QStringLiteral("Lỗi: tạo ảnh thử đồ"),
         QStringLiteral("Tạo ảnh thử đồ thất bại"),
         {"generateTryonImage", "applyCustomerFace", "generateVideo"}},
        {"face swap 4999",
         [](FakeCreateVideoServices& f) { f.faceSwap = QByteArray(4999, 'f'); },
         [](FakeCreateVideoServices& f) { f.faceSwap = QByteArray(5000, 'f'); },
         2,
         QStringLiteral("Đã hoàn thành: tạo ảnh thử đồ (bước 2/5)"),
         QStringLiteral("Lỗi: ghép mặt người mẫu"),
         QStringLiteral("Ghép mặt người mẫu thất bại. Vui lòng thử lại."),
         {"applyCustomerFace", "generateVideo"}},
        {"step 5",
         [](FakeCreateVideoServices& f) { f.failNext["generateVideo"] = "video: poll timeout/failed"; },
         [](FakeCreateVideoServices&) {},
         4,
         QStringLiteral("Đã hoàn thành: build prompt (bước 4/5)"),
         QStringLiteral("Lỗi: tạo video"),
         QStringLiteral("video: poll timeout/failed"),
         {"useAsStartFrame", "generateVideo"}},
        {"storage",
         [](FakeCreateVideoServices& f) { f.failNext["saveVideo"] = "Không ghi được video"; },
         [](FakeCreateVideoServices&) {},
         4,
         QStringLiteral("Đã hoàn thành: build prompt (bước 4/5)"),
         QStringLiteral("Lỗi: tạo video"),
         QStringLiteral("Không ghi được video"),
         {"useAsStartFrame", "generateVideo"}},
    };
    return cases;
}

// Keeps the six generation calls in order and drops credit, gallery, storage and lookup calls, so
// the resumed run is compared on the work it redoes.
QStringList generationCalls(const QStringList& calls)
{
    static const QStringList kinds{"classifyClothing",  "extractClothingOnly", "generateTryonImage",
                                   "applyCustomerFace", "useAsStartFrame",     "generateVideo"};
    QStringList out;
    for (const QString& call : calls)
        if (kinds.contains(call))
            out.append(call);
    return out;
}

// The parameter is an index into failureCases.
class CreateVideoFailure : public CreateVideoToolFixture, public ::testing::WithParamInterface<int> {};

TEST_P(CreateVideoFailure, KeepsTheCompletedStepsAndContinuingSkipsThem)
{
    const FailureCase& c = failureCases()[GetParam()];
    SCOPED_TRACE(c.name);
    c.breakIt(fake);
    giveGarment();
    run();

    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].completed, c.completed);
    EXPECT_EQ(prompts[0].failedStep, c.failedStep);
    EXPECT_EQ(prompts[0].error, c.error);
    EXPECT_FALSE(tool->isGenerating);
    EXPECT_FALSE(tool->elapsedTimer);
    EXPECT_TRUE(fake.charges.isEmpty());
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_EQ(tool->pipelineStep, c.stepsDone);
    // The cached model picture survives even a failure at step 0.
    EXPECT_TRUE(tool->cachedModelImage.has_value()) << "the preparation is kept";
    // Each cached result exists exactly when its step was completed: clothing and category from
    // step 1, the try-on from 2, the composite from 3 and the video prompt from 4.
    EXPECT_EQ(tool->cachedClothing.has_value(), c.stepsDone >= 1);
    EXPECT_EQ(tool->cachedCategory.has_value(), c.stepsDone >= 1);
    EXPECT_EQ(tool->cachedTryOn.has_value(), c.stepsDone >= 2);
    EXPECT_EQ(tool->cachedComposite.has_value(), c.stepsDone >= 3);
    EXPECT_EQ(tool->cachedVideoPrompt.has_value(), c.stepsDone >= 4);

    // The resumed run reads the quality, sound and length of now.
    c.mendIt(fake);
    tool->resolution = QStringLiteral("720p");
    tool->generateAudio = false;
    tool->durationSeconds = 10;
    const qsizetype before = fake.calls.size();
    // Copied before resuming, because a successful resume empties the cache.
    const QByteArray composite = tool->cachedComposite.value_or(QByteArray());
    answerResume(true);

    // Only the resumed run's calls are compared. In the wait check below, a first run that stopped
    // before step 2 never reached the wait, so one is counted. From step 2 on there are two, since
    // the resumed run waits again even when it skips the try-on.
    EXPECT_EQ(generationCalls(fake.calls.mid(before)), c.resumedCalls);
    // The 5 s wait comes after the try-on, in the resumed run too.
    EXPECT_EQ(clock.waitSeconds(),
              c.stepsDone >= 2 ? std::vector<long long>({5, 5}) : std::vector<long long>({5}));
    // Only a cached composite is put online as the start frame; with stepsDone at 2, the face swap
    // is redone instead.
    if (c.stepsDone >= 3) {
        ASSERT_EQ(fake.startFrames.size(), 1);
        EXPECT_EQ(fake.startFrames[0], composite) << "the video starts from the cached face swap";
    }
    ASSERT_FALSE(fake.videos.isEmpty());
    EXPECT_EQ(fake.videos.last().resolution, QStringLiteral("720p"));
    EXPECT_FALSE(fake.videos.last().audio);
    EXPECT_EQ(fake.videos.last().seconds, 10);
    ASSERT_EQ(fake.charges.size(), 1);
    EXPECT_EQ(fake.charges[0].resolution, QStringLiteral("720p"));
    EXPECT_EQ(fake.charges[0].seconds, 10);
    EXPECT_EQ(fake.savedVideos.size(), 1);
    EXPECT_EQ(previews.size(), 1);
    EXPECT_TRUE(cacheIsEmpty());
    // Still one prompt: the resumed run ended without asking again.
    EXPECT_EQ(prompts.size(), 1);
}

// The names follow the order of failureCases, and at() throws for an index past the fifth.
std::string failureName(const ::testing::TestParamInfo<int>& param)
{
    static const std::array<const char*, 5> kNames{"Step1Service", "TryOn4999", "FaceSwap4999", "Step5",
                                                   "Storage"};
    return kNames.at(std::size_t(param.param));
}

// Range(0, 5) yields the indexes 0 to 4, one instance per failure case.
INSTANTIATE_TEST_SUITE_P(EachFailure, CreateVideoFailure, ::testing::Range(0, 5), failureName);

// Answering "no" to the resume prompt empties the cache. The next run classifies again and makes
// its own face swap instead of using a start frame.
TEST_F(CreateVideoPipeline, CancellingEmptiesTheCacheSoTheNextRunStartsOver)
{
    fake.failNext["generateVideo"] = "video: poll timeout/failed";
    giveGarment();
    run();
    ASSERT_EQ(tool->pipelineStep, 4);
    answerResume(false);
    EXPECT_TRUE(cacheIsEmpty());
    EXPECT_EQ(fake.count(QStringLiteral("generateVideo")), 1) << "nothing runs after Hủy";

    run();
    EXPECT_EQ(fake.count(QStringLiteral("classifyClothing")), 2);
    EXPECT_TRUE(fake.startFrames.isEmpty());
    EXPECT_EQ(fake.charges.size(), 1);
}

// With the start frame unavailable, the resumed run stops before a second video call, shows a new
// prompt and stays at step 4.
TEST_F(CreateVideoPipeline, ACachedFaceSwapThatCannotBePutOnlineStartsNoVideo)
{
    fake.failNext["generateVideo"] = "video: poll timeout/failed";
    giveGarment();
    run();
    fake.startFrameReady = false;
    answerResume(true);
    EXPECT_EQ(fake.count(QStringLiteral("generateVideo")), 1);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[1].error, QStringLiteral("video: no start image URL available"));
    EXPECT_EQ(tool->pipelineStep, 4);
}

// ---- The end of a run ---------------------------------------------------------------------------

TEST_F(CreateVideoPipeline, ALockedAccountGetsNoVideoAndNoCharge)
{
    // The lock check comes after the video is generated, so a locked account ends the run before
    // storing or charging.
    fake.locked = true;
    giveGarment();
    run();
    EXPECT_TRUE(fake.savedVideos.isEmpty());
    EXPECT_TRUE(fake.charges.isEmpty());
    EXPECT_TRUE(previews.isEmpty());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0].error, QStringLiteral("Tài khoản đã bị khóa"));
}

TEST_F(CreateVideoPipeline, ARunStillStoresAndChargesItsUserWhenTheDashboardGoes)
{
    giveGarment();
    fake.hold(QStringLiteral("generateVideo"));
    tool->generateVideo();
    settle();
    ASSERT_TRUE(fake.isWaiting(QStringLiteral("generateVideo")));
    // The tool is destroyed while the video call is held. The run still stores, records and
    // charges the first user, but skips the path lookup and opens no preview.
    tool.reset();
    fake.release(QStringLiteral("generateVideo"));
    settle();
    EXPECT_EQ(fake.savedVideos.size(), 1);
    EXPECT_EQ(fake.metadata.size(), 1);
    ASSERT_EQ(fake.charges.size(), 1);
    EXPECT_EQ(fake.charges[0].uid, QStringLiteral("user-1"));
    EXPECT_FALSE(fake.calls.contains(QStringLiteral("getVideoPath")));
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_TRUE(prompts.isEmpty());
}

// Destroying the tool during the try-on ends the run there: no face swap, no video, no charge.
TEST_F(CreateVideoPipeline, ARunEndsQuietlyWhenTheDashboardGoesBeforeItsVideo)
{
    giveGarment();
    fake.hold(QStringLiteral("generateTryonImage"));
    tool->generateVideo();
    settle();
    tool.reset();
    fake.release(QStringLiteral("generateTryonImage"));
    settle();
    EXPECT_EQ(fake.count(QStringLiteral("applyCustomerFace")), 0);
    EXPECT_EQ(fake.count(QStringLiteral("generateVideo")), 0);
    EXPECT_TRUE(fake.charges.isEmpty());
}

TEST_F(CreateVideoPipeline, AnotherUserSignedInByTheEndGetsNeitherVideoNorCharge)
{
    giveGarment();
    fake.hold(QStringLiteral("generateVideo"));
    tool->generateVideo();
    settle();
    // The signed-in user changes while the video is held, and the run's end then stores and
    // charges nothing and clears isGenerating.
    fake.uid = QStringLiteral("user-2");
    fake.release(QStringLiteral("generateVideo"));
    settle();
    EXPECT_TRUE(fake.savedVideos.isEmpty());
    EXPECT_TRUE(fake.charges.isEmpty());
    EXPECT_FALSE(tool->isGenerating);
}

TEST_F(CreateVideoPipeline, ARefusedChargeStillShowsTheStoredVideo)
{
    // The charge is the last thing before the preview: a refusal (false) changes nothing of the run.
    giveGarment();
    // The failNext entry on the charge makes it refuse.
    fake.failNext["deductForVideo"] = "transaction failed";
    run();
    EXPECT_EQ(fake.savedVideos.size(), 1);
    EXPECT_EQ(previews.size(), 1);
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(cacheIsEmpty());
}

TEST_F(CreateVideoPipeline, AnUnconfirmedChargeStillShowsTheVideoAndSaysSo)
{
    giveGarment();
    // NotConfirmed sends its message to the notices the run reports, leaving failures empty.
    fake.chargeOutcome = ChargeOutcome::NotConfirmed;
    run();
    EXPECT_EQ(fake.savedVideos.size(), 1);
    EXPECT_EQ(previews.size(), 1);
    EXPECT_EQ(notices,
              QStringList{QStringLiteral(
                  "Chưa xác nhận được giao dịch do mất kết nối. Số dư sẽ được cập nhật khi có mạng.")});
    EXPECT_TRUE(failures.isEmpty()) << "told as a notice, not as a failure";
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(CreateVideoPipeline, AVideoWithoutAPathOpensNothing)
{
    // With no path for the stored video, nothing opens and no prompt is shown, but the video stays
    // stored and the run ends.
    fake.videoPathKnown = false;
    giveGarment();
    run();
    EXPECT_EQ(fake.savedVideos.size(), 1);
    EXPECT_TRUE(previews.isEmpty());
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_FALSE(tool->isGenerating);
}

} // namespace
} // namespace velantis::test
