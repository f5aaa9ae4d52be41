// Food retouching: the prompt's fixed lines, each style's text in it, and the two attempts.
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

#include <algorithm>

#include "ai_service_fixture.h"
#include "core/generation/ai_service.h"
#include "support/retry_case.h"
#include "support/run_task.h"

namespace velantis::test {
namespace {

// Fixed opening of the style line, the twelfth prompt line (index 11).
const QString kStyleLead = QStringLiteral("Apply this professional photography style: ");

// Food requests go through the image host and the task service; promptLines and expectFoodRequest
// read back what was sent.
class FoodTest : public AiServiceFixture {
protected:
    void SetUp() override
    {
        AiServiceFixture::SetUp();
        // One 6000-byte result is queued, above the 5000-byte floor, so a plain run makes a single
        // task.
        resultSizes({6000});
    }

    // The prompt's lines of the only task made.
    QStringList promptLines() const
    {
        // With any task count other than one it records a non-fatal failure and returns an empty
        // list, which the callers' 27-line assertion then stops on.
        const auto tasks = creates();
        if (tasks.size() != 1u) {
            ADD_FAILURE() << "expected one task, got " << tasks.size();
            return {};
        }
        // Splitting on '\n' keeps blank lines as empty entries, which is how the 27-line count and
        // blank positions are checked.
        return bodyOf(tasks[0])["prompt"].toString().split(QLatin1Char('\n'));
    }

    // Every request sends the photograph alone, square, in 4K, on the configured model.
    void expectFoodRequest(const ScriptedHttpServer::Received& create) const
    {
        // Called for every creation, retries included.
        const QJsonObject body = bodyOf(create);
        EXPECT_EQ(body["aspect_ratio"], "1:1");
        EXPECT_EQ(body["resolution"], "4k");
        EXPECT_EQ(body["model"], "nano-banana-pro");
        const QJsonArray references = body["references_urls"].toArray();
        ASSERT_EQ(references.size(), 1);
        // The single reference resolves back to the hosted bytes, so the photograph reaches the
        // task unchanged.
        EXPECT_EQ(hosted.value(QUrl(references[0].toString()).path()), photo);
    }

    // Does not start with "FAIL", so the image host accepts it.
    const QByteArray photo = QByteArray("a wide phở photograph, 1920 x 1080");
};

// The order belongs to the result: the list is compared whole.
TEST_F(FoodTest, OffersTheTwelveStylesInOrder)
{
    EXPECT_EQ(AiService::foodStyles(),
              QStringList({"hero", "moody", "topdown", "minimal", "natural", "street", "luxury", "vibrant",
                           "closeup", "steam", "pastel", "cinematic"}));
}

TEST_F(FoodTest, PromptHasItsFixedBlocksAroundTheStyleLine)
{
    const auto result = runTask(AiService::enhanceFoodImage("hero", photo));

    ASSERT_TRUE(result);
    const QStringList lines = promptLines();
    ASSERT_EQ(lines.size(), 27);
    // These positions are 1-based, hence the -1; every other index in the test is 0-based.
    for (const int blank : {3, 10, 13, 22})
        EXPECT_TRUE(lines[blank - 1].isEmpty()) << "line " << blank;
    EXPECT_EQ(lines[0], "=== FOOD PHOTOGRAPHY AI RETOUCHER ===");
    EXPECT_EQ(lines[1], "You are a Michelin-star food photographer and retoucher. Your job is to ENHANCE "
                        "this photograph — NOT recreate it.");
    EXPECT_EQ(lines[3], "🔒 ABSOLUTE RULES — NEVER VIOLATE:");
    EXPECT_EQ(lines[8], "5. The food must look like the SAME photo, just professionally enhanced.");
    EXPECT_EQ(lines[10], "✅ WHAT YOU MUST DO:");
    // Only the style line varies between styles; its text is checked per style below.
    EXPECT_TRUE(lines[11].startsWith(kStyleLead));
    EXPECT_EQ(lines[13], "📷 TECHNICAL ENHANCEMENT CHECKLIST:");
    EXPECT_EQ(lines[20], "- 2026 food photography: authentic textures, tactile feel, zero fake elements");
    EXPECT_EQ(lines[22], "📐 OUTPUT SPEC:");
    EXPECT_EQ(lines[25], "- Photorealistic — looks like a real professional camera shot");
    EXPECT_EQ(lines[26], "- Same aspect ratio as input");
    expectFoodRequest(creates()[0]);
}

// PrintTo gives gtest the id to print for a failing row.
struct StyleCase {
    const char* id;
    QString title;

