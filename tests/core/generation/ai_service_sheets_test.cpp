// Pose grids, single poses, expression sheets and photo-booth prints: prompt, images and ratio of
// each request.
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include <algorithm>
#include <functional>

#include "ai_service_fixture.h"
#include "core/generation/ai_service.h"
#include "core/generation/photobox_style.h"
#include "support/run_task.h"

namespace velantis::test {
namespace {

// Two different byte strings, so the order of references in a task can be checked against
// face-then-clothing.
const QByteArray kFace = "face photo";
const QByteArray kClothing = "clothing photo";

// Adds helpers on top of the fixture for reading back the one image-generation task that a call
// sends, and for clearing that record between calls made in a loop.
class SheetTest : public AiServiceFixture {
protected:
    // The only task created, with the bytes behind its references in the task's order.
    struct Sent {
        QJsonObject body;
        QString prompt;
        QList<QByteArray> images;
    };

    // Reads the requests logged at the image-generation endpoint and expects exactly one. With
    // none, it returns an empty Sent, so later checks fail on values instead of indexing past the
    // end. Body, prompt and reference bytes all come from that single request through the
    // fixture's bodyOf and referencesOf.
    Sent onlyTask() const
    {
        const auto creates = server.receivedAt("/zarvo/generate/image");
        EXPECT_EQ(creates.size(), 1u);
        if (creates.empty())
            return {};
        return {bodyOf(creates[0]), bodyOf(creates[0])["prompt"].toString(), referencesOf(creates[0])};
    }

    // Both the server log and the hosted files are cleared. Without this, a second call inside one
    // test would leave two create requests, and onlyTask would fail its count check.
    void resetRequests()
    {
        server.clearRequests();
        hosted.clear();
    }
};

// One row per sheet kind. The name becomes the test suffix, run starts the generation, images are
// the expected references in order, and opening and closing are the fixed start and end of the
// prompt.
struct SheetCase {
    const char* name;
    // Each row holds a lambda rather than a task, so every test instance starts a fresh coroutine
    // with that kind's own arguments.
    std::function<QCoro::Task<std::optional<QByteArray>>()> run;
    QList<QByteArray> images;
    QString ratio;
    QString opening;
    QString closing;
};

class SheetKinds : public SheetTest, public ::testing::WithParamInterface<SheetCase> {};

// Every kind sends a single task with the face reference first, followed by clothing when the kind
// takes it, at a fixed resolution and model and at the ratio of that kind.
TEST_P(SheetKinds, OneRequestWithTheFaceFirstAtItsRatio)
{
    const SheetCase& sheet = GetParam();
    const std::optional<QByteArray> image = runTask(sheet.run());

    // The answer is yielded as it is, below any feature floor.
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), kResultImageBytes);
    const Sent sent = onlyTask();
    EXPECT_EQ(sent.images, sheet.images);
    EXPECT_EQ(sent.body["aspect_ratio"], sheet.ratio);
    EXPECT_EQ(sent.body["resolution"], "1k");
    EXPECT_EQ(sent.body["model"], "nano-banana-pro");
    EXPECT_TRUE(sent.prompt.startsWith(sheet.opening)) << sent.prompt.toStdString();
    EXPECT_TRUE(sent.prompt.endsWith(sheet.closing)) << sent.prompt.toStdString();
    // A single recorded wait of 5 seconds; a retry or a second status poll would add more entries.
    EXPECT_EQ(waitSeconds(), std::vector<long long>{5});
}

// The name lambda turns each row's name into the test-name suffix, for example SheetKinds/Grid.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SheetKinds,
    ::testing::Values(
        SheetCase{"Grid",
                  [] { return AiService::generateMultiAngleGrid(kFace, kClothing); },
                  {kFace, kClothing},
                  "9:16",
                  "Create a single image that is a 3-column by 2-row photo grid (6 panels total) of the SAME "
                  "person wearing the SAME outfit. Image 1 is the FACE REFERENCE",
                  "The person in the output IS the person in Image 1. Same clothing as Image 2 in ALL 6 "
                  "panels."},
        SheetCase{"Pose",
                  [] { return AiService::generateMultiAnglePose(kFace, kClothing, "Jumping."); },
                  {kFace, kClothing},
                  "9:16",
                  "Ultra-high quality 4K fashion photography on pure white studio background. Image 1 is the "
                  "FACE REFERENCE",
                  "high fashion magazine quality. CRITICAL: Face must match Image 1 exactly."},
        SheetCase{
            "Expressions",
            [] { return AiService::generateExpressionSheet(kFace); },
            {kFace},
            "4:3",
            "A photorealistic facial expression and angle reference sheet. Image 1 is the FACE REFERENCE",
            "no morphing, no face change. Ultra high detail, sharp focus, 4K resolution, photorealistic."}),
    [](const auto& row) { return std::string(row.param.name); });

