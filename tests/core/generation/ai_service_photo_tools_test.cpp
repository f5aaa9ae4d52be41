// Photo-workspace tools: the instruction of every tool, the aspect ratio from the photo's shape, the
// second attempt, and the two-step costume road.
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonObject>
#include <QScopeGuard>

#include "ai_service_fixture.h"
#include "core/generation/ai_service.h"
#include "platform/app_exception.h"
#include "support/retry_case.h"
#include "support/run_task.h"
#include "support/test_images.h"

namespace velantis::test {
namespace {

// Checks how AiService::processPtsAi turns a tool name, an optional photo and text into image
// tasks. A known tool's instruction is its opening, the text where the tool uses it, and the
// closing kOutput, with kIdentity before it for tools that lock identity; an unknown tool sends
// the text alone. The aspect ratio follows the photo's upright shape, or 1:1 without a readable
// photo, and the photo's bytes go unchanged. A first result of 5000 bytes or less brings one more
// attempt, and costume_ai first requests a white-background cutout, kept as a second reference
// only above that floor.
const QString kIdentity =
    QStringLiteral("IDENTITY LOCK: Preserve exact face features, bone structure, skin tone, and identity. "
                   "No face replacement or alteration.");
const QString kOutput = QStringLiteral(
    "OUTPUT: 4K, photorealistic, tack-sharp, no artifacts, no distortion, professional quality.");
// Tools with the identity lock end with this pair, joined by one space.
const QString kIdentityAndOutput = kIdentity + QLatin1Char(' ') + kOutput;

class PhotoToolsTest : public AiServiceFixture {
protected:
    void SetUp() override
    {
        AiServiceFixture::SetUp();
        // Each download returns 6000 bytes unless a test sets other sizes. That is above the
        // 5000-byte floor, so one attempt is enough by default.
        resultSizes({kLargeResult});
    }

    static constexpr qsizetype kLargeResult = 6000;

    // The request body of a task without its reference addresses, which each attempt uploads anew.
    static QJsonObject withoutReferences(const ScriptedHttpServer::Received& create)
    {
        QJsonObject body = bodyOf(create);
        body.remove(QStringLiteral("references_urls"));
        return body;
    }

    // Asserts that the later task is the earlier one again: same body, same reference bytes.
    void expectSameTask(const ScriptedHttpServer::Received& later,
                        const ScriptedHttpServer::Received& earlier)
    {
        EXPECT_EQ(withoutReferences(later), withoutReferences(earlier));
        EXPECT_EQ(referencesOf(later), referencesOf(earlier));
    }

    // The photo is 40×40, so every test using it expects 1:1.
    const QByteArray photo = solidPng({40, 40});
};

struct ToolCase {
    const char* tool;
    // The text the prompt must start with, before the caller's text.
    QString opening;
    // What follows the caller's text; null for tools that leave the text out.
    QString afterText;
    // True when the prompt ends in kIdentity then kOutput. False when it ends in kOutput alone and
    // contains no identity lock at all.
    bool identityLock;