    friend void PrintTo(const StyleCase& testCase, std::ostream* out) { *out << testCase.id; }
};

class FoodStyleLine : public FoodTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(FoodStyleLine, CarriesTheStylesOwnText)
{
    runTask(AiService::enhanceFoodImage(GetParam().id, photo));

    const QStringList lines = promptLines();
    ASSERT_EQ(lines.size(), 27);
    const QString line = lines[11];
    // Each style line is the lead, "STYLE — ", the style's title and ": ", followed by its
    // description.
    EXPECT_TRUE(line.startsWith(kStyleLead + "STYLE — " + GetParam().title + ": ")) << line.toStdString();
    const qsizetype camera = line.indexOf(QStringLiteral(". CAMERA SIM: "));
    const qsizetype lens = line.indexOf(QStringLiteral(". Lens: "));
    // indexOf gives -1 when absent, so this catches a missing camera part, and the next check also
    // needs the lens part after it.
    EXPECT_GT(camera, 0) << line.toStdString();
    EXPECT_GT(lens, camera) << line.toStdString();
    EXPECT_TRUE(line.endsWith(QLatin1Char('.')));
    // Every other line is the same whatever the style.
    EXPECT_EQ(lines[10], "✅ WHAT YOU MUST DO:");
    EXPECT_EQ(lines[12], "");
    expectFoodRequest(creates()[0]);
}

// The naming lambda makes each id the test suffix, e.g.
// EveryStyle/FoodStyleLine.CarriesTheStylesOwnText/hero.
INSTANTIATE_TEST_SUITE_P(
    EveryStyle, FoodStyleLine,
    ::testing::Values(StyleCase{"hero", "Dramatic Hero Shot"}, StyleCase{"moody", "Dark & Moody"},
                      StyleCase{"topdown", "Editorial Flat-Lay Enhancement"},
                      StyleCase{"minimal", "Minimalist Fine Dining"},
                      StyleCase{"natural", "Golden Hour Natural Light"},
                      StyleCase{"street", "Vibrant Street Food"}, StyleCase{"luxury", "Fine Dining Prestige"},
                      StyleCase{"vibrant", "Social Media Pop"},
                      StyleCase{"closeup", "Extreme Macro Close-Up"}, StyleCase{"steam", "Steam & Heat"},
                      StyleCase{"pastel", "Pastel Cafe / Korean Aesthetic"},
                      StyleCase{"cinematic", "Cinematic Food Film Still"}),
    [](const auto& row) { return std::string(row.param.id); });

TEST_F(FoodTest, EveryStyleHasALineOfItsOwn)
{
    QSet<QString> styleLines;
    for (const QString& style : AiService::foodStyles()) {
        // Cleared each pass so promptLines sees only this style's single task.
        server.clearRequests();
        runTask(AiService::enhanceFoodImage(style, photo));
        const QStringList lines = promptLines();
        ASSERT_EQ(lines.size(), 27);
        styleLines.insert(lines[11]);
    }
    // Twelve distinct lines are needed; two styles sharing text would shrink the set.
    EXPECT_EQ(styleLines.size(), AiService::foodStyles().size());
}

TEST_F(FoodTest, UnknownStyleFallsBackToPlainProfessionalPhotography)
{
    const auto result = runTask(AiService::enhanceFoodImage("baroque", photo));

    ASSERT_TRUE(result);
    const QStringList lines = promptLines();
    ASSERT_EQ(lines.size(), 27);
    // An unknown id falls back to this fixed line while the prompt keeps all 27 lines.
    EXPECT_EQ(lines[11], kStyleLead + "Professional food photography: natural window light, 85mm f/2.8, "
                                      "color-corrected, photorealistic.");
    expectFoodRequest(creates()[0]);
}

class FoodAttempts : public FoodTest, public ::testing::WithParamInterface<RetryCase> {};

// Only a result over 5000 bytes is kept at once: {5001} makes one task with waits {5}; {5000,
// 9000} adds a 2 s pause and a second task, waits {5, 2, 5}, returning 9000 bytes; {5000, 1200}
// returns the smaller second image; {0, 0} returns nothing.
TEST_P(FoodAttempts, SecondRequestTwoSecondsLaterOnlyWithoutAnImageOverTheFloor)
{
    const RetryCase& testCase = GetParam();
    // Replaces the single 6000-byte result queued in SetUp.
    resultSizes(testCase.resultSizes);

    const auto result = runTask(AiService::enhanceFoodImage("steam", photo));

    // Each task is polled once (5 s); the 2 s pause sits between the attempts.
    ASSERT_NO_FATAL_FAILURE(expectRetryOutcome(testCase, creates().size(), waitSeconds(), result));
    for (const auto& create : creates())
        expectFoodRequest(create);
    if (testCase.tasks == 2) {
        // The retry repeats the same prompt word for word.
        EXPECT_EQ(bodyOf(creates()[1])["prompt"], bodyOf(creates()[0])["prompt"]);
    }
    // The retry leaves no console line of its own: every AiService line is the task client's.
    const QStringList clientPrefixes{"kestrova img2img: ", "zarvo ",
                                     "Image response: ", "Image downloaded: "};
    for (const QString& line : log.lines()) {
        // Only lines in the default category are checked; mid(9) drops the nine characters of
        // "default: ".
        if (!line.startsWith(QLatin1String("default: ")))
            continue;
        const QString message = line.mid(9);
        const bool taskClient =
            std::any_of(clientPrefixes.begin(), clientPrefixes.end(),
                        [&message](const QString& prefix) { return message.startsWith(prefix); });
        EXPECT_TRUE(taskClient) << message.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(FirstResults, FoodAttempts,
                         ::testing::Values(RetryCase{"OverTheFloor", {5001}, 1, {5}, 5001},
                                           RetryCase{"AtTheFloor", {5000, 9000}, 2, {5, 2, 5}, 9000},
                                           RetryCase{
                                               "SmallTwiceGivesTheSecond", {5000, 1200}, 2, {5, 2, 5}, 1200},
                                           RetryCase{"RefusedTwice", {0, 0}, 2, {5, 2, 5}, std::nullopt}),
                         [](const auto& row) { return std::string(row.param.name); });

// The image host refuses these bytes, so the first attempt throws before any task exists: one
// upload, no creation, no wait and no second attempt.
TEST_F(FoodTest, ExceptionOfTheFirstAttemptIsNotRetried)
{
    const QByteArray refused("FAIL: the image host refuses this photograph");

    const QString error = failureOf(AiService::enhanceFoodImage("hero", refused));

    EXPECT_EQ(error, "kestrova img2img: upload failed");
    EXPECT_EQ(uploadFolders.size(), 1);
    EXPECT_TRUE(creates().empty());
    EXPECT_TRUE(waitSeconds().empty());
}

TEST_F(FoodTest, ExceptionOfTheSecondAttemptPassesThrough)
{
    // The first attempt's 3000 bytes are under the floor, so a second task is created, and the
    // creation script answers it with 400, which is thrown as is.
    resultSizes({3000});
    server.script("POST", QStringLiteral("/zarvo/generate/image"),
                  {jsonReply(200, R"({"task_id":"task-1"})"), LocalHttpResponse::text(400, "busy kitchen")});

    const QString error = failureOf(AiService::enhanceFoodImage("hero", photo));

    EXPECT_EQ(error, "zarvo image error 400: busy kitchen");
    EXPECT_EQ(creates().size(), 2u);
    // The 5 s poll of the first task and the 2 s pause; the failed creation is never polled.
    EXPECT_EQ(waitSeconds(), (std::vector<long long>{5, 2}));
}

} // namespace
} // namespace velantis::test