// Covers a pose with leading and trailing spaces, quotes and a newline, and also an empty pose.
// Both must appear exactly between the fixed pieces, so the pose is neither trimmed nor escaped.
TEST_F(SheetTest, PoseTextIsInsertedUnchangedBetweenTheFixedPieces)
{
    for (const QString& pose : {QStringLiteral("  Leaning on a wall, \"arms\" crossed.\n "), QString()}) {
        resetRequests();
        ASSERT_TRUE(runTask(AiService::generateMultiAnglePose(kFace, kClothing, pose)));

        const QString prompt = onlyTask().prompt;
        const QString before = QStringLiteral("Generate a full-body fashion photo: ");
        const QString after = QStringLiteral(" REQUIREMENTS: Pure white background (#FFFFFF)");
        // Counting the lead-in makes sure it appears only once, even when the pose is empty and
        // the two fixed pieces nearly touch.
        EXPECT_EQ(prompt.count(before), 1);
        EXPECT_TRUE(prompt.contains(before + pose + after)) << prompt.toStdString();
    }
}

// The index passed to generatePhotoboxStrip, plus the label, ratio, opening sentence and body
// start expected for that index.
struct BoothCase {
    int index;
    QString label;
    QString ratio;
    QString opening;
    QString bodyStart;
};

class BoothStyles : public SheetTest, public ::testing::WithParamInterface<BoothCase> {};

// The face block shared by every booth style. The test finds it once and checks that the style's
// body starts right after its end.
const QString kFaceBlockStart =
    QStringLiteral("Image 1 is the FACE REFERENCE — this is the EXACT face to use "
                   "in ALL photos.");
const QString kFaceBlockEnd =
    QStringLiteral("The person in the output IS the person in Image 1 — no morphing, "
                   "no face change.");

TEST_P(BoothStyles, IndexChoosesTheRowAroundTheFaceBlockAndTheRatio)
{
    const BoothCase& booth = GetParam();
    ASSERT_TRUE(runTask(AiService::generatePhotoboxStrip(kFace, std::nullopt, booth.index)));

    const Sent sent = onlyTask();
    EXPECT_EQ(sent.body["aspect_ratio"], booth.ratio);
    EXPECT_EQ(sent.body["resolution"], "1k");
    EXPECT_EQ(sent.images, QList<QByteArray>{kFace});
    // Opening sentence, face block and body follow each other directly.
    EXPECT_TRUE(sent.prompt.startsWith(booth.opening)) << sent.prompt.toStdString();
    const qsizetype faceBlock = sent.prompt.indexOf(kFaceBlockStart);
    // A position above 0 means an opening sentence comes before the face block; 147 then checks
    // that a single space separates the two.
    ASSERT_GT(faceBlock, 0);
    EXPECT_TRUE(sent.prompt.left(faceBlock).endsWith(' '));
    EXPECT_EQ(sent.prompt.count(kFaceBlockStart), 1);
    EXPECT_TRUE(sent.prompt.contains(kFaceBlockEnd + booth.bodyStart)) << sent.prompt.toStdString();
    // The index is clamped into 0..9 the way the rows are chosen: -1 becomes 0 and 10 becomes 9.
    // Only row 1 ends with the film sentence, so index 10 is expected to end with "4K
    // resolution.".
    const bool filmStyle = std::clamp(booth.index, 0, 9) == 1;
    EXPECT_TRUE(sent.prompt.endsWith(filmStyle ? "film photography aesthetic." : "4K resolution."));
    // QList::value gives an empty string outside the list, so clamping to kCount - 1 keeps a real
    // label for index 10 ("Season Theme").
    EXPECT_EQ(PhotoboxStyle::labels().value(std::clamp(booth.index, 0, PhotoboxStyle::kCount - 1)),
              booth.label);
}

// Shared openings for the rows that reuse them: -1 and 0 share the first, and 9 and 10 share the
// season opening.
const QString kLifeFourCutOpening = QStringLiteral(
    "A classic Korean 인생네컷 (Life Four Cut) vertical photo strip printed on glossy paper. ");
const QString kSeasonOpening = QStringLiteral(
    "A Korean seasonal concept photobooth collection — 4 different themed photo prints arranged together. ");