    // Lets GoogleTest print the case by its tool name instead of as raw bytes.
    friend void PrintTo(const ToolCase& testCase, std::ostream* out) { *out << testCase.tool; }
};

class ToolInstruction : public PhotoToolsTest, public ::testing::WithParamInterface<ToolCase> {};

// A tool that uses the text must start with opening, text and afterText in one run; a tool that
// leaves the text out must not contain it anywhere. Every tool sends 4k, the square photo's 1:1,
// and the photo as its only reference.
TEST_P(ToolInstruction, OpensWithTheToolsTextPlacesTheDescriptionAndCloses)
{
    const ToolCase& testCase = GetParam();
    const QString description = QStringLiteral("golden sunset");

    const auto result = runTask(AiService::processPtsAi(photo, testCase.tool, description));

    ASSERT_TRUE(result);
    ASSERT_EQ(creates().size(), 1u);
    const QJsonObject body = bodyOf(creates()[0]);
    const QString prompt = body["prompt"].toString();
    EXPECT_TRUE(prompt.startsWith(testCase.opening)) << prompt.toStdString();
    if (testCase.afterText.isNull()) {
        EXPECT_FALSE(prompt.contains(description)) << prompt.toStdString();
    } else {
        EXPECT_TRUE(prompt.startsWith(testCase.opening + description + testCase.afterText))
            << prompt.toStdString();
    }
    if (testCase.identityLock) {
        EXPECT_TRUE(prompt.endsWith(QStringLiteral(" ") + kIdentityAndOutput)) << prompt.toStdString();
    } else {
        EXPECT_TRUE(prompt.endsWith(QStringLiteral(" ") + kOutput)) << prompt.toStdString();
        EXPECT_FALSE(prompt.contains(QStringLiteral("IDENTITY LOCK")));
    }
    EXPECT_EQ(body["resolution"], "4k");
    EXPECT_EQ(body["aspect_ratio"], "1:1");
    EXPECT_EQ(referencesOf(creates()[0]), QList<QByteArray>{photo});
}

// text_to_image and scene_checkin have an empty opening, so their prompts start with the caller's
// text. text_to_image's closing follows the text after a single space.
INSTANTIATE_TEST_SUITE_P(
    EveryTool, ToolInstruction,
    ::testing::Values(
        ToolCase{"remove_bg", "Isolate the main subject and remove the background completely. ", {}, true},
        ToolCase{"outpaint", "Extend the image canvas outward by 50%. ", {}, false},
        ToolCase{"inpaint", "Edit only the selected region: ", ". Blend seamlessly with surrounding", false},
        ToolCase{"upscale", "Upscale to 4x resolution with true detail reconstruction. ", {}, false},
        ToolCase{"change_bg",
                 "Keep the subject unchanged. Replace background with: ", ". Match lighting direction", true},
        ToolCase{"color_grade", "Apply professional ", " color grading. Adjust tones", false},
        ToolCase{"object_remove", "Remove ", " completely. Reconstruct missing areas", false},
        ToolCase{"relight", "Relight the scene with ", ". Add realistic shadows", true},
        ToolCase{"style_transfer", "Apply ", " style. Keep composition", false},
        ToolCase{"face_enhance", "Enhance facial details naturally. ", {}, true},
        ToolCase{"text_to_image", "", " " + kOutput, false},
        ToolCase{"sketch_to_photo",
                 "Convert sketch into realistic photo. Interpret lines into real-world textures, "
                 "lighting, and depth. ",
                 ". " + kOutput, false},
        ToolCase{"uncrop", "Expand image to ", " aspect ratio. Generate new edges", false},
        ToolCase{"auto_crop", "Reframe image using rule of thirds. ", {}, false},
        ToolCase{"watermark_remove", "Remove all watermarks, logos, and text overlays. ", {}, false},
        ToolCase{"restore",
                 "You are an AI image restoration system. This is strictly a RESTORATION task",
                 {},
                 true},
        ToolCase{"weather_effect", "Add weather/atmosphere effect to this photo: ",
                 ". CRITICAL: Keep the ENTIRE original image EXACTLY the same", true},
        ToolCase{"scene_checkin", "", ". CRITICAL: Keep the ENTIRE person EXACTLY the same", true}),
    [](const auto& row) { return std::string(row.param.tool); });

// restore ignores the text. This test fixes its last rule sentence directly before the closing
// pair.
TEST_F(PhotoToolsTest, RestorationEndsItsRulesBeforeTheClosingSentences)
{
    runTask(AiService::processPtsAi(photo, "restore", "ignored"));

    ASSERT_EQ(creates().size(), 1u);
    EXPECT_TRUE(bodyOf(creates()[0])["prompt"].toString().endsWith(
        QStringLiteral("The output must look like the same image restored, not re-generated. ") +
        kIdentityAndOutput));
}

struct TextOnlyCase {
    const char* tool;
    // Compared with the whole prompt, not just its start.
    QString expectedPrompt;