INSTANTIATE_TEST_SUITE_P(
    Indexes, BoothStyles,
    ::testing::Values(
        BoothCase{-1, "Life Four Cut", "3:4", kLifeFourCutOpening,
                  " The strip has exactly 4 square photo frames"},
        BoothCase{0, "Life Four Cut", "3:4", kLifeFourCutOpening,
                  " The strip has exactly 4 square photo frames"},
        BoothCase{1, "Haru Film", "3:4", "A Korean 하루필름 (Haru Film) retro film photobooth strip",
                  " The strip has 4 vertical photo frames and lies on a wooden table."},
        BoothCase{2, "Photoism Grid", "1:1",
                  "A Korean Photoism style 2x2 grid photo print on a pastel surface. Image 1",
                  " Square print with 4 photos arranged in a 2x2 grid layout. Top-left: bright smile"},
        BoothCase{3, "Sticker Sheet", "1:1", "A Korean 스티커 사진 (Sticker Sheet) photobooth print",
                  " A small sticker sheet with 8 tiny repeated photos arranged in a 2x4 grid."},
        BoothCase{4, "High-Angle Strip", "3:4", "A Korean 돈룩업 (High-Angle Strip) photobooth strip",
                  " The strip has 3 photo frames stacked vertically, each taken from a high angle"},
        BoothCase{5, "Photo Gray", "3:4",
                  "A premium Korean 포토그레이 (Photo Gray) portrait photobooth strip.",
                  " The strip has 4 photo frames stacked vertically, each on a deep charcoal seamless"},
        BoothCase{6, "Black & White", "3:4", "A Korean 흑백 사진 (Black & White) artistic portrait",
                  " The strip has 4 black-and-white photo frames stacked vertically."},
        BoothCase{7, "Neon Glow", "3:4", "A Korean 네온 포토 (Neon Glow) club-style photobooth strip.",
                  " The strip has 4 photo frames stacked vertically against a near-black background"},
        BoothCase{8, "Idol Frame", "1:1", "A Korean 아이돌 프레임 (Idol Frame) concert fan photobooth print.",
                  " One large print inside an idol-fan concert frame"},
        BoothCase{
            9, "Season Theme", "1:1", kSeasonOpening,
            " Four separate small photo prints arranged in a 2x2 layout on a light wooden surface: Print "
            "1 (SPRING 봄)"},
        // Past the end the last row is used, but the ratio follows the index as given.
        BoothCase{10, "Season Theme", "3:4", kSeasonOpening, " Four separate small photo prints"}),
    [](const auto& row) {
        // A minus sign is not allowed in a test name, so index -1 is named Minus1.
        return row.param.index < 0 ? std::string("Minus1") : "Index" + std::to_string(row.param.index);
    });

// Style 5 is run without clothing and then with it. The clothing sentence must land between the
// face sentences and the rule, and Image 2 must become the second reference.
TEST_F(SheetTest, BoothClothingAddsItsSentenceToTheFaceBlockAndComesSecond)
{
    const QString faceSentences = QStringLiteral("moles, freckles, every single detail. ");
    const QString rule = QStringLiteral("ABSOLUTE RULE: The face in EVERY photo must be 100% IDENTICAL");
    const QString clothingSentence = QStringLiteral("The person wears the exact clothing from Image 2 in all "
                                                    "photos. ");

    ASSERT_TRUE(runTask(AiService::generatePhotoboxStrip(kFace, std::nullopt, 5)));
    const Sent without = onlyTask();
    EXPECT_TRUE(without.prompt.contains(faceSentences + rule));
    EXPECT_FALSE(without.prompt.contains("Image 2"));
    EXPECT_EQ(without.images, QList<QByteArray>{kFace});

    resetRequests();
    ASSERT_TRUE(runTask(AiService::generatePhotoboxStrip(kFace, kClothing, 5)));
    const Sent with = onlyTask();
    EXPECT_TRUE(with.prompt.contains(faceSentences + clothingSentence + rule));
    EXPECT_EQ(with.images, (QList<QByteArray>{kFace, kClothing}));
    // Removing the clothing sentence gives back exactly the prompt sent without clothing, so the
    // clothing input changes nothing else in the text.
    EXPECT_EQ(QString(with.prompt).remove(clothingSentence), without.prompt);
}

TEST_F(SheetTest, NoUsableImageIsNoneNotAnError)
{
    // The result download now returns 900 bytes of text, which neither call accepts as an image.
    server.route("GET", QStringLiteral("/files/result.png"),
                 [](const LocalHttpRequest&) { return LocalHttpResponse::text(200, QByteArray(900, 'x')); });

    EXPECT_FALSE(runTask(AiService::generateExpressionSheet(kFace)));
    EXPECT_FALSE(runTask(AiService::generatePhotoboxStrip(kFace, kClothing, 0)));
    // Both calls still sent their task (two creates), yet each yields an empty optional instead of
    // failing.
    EXPECT_EQ(server.receivedAt("/zarvo/generate/image").size(), 2u);
}

} // namespace
} // namespace velantis::test