    friend void PrintTo(const TextOnlyCase& testCase, std::ostream* out) { *out << testCase.tool; }
};

class ToolWithoutPhoto : public PhotoToolsTest, public ::testing::WithParamInterface<TextOnlyCase> {};

// Without a photo nothing is uploaded and references_urls is left out. The ratio falls back to
// 1:1, still at 4k.
TEST_P(ToolWithoutPhoto, SendsOneSquareTaskWithoutReferences)
{
    const auto result = runTask(AiService::processPtsAi(std::nullopt, GetParam().tool, "a lantern festival"));

    ASSERT_TRUE(result);
    ASSERT_EQ(creates().size(), 1u);
    const QJsonObject body = bodyOf(creates()[0]);
    EXPECT_EQ(body["prompt"].toString(), GetParam().expectedPrompt);
    EXPECT_EQ(body["aspect_ratio"], "1:1");
    EXPECT_EQ(body["resolution"], "4k");
    EXPECT_FALSE(body.contains("references_urls"));
    EXPECT_TRUE(uploadFolders.isEmpty());
}

// costume_ai without a photo sends one task with no cutout step: the text, a period, then the
// identity closing. The unknown tool sends the text with no closing at all.
INSTANTIATE_TEST_SUITE_P(Tools, ToolWithoutPhoto,
                         ::testing::Values(TextOnlyCase{"text_to_image", "a lantern festival " + kOutput},
                                           TextOnlyCase{"costume_ai",
                                                        "a lantern festival. " + kIdentityAndOutput},
                                           TextOnlyCase{"magic_wand", "a lantern festival"}),
                         [](const auto& row) { return std::string(row.param.tool); });

TEST_F(PhotoToolsTest, UnknownToolWithAPhotoSendsTheTextAsTheWholeInstruction)
{
    // magic_wand is not a known tool, so the text becomes the whole prompt, yet the photo still
    // goes as the reference.
    runTask(AiService::processPtsAi(photo, "magic_wand", "make it pop"));

    ASSERT_EQ(creates().size(), 1u);
    EXPECT_EQ(bodyOf(creates()[0])["prompt"], "make it pop");
    EXPECT_EQ(referencesOf(creates()[0]), QList<QByteArray>{photo});
}

struct ShapeCase {
    const char* name;
    int width;
    int height;
    // The ratio expected from width divided by height.
    QString aspectRatio;

    friend void PrintTo(const ShapeCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class AspectRatioFromPhoto : public PhotoToolsTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(AspectRatioFromPhoto, FollowsTheRatioBounds)
{
    const QByteArray shaped = solidPng({GetParam().width, GetParam().height});

    runTask(AiService::processPtsAi(shaped, "relight", "soft light"));

    ASSERT_EQ(creates().size(), 1u);
    EXPECT_EQ(bodyOf(creates()[0])["aspect_ratio"], GetParam().aspectRatio);
    EXPECT_EQ(referencesOf(creates()[0]), QList<QByteArray>{shaped});
}

// The bands are: above 1.6 gives 16:9, above 1.2 up to 1.6 gives 4:3, 0.8 to 1.2 inclusive gives
// 1:1, 0.6 up to below 0.8 gives 3:4, and below 0.6 gives 9:16. For example, 1600/1000 = 1.6 stays
// 4:3 and 1601/1000 tips to 16:9; 8×5 tries the same 1.6 edge at a tiny size.
INSTANTIATE_TEST_SUITE_P(
    Shapes, AspectRatioFromPhoto,
    ::testing::Values(
        ShapeCase{"Wide1920x1080", 1920, 1080, "16:9"}, ShapeCase{"Landscape1600x1200", 1600, 1200, "4:3"},
        ShapeCase{"Square", 1000, 1000, "1:1"}, ShapeCase{"Portrait1200x1600", 1200, 1600, "3:4"},
        ShapeCase{"Tall1080x1920", 1080, 1920, "9:16"}, ShapeCase{"Exactly1_6", 1600, 1000, "4:3"},
        ShapeCase{"JustAbove1_6", 1601, 1000, "16:9"}, ShapeCase{"Exactly1_6Small", 8, 5, "4:3"},
        ShapeCase{"Exactly1_2", 1200, 1000, "1:1"}, ShapeCase{"JustAbove1_2", 1201, 1000, "4:3"},
        ShapeCase{"Exactly0_8", 800, 1000, "1:1"}, ShapeCase{"JustBelow0_8", 799, 1000, "3:4"},
        ShapeCase{"Exactly0_6", 600, 1000, "3:4"}, ShapeCase{"JustBelow0_6", 599, 1000, "9:16"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PhotoToolsTest, PhotoTheCodecCannotReadIsSentSquareAsItCame)
{
    // Plain text and a PNG cut to its first 60 bytes. Both end at 1:1, with the bytes sent
    // unchanged.
    const QList<QByteArray> unreadable{QByteArray("these bytes are no picture"),
                                       solidPng({1920, 1080}).left(60)};
    for (const QByteArray& bytes : unreadable) {
        // Cleared on each pass, so creates() holds only this pass's task.
        server.clearRequests();
        runTask(AiService::processPtsAi(bytes, "relight", "soft light"));

        ASSERT_EQ(creates().size(), 1u);
        EXPECT_EQ(bodyOf(creates()[0])["aspect_ratio"], "1:1");
        EXPECT_EQ(referencesOf(creates()[0]), QList<QByteArray>{bytes});
    }
}

// 48 megapixels in 32 bits are past the decoder's allocation limit: the photo decodes to nothing, yet
// its header still tells its shape.
TEST_F(PhotoToolsTest, PhotoTooLargeToDecodeIsSentWithItsOwnRatio)
{
    const int previousLimit = QImageReader::allocationLimit();
    QImageReader::setAllocationLimit(128); // Qt's default, in megabytes
    // The limit applies to the whole process, so the guard restores the earlier value even when an
    // assertion returns early.
    const auto restoreLimit =
        qScopeGuard([previousLimit] { QImageReader::setAllocationLimit(previousLimit); });

    // 8000×6000 pixels at 4 bytes each is 192 MB, over the 128 MB limit, while 8000/6000 = 1.33
    // falls in the 4:3 band.
    QImage image(8000, 6000, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray large;
    QBuffer buffer(&large);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPEG"));
    // Confirms that decoding really fails, so the 4:3 below can only come from the header.
    ASSERT_TRUE(QImage::fromData(large).isNull());

    runTask(AiService::processPtsAi(large, "relight", "soft light"));

    ASSERT_EQ(creates().size(), 1u);
    EXPECT_EQ(bodyOf(creates()[0])["aspect_ratio"], "4:3");
    EXPECT_EQ(referencesOf(creates()[0]), QList<QByteArray>{large});
}

// A phone's portrait photo is stored on its side with a tag that turns it upright: the ratio is the
// upright photo's, and the bytes go as they came, tag included.
TEST_F(PhotoToolsTest, APhotoTurnedByItsOrientationTagHasTheUprightRatio)
{
    // Tag 6 stands the 400×300 picture upright as 300×400, a ratio of 0.75 and so 3:4. Tag 1
    // leaves it at 400/300 = 1.33, which is 4:3.
    for (const auto& [orientation, ratio] : {std::pair{6, "3:4"}, std::pair{1, "4:3"}}) {
        server.clearRequests();
        const QByteArray tagged = withOrientation(solidJpeg({400, 300}), orientation);
        runTask(AiService::processPtsAi(tagged, "relight", "soft light"));

        ASSERT_EQ(creates().size(), 1u);
        EXPECT_EQ(bodyOf(creates()[0])["aspect_ratio"], ratio) << orientation;
        EXPECT_EQ(referencesOf(creates()[0]), QList<QByteArray>{tagged});
    }
}

class ToolAttempts : public PhotoToolsTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(ToolAttempts, RetryOnceAfterTwoSecondsUnlessTheFirstImageIsOverTheFloor)
{
    const RetryCase& testCase = GetParam();
    resultSizes(testCase.resultSizes);

    // face_enhance leaves the text out, so empty text is enough here.
    const auto result = runTask(AiService::processPtsAi(photo, "face_enhance", ""));

    // Each task is polled once (5 s); the pause between attempts is the 2 s in between.
    ASSERT_NO_FATAL_FAILURE(expectRetryOutcome(testCase, creates().size(), waitSeconds(), result));
    // The second attempt repeats the first: same body and same reference bytes, even though the
    // references are uploaded again.
    if (testCase.tasks == 2) {
        expectSameTask(creates()[1], creates()[0]);
    }
}

// 5001 ends after one task. 5000 or less brings a second task after 2 s, whose result is returned
// whatever its size; two 0-byte results, under the 1000-byte download rule, end in no image.
INSTANTIATE_TEST_SUITE_P(FirstResults, ToolAttempts,
                         ::testing::Values(RetryCase{"OverTheFloor", {5001}, 1, {5}, 5001},
                                           RetryCase{"AtTheFloor", {5000, 7000}, 2, {5, 2, 5}, 7000},
                                           RetryCase{
                                               "SmallTwiceGivesTheSecond", {3000, 4000}, 2, {5, 2, 5}, 4000},
                                           RetryCase{"RefusedThenSmall", {0, 2500}, 2, {5, 2, 5}, 2500},
                                           RetryCase{"RefusedTwice", {0, 0}, 2, {5, 2, 5}, std::nullopt}),
                         [](const auto& row) { return std::string(row.param.name); });

struct FailureCase {
    const char* name;
    const char* tool;
    // Task creation answers in turn; the refusal ends the operation.
    QList<int> createStatuses;
    std::vector<long long> waits;

    friend void PrintTo(const FailureCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class ToolFailure : public PhotoToolsTest, public ::testing::WithParamInterface<FailureCase> {};

// A refused creation (400) is neither retried by the task client nor given the tool's second
// attempt, and its message reaches the caller.
TEST_P(ToolFailure, ServiceRefusalEndsTheOperationWithoutAnotherAttempt)
{
    const FailureCase& testCase = GetParam();
    // 3000 is under the floor; for costume_ai this is the cutout, which is dropped before the
    // scene task is refused.
    resultSizes({3000});
    QList<LocalHttpResponse> replies;
    for (const int status : testCase.createStatuses)
        replies.append(status == 200 ? jsonReply(200, R"({"task_id":"task-1"})")
                                     : LocalHttpResponse::text(status, "bad prompt"));
    server.script("POST", QStringLiteral("/zarvo/generate/image"), replies);

    const QString error = failureOf(AiService::processPtsAi(photo, testCase.tool, "a temple"));

    EXPECT_EQ(error, "zarvo image error 400: bad prompt");
    EXPECT_EQ(creates().size(), size_t(testCase.createStatuses.size()));
    // Only the cutout's single 5 s poll is waited; the refusal adds no pause.
    EXPECT_EQ(waitSeconds(), testCase.waits);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, ToolFailure,
    ::testing::Values(FailureCase{"ToolTask", "upscale", {400}, {}},
                      // The cut-out comes back small; the refused scene task is not tried again.
                      FailureCase{"CostumeScene", "costume_ai", {200, 400}, {5}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(PhotoToolsTest, PhotoUploadFailurePassesThrough)
{
    // A photo starting with FAIL is refused by the upload; the AppException comes out of
    // processPtsAi and no task is created.
    const QByteArray unreadable("FAIL: the host refuses this");
    EXPECT_THROW(runTask(AiService::processPtsAi(unreadable, "relight", "x")), AppException);
    EXPECT_TRUE(creates().empty());
}

// ---- Costume road --------------------------------------------------------------------------------

const QString kCostumeText = QStringLiteral("Hanfu in a bamboo forest at dawn");
// The core of the scene instruction: the caller's text sits between a fixed opening and the
// full-body demand.
const QString kCostumeCore = QStringLiteral("Task: Place the EXACT SAME person into a brand new scene. ") +
                             kCostumeText +
                             QStringLiteral(". CRITICAL: This must be a FULL BODY PORTRAIT shot");
// This sentence appears only when the cutout joins the references.
const QString kReference2 =
    QStringLiteral("Reference 2 is the same person with background removed (full body on white). ");

struct CutoutCase {
    const char* name;
    qsizetype cutoutBytes;
    // Whether the cutout, being over 5000 bytes, is expected as the second reference of the scene
    // task.
    bool cutoutKept;

    friend void PrintTo(const CutoutCase& testCase, std::ostream* out) { *out << testCase.name; }
};

class CostumeCutout : public PhotoToolsTest, public ::testing::WithParamInterface<CutoutCase> {};

TEST_P(CostumeCutout, CutoutJoinsThePhotoOnlyOverTheFloor)
{
    const CutoutCase& testCase = GetParam();
    resultSizes({testCase.cutoutBytes, 9000});

    const auto result = runTask(AiService::processPtsAi(photo, "costume_ai", kCostumeText));

    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 9000);
    ASSERT_EQ(creates().size(), 2u);

    // Step 1 is a cutout task at 9:16 and 4k, with the photo as its only reference and a prompt
    // ending in kOutput.
    const QJsonObject cutout = bodyOf(creates()[0]);
    EXPECT_TRUE(cutout["prompt"].toString().startsWith(
        "Remove the background completely from this photo. Output ONLY the person/subject on a pure WHITE "
        "background."));
    EXPECT_TRUE(cutout["prompt"].toString().endsWith(kOutput));
    EXPECT_EQ(cutout["aspect_ratio"], "9:16");
    EXPECT_EQ(cutout["resolution"], "4k");
    EXPECT_EQ(referencesOf(creates()[0]), QList<QByteArray>{photo});

    const QJsonObject scene = bodyOf(creates()[1]);
    const QString prompt = scene["prompt"].toString();
    // The reference count in the opening follows what is attached: 2 with the cutout, 1 without
    // it.
    const QString opening =
        testCase.cutoutKept
            ? "You have 2 reference images: Reference 1 is the ORIGINAL photo. " + kReference2
            : QStringLiteral("You have 1 reference images: Reference 1 is the ORIGINAL photo. ");
    EXPECT_TRUE(prompt.startsWith(opening + kCostumeCore)) << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("to the new scene. ") + kIdentityAndOutput))
        << prompt.toStdString();
    EXPECT_EQ(scene["aspect_ratio"], "9:16");
    EXPECT_EQ(scene["resolution"], "4k");
    QList<QByteArray> expected{photo};
    if (testCase.cutoutKept)
        expected.append(QByteArray(testCase.cutoutBytes, 'A'));
    EXPECT_EQ(referencesOf(creates()[1]), expected);

    EXPECT_TRUE(logged("costume_ai: Step 1 — remove background (full body cutout)"));
    EXPECT_TRUE(logged("costume_ai: Step 2 — composite into scene (cutout: true)"));
}

// 5000 is at the floor and dropped; only 5001 is kept. This is the same strictly-greater rule as
// the retry.
INSTANTIATE_TEST_SUITE_P(Sizes, CostumeCutout,
                         ::testing::Values(CutoutCase{"Small4000", 4000, false},
                                           CutoutCase{"AtTheFloor", 5000, false},
                                           CutoutCase{"OverTheFloor", 5001, true}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(PhotoToolsTest, CostumeGoesOnFromThePhotoAloneWhenTheCutoutFails)
{
    resultSizes({8000});
    // The cutout creation is refused with 400. Unlike a refused scene, this refusal is caught and
    // logged, and the scene goes on with the photo alone.
    server.script("POST", QStringLiteral("/zarvo/generate/image"),
                  {LocalHttpResponse::text(400, "refused"), jsonReply(200, R"({"task_id":"task-2"})")});

    const auto result = runTask(AiService::processPtsAi(photo, "costume_ai", kCostumeText));

    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 8000);
    ASSERT_EQ(creates().size(), 2u);
    EXPECT_TRUE(bodyOf(creates()[1])["prompt"].toString().startsWith(
        "You have 1 reference images: Reference 1 is the ORIGINAL photo. " + kCostumeCore));
    EXPECT_EQ(referencesOf(creates()[1]), QList<QByteArray>{photo});
    EXPECT_TRUE(
        logged("costume_ai Step 1 failed: Exception: zarvo image error 400: refused — using original only"));
    EXPECT_TRUE(logged("costume_ai: Step 2 — composite into scene (cutout: false)"));
}

TEST_F(PhotoToolsTest, CostumeSceneIsTriedAgainAfterThreeSeconds)
{
    // 6000 is a cutout that is kept; 5000 is a scene result at the floor, which brings a second
    // scene task; 12000 is what gets returned.
    resultSizes({6000, 5000, 12000});

    const auto result = runTask(AiService::processPtsAi(photo, "costume_ai", kCostumeText));

    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 12000);
    ASSERT_EQ(creates().size(), 3u);
    // The repeated scene keeps both references, the photo and the cutout.
    expectSameTask(creates()[2], creates()[1]);
    EXPECT_EQ(referencesOf(creates()[2]).size(), 2);
    // The waits are the cutout poll (5), the scene poll (5), a 3 s pause rather than the 2 s of
    // the other tools, then the repeated scene's poll (5).
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{5, 5, 3, 5}));
}

} // namespace
} // namespace velantis::test
