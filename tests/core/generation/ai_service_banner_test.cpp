// Banner ads: the prompt from the style, lighting and format tables, the images and their roles, the
// two attempts, and the face refinement.
#include <QJsonArray>
#include <QJsonObject>
#include <QUrl>

#include "ai_service_fixture.h"
#include "core/generation/ai_service.h"
#include "platform/app_exception.h"
#include "support/retry_case.h"
#include "support/run_task.h"

namespace velantis::test {
namespace {

// Logged when the first banner attempt gives no image; its presence tells the tests whether a
// second task was created.
const QString kRetryLine = QStringLiteral("generateBanner: attempt 1 returned no image, retrying...");
// This line follows the text-to-render block and is used to find where that block ends.
const QString kQualityLine = QStringLiteral(
    "QUALITY: Hyper-realistic fabric & skin. No artifacts, no blur, no watermarks, no placeholder text.");

// Holds the arguments of generateBanner other than the character image, which banner() always
// passes as the bytes "character photo". The defaults give the sale style and the square format,
// and designated initializers override single fields.
struct BannerCall {
    std::optional<QByteArray> garment;
    std::optional<QByteArray> logo;
    QString shopName;
    QString promotion;
    QString note;
    QString style = QStringLiteral("sale");
    QString aspectRatio = QStringLiteral("1:1");
};

// The index of the first line that starts with `prefix`, or -1.
qsizetype lineStarting(const QStringList& lines, const QString& prefix)
{
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(prefix))
            return i;
    }
    return -1;
}

class BannerTest : public AiServiceFixture {
protected:
    // 6000 bytes lies above the size floor, which the retry rows place between 5000 (retried) and
    // 5001 (accepted).
    static constexpr qsizetype kBannerBytes = 6000;

    // Results over the floor unless a test says otherwise, so that one attempt suffices.
    void SetUp() override
    {
        AiServiceFixture::SetUp();
        resultSizes({kBannerBytes});
    }

    // Runs generateBanner to completion. The character photo is passed first and so leads every
    // reference list.
    std::optional<QByteArray> banner(const BannerCall& call)
    {
        return runTask(AiService::generateBanner("character photo", call.garment, call.logo, call.shopName,
                                                 call.promotion, call.note, call.style, call.aspectRatio));
    }

    // The prompt of the only task created, line by line.
    QStringList onlyPromptLines() const
    {
        // Expects exactly one created task. With none it returns an empty list, so callers' index
        // assertions fail instead of reading past the end.
        const auto sent = creates();
        EXPECT_EQ(sent.size(), 1u);
        // Splitting on newline makes each list index the prompt's line number.
        return sent.empty() ? QStringList() : bodyOf(sent[0])["prompt"].toString().split('\n');
    }
};

// The order is checked as well, so a reordering fails as surely as a missing id.
TEST_F(BannerTest, StyleIdsAreTheEighteenInTheirFixedOrder)
{
    EXPECT_EQ(AiService::bannerStyles(),
              QStringList({"sale", "lifestyle", "product", "combo", "genz", "eco", "studio", "lookbook",
                           "typography", "luxury", "glassmorphism", "brutalism", "glitchy", "aurora",
                           "bubble3d", "cinematic", "maximalism", "quiet_luxury"}));
}

// Openings are matched as prefixes after the "CAMPAIGN STYLE: " and "LIGHTING: " labels, and
// endings as suffixes of the lighting line.
struct StyleCase {
    const char* id;
    const char* campaignOpening;
    const char* campaignMark; // a phrase only this row's campaign text holds
    const char* lightingOpening;
    const char* lightingEnding;
};

class BannerStyleRows : public BannerTest, public ::testing::WithParamInterface<StyleCase> {};

TEST_P(BannerStyleRows, StyleChoosesItsCampaignAndLightingLines)
{
    const StyleCase& row = GetParam();
    BannerCall call;
    call.style = QString::fromUtf8(row.id);
    ASSERT_TRUE(banner(call));

    const QStringList lines = onlyPromptLines();
    const qsizetype at = lineStarting(lines, QStringLiteral("CAMPAIGN STYLE: "));
    // With no garment and no logo, the prompt starts with the opening, the format and one role
    // line. That puts the campaign line at index 3, followed by the lighting and camera lines.
    ASSERT_EQ(at, 3);
    const QString campaign = lines[at];
    const QString lighting = lines[at + 1];
    EXPECT_TRUE(
        campaign.startsWith(QStringLiteral("CAMPAIGN STYLE: ") + QString::fromUtf8(row.campaignOpening)))
        << campaign.toStdString();
    EXPECT_TRUE(campaign.contains(QString::fromUtf8(row.campaignMark))) << campaign.toStdString();
    EXPECT_TRUE(lighting.startsWith(QStringLiteral("LIGHTING: ") + QString::fromUtf8(row.lightingOpening)))
        << lighting.toStdString();
    EXPECT_TRUE(lighting.endsWith(QString::fromUtf8(row.lightingEnding))) << lighting.toStdString();
    // The camera line is the same for every style, unknown ones included.
    EXPECT_EQ(lines[at + 2],
              "Camera: 85mm f/1.8-equivalent, creamy bokeh background, professional color grade.");
}

// The last two rows show that an id matching no style falls back to generic campaign and lighting
// lines. The capitalised "Sale" is such an id, so ids are matched case-sensitively.
INSTANTIATE_TEST_SUITE_P(
    Styles, BannerStyleRows,
    ::testing::Values(
        StyleCase{
            "sale", "Big Sale Fashion Banner: bold combination of red, gold, and orange gradients",
            "Button-style CTA text \"SHOP NOW – LIMITED TIME\" at the bottom.",
            "Dramatic high-key commercial lighting:", "overexposed product hero with chromatic contrast."},
        StyleCase{"lifestyle", "Lifestyle Fashion Banner:", "NEW DAILY STYLE",
                  "Natural golden-hour window light", "85mm f/1.8, creamy bokeh background."},
        StyleCase{"product", "Product Focus Fashion Banner:", "NEW ARRIVAL",
                  "Professional butterfly lighting", "Soft boxes both sides."},
        StyleCase{"combo", "Combo Deal Banner: energetic shapes",
                  "Bright promotional tag: \"MUA 2 GIẢM 10%\".", "Bright, energetic commercial lighting",
                  "Dynamic light overlays to separate items."},
        StyleCase{"genz", "Gen Z Streetwear Fashion Banner:", "SHOP THE DROP",
                  "Neon practical lights:", "(let shadows be dark and dramatic)."},
        StyleCase{"eco", "Eco Sustainable Fashion Banner:", "CHOOSE GREEN STYLE", "Soft natural skylight",
                  "Warm organic tones."},
        StyleCase{"studio", "Studio Fashion Banner:", "SHOP THE COLLECTION", "Classic beauty dish main light",
                  "4:1 lighting ratio for sculpted look."},
        StyleCase{"lookbook", "Lookbook Fashion Banner:", "NEW SEASON LOOKBOOK", "Mixed lighting per panel",
                  "cohesive color grading across all panels."},
        StyleCase{"typography", "Typography Fashion Banner:", "UP TO 40% OFF",
                  "Minimal light — graphic-design", "Bold contrast, no soft edges."},
        StyleCase{"luxury", "Luxury Fashion Banner:", "DISCOVER LUXURY", "Low-key dramatic lighting",
                  "Velvet-smooth shadows."},
        StyleCase{"glassmorphism", "Glassmorphism Fashion Banner (2026 trend):",
                  "semi-transparent glass card", "Backlit neon gradient", "Airy bright overall exposure."},
        StyleCase{"brutalism", "Neo-Brutalism Fashion Banner (2026 trend):", "BRUTALLY GOOD FASHION",
                  "Flat harsh direct flash photography", "not lighting."},
        StyleCase{"glitchy", "Glitch Art Fashion Banner (2026 trend):", "GLITCH INTO STYLE",
                  "Practical neon scene lighting", "High contrast digital noise."},
        StyleCase{"aurora", "Aurora Gradient Fashion Banner (viral 2025 trend):", "frosted-glass pill button",
                  "Ethereal ambient glow", "Dreamy overexposed highlights."},
        StyleCase{"bubble3d", "Bubble 3D Type Fashion Banner (viral 2025 trend):", "3D balloon letters",
                  "Flat bright overhead studio light", "toy-store bright."},
        StyleCase{"cinematic", "Cinematic Film Still Fashion Banner (2025 editorial trend):", "title credits",
                  "Cinematic 3-point Rembrandt", "Vignette frame edges."},
        StyleCase{"maximalism", "Maximalism Fashion Banner (2025 trend):", "handwritten accent script",
                  "High-key multi-directional mix", "Every surface glowing with its own light."},
        StyleCase{"quiet_luxury", "Quiet Luxury Fashion Banner (2025 prestige trend): the opposite of loud",
                  "Loro Piana, The Row, or Bottega Veneta. Effortless exclusivity.",
                  "Exceptionally soft single-source north-window daylight",
                  "The light is understated but deliberate."},
        StyleCase{"Sale",
                  "Clean professional Vietnamese fashion promotional banner with stylish typography "
                  "and product showcase.",
                  "", "Soft professional studio lighting, even exposure, color-accurate rendering.", ""},
        StyleCase{"", "Clean professional Vietnamese fashion promotional banner", "",
                  "Soft professional studio lighting", "color-accurate rendering."}),
    [](const auto& row) {
        // GoogleTest rejects an empty parameter name, so the empty id gets a readable one, as does
        // "Sale" to mark it as the unknown capitalised row.
        const std::string id = row.param.id;
        return id == "Sale" ? std::string("UnknownCapitalised") : id.empty() ? std::string("Empty") : id;
    });

// key goes in as the aspect ratio; sentence is expected in the format line and taskRatio in the
// created task's body.
struct FormatCase {
    const char* name;
    QString key;
    QString sentence;
    QString taskRatio;
};

class BannerFormats : public BannerTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(BannerFormats, AspectKeyChoosesTheFormatSentenceAndTheTaskRatio)
{
    const FormatCase& format = GetParam();
    BannerCall call;
    call.aspectRatio = format.key;
    ASSERT_TRUE(banner(call));

    const QStringList lines = onlyPromptLines();
    ASSERT_GE(lines.size(), 2);
    // The format line is always index 1, with the sentence wrapped in a fixed prefix and suffix.
    EXPECT_EQ(lines[1], "Format: " + format.sentence +
                            ". Safe zone: 8% inset all edges. Platform: Facebook/Instagram/Shopee/TikTok.");
    const QJsonObject body = bodyOf(creates()[0]);
    // The resolution and model that follow are the same whatever the key.
    EXPECT_EQ(body["aspect_ratio"], format.taskRatio);
    EXPECT_EQ(body["resolution"], "4k");
    EXPECT_EQ(body["model"], "nano-banana-pro");
}

// An unknown key such as "4:5" falls back to the plain square sentence and a 1:1 task, whereas
// refineBannerFace passes the same key through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Keys, BannerFormats,
    ::testing::Values(
        FormatCase{"Square", "1:1", "perfectly square format, ideal for Instagram/Facebook feed post", "1:1"},
        FormatCase{"Story", "9:16",
                   "tall vertical portrait format, ideal for Instagram/Facebook/TikTok story", "9:16"},
        FormatCase{"Cover", "16:9", "wide horizontal format, ideal for Facebook cover photo or banner ad",
                   "16:9"},
        FormatCase{"Unknown", "4:5", "square format", "1:1"}),
    [](const auto& row) { return std::string(row.param.name); });

// images lists the reference bytes in the order they are uploaded, and the image numbers in
// roleLines must follow that order.
struct RolesCase {
    const char* name;
    bool garment;
    bool logo;
    QStringList roleLines; // between the format line and the campaign style line
    QList<QByteArray> images;
};

class BannerImageRoles : public BannerTest, public ::testing::WithParamInterface<RolesCase> {};

const QString kLogoLine = QStringLiteral(
    "LOGO: Place the shop logo from the provided logo image in the banner. Position: top-left or "
    "bottom-right corner. Size: 10-15% of banner width. Respect transparency and colors of the logo "
    "exactly.");
const QString kCriticalLine = QStringLiteral(
    "CRITICAL: Model wears the EXACT clothing from Image 2. Preserve every detail — color, texture, "
    "stitching, fabric weave, logos, folds. 100% fidelity.");
const QString kModelOnly = QStringLiteral(
    "Image 1 = FASHION MODEL. Use this person as the hero visual. Preserve all clothing details exactly.");
const QString kModelAndGarment =
    QStringLiteral("Image 1 = FASHION MODEL (full body). Image 2 = CLOTHING ITEM (extracted, clean bg).");

TEST_P(BannerImageRoles, RoleLinesNameTheImagesInTheOrderTheyAreSent)
{
    const RolesCase& roles = GetParam();
    BannerCall call;
    if (roles.garment)
        call.garment = QByteArray("garment photo");
    if (roles.logo)
        call.logo = QByteArray("shop logo");
    ASSERT_TRUE(banner(call));

    const QStringList lines = onlyPromptLines();
    const qsizetype campaign = lineStarting(lines, QStringLiteral("CAMPAIGN STYLE: "));
    // An index above 2 guarantees at least one role line between the format line and the campaign
    // line.
    ASSERT_GT(campaign, 2);
    EXPECT_EQ(lines.mid(2, campaign - 2), roles.roleLines);
    EXPECT_EQ(referencesOf(creates()[0]), roles.images);
    // Each reference image is uploaded exactly once.
    EXPECT_EQ(uploadFolders.size(), roles.images.size());
}

// The logo is image 2 without a garment and image 3 with one. The CRITICAL fidelity line appears
// only with a garment, and the logo placement line always comes last.
INSTANTIATE_TEST_SUITE_P(
    Images, BannerImageRoles,
    ::testing::Values(RolesCase{"CharacterOnly", false, false, {kModelOnly}, {"character photo"}},
                      RolesCase{"WithLogo",
                                false,
                                true,
                                {kModelOnly + " Image 2 = SHOP LOGO.", kLogoLine},
                                {"character photo", "shop logo"}},
                      RolesCase{"WithGarment",
                                true,
                                false,
                                {kModelAndGarment, kCriticalLine},
                                {"character photo", "garment photo"}},
                      RolesCase{"WithGarmentAndLogo",
                                true,
                                true,
                                {kModelAndGarment + " Image 3 = SHOP LOGO.", kCriticalLine, kLogoLine},
                                {"character photo", "garment photo", "shop logo"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(BannerTest, CallerTextsLandUnchangedInTheHierarchyAndTextToRenderLines)
{
    // The texts carry quotes, outer spaces and a literal backslash-n (two characters, not a
    // newline), all of which must come through untouched. A backslash-n turned into a newline
    // would change the line count.
    ASSERT_TRUE(banner({.garment = QByteArray("garment photo"),
                        .logo = QByteArray("shop logo"),
                        .shopName = " Lan \"Boutique\" ",
                        .promotion = "Giảm 50% toàn bộ",
                        .note = "tông xanh mint\\n, nền biển ",
                        .style = "luxury",
                        .aspectRatio = "9:16"}));

    const QString prompt = bodyOf(creates()[0])["prompt"].toString();
    EXPECT_FALSE(prompt.endsWith('\n'));
    const QStringList lines = prompt.split('\n');
    // Every optional line is present here; with a garment the roles take two lines.
    ASSERT_EQ(lines.size(), 26);
    EXPECT_EQ(lines[0], "Senior fashion advertising art director at Ogilvy. Create a FINAL production-ready "
                        "banner ad.");
    EXPECT_EQ(lines[8], "DESIGN RULES (mandatory — follow all strictly):");
    // The shop name is put between quotes exactly as given, inner quotes and spaces included.
    EXPECT_EQ(lines[9], "• Visual hierarchy: ①Hero product 55% frame → ②Headline → ③Promo text → ④Shop name "
                        "\" Lan \"Boutique\" \" → ⑤CTA button");
    EXPECT_TRUE(lines[10].startsWith("• COLOR THEORY: 60% dominant background"));
    EXPECT_TRUE(lines[17].startsWith("• MOBILE-FIRST: All elements legible at 375px width."));
    EXPECT_EQ(lines[18], "LANGUAGE: ALL text rendered in the banner MUST be in Vietnamese (tiếng Việt). CTA "
                         "button, headlines, subtext — Vietnamese only. NEVER use English words like \"Shop "
                         "Now\", \"Explore Now\", \"Buy Now\" etc.");
    // The shop name and note lines appear because both are non-empty; the note goes in without
    // quotes.
    EXPECT_EQ(lines.mid(19, 4),
              QStringList({"TEXT TO RENDER:", "Tên shop: \" Lan \"Boutique\" \"",
                           "Headline promo: \"Giảm 50% toàn bộ\" (đậm, nổi bật, năng lượng)",
                           "Ghi chú sáng tạo: tông xanh mint\\n, nền biển "}));
    EXPECT_EQ(lines.mid(23),
              QStringList({kQualityLine,
                           "ANATOMY: Full body must be visible. Hands must be anatomically "
                           "correct — exactly 5 natural fingers per hand, no extra/fused/missing "
                           "fingers.",
                           "Indistinguishable from a top-agency campaign. Make it extraordinary."}));
}

TEST_F(BannerTest, EmptyTextsLeaveEmptyQuotesAndNoTextLines)
{
    // Runs once without and once with a promotion. Clearing requests between runs keeps
    // onlyPromptLines down to this run's single task.
    for (const QString& promotion : {QString(), QStringLiteral("Sale 11.11")}) {
        server.clearRequests();
        BannerCall call;
        call.promotion = promotion;
        ASSERT_TRUE(banner(call));

        const QStringList lines = onlyPromptLines();
        const qsizetype header = lines.indexOf("TEXT TO RENDER:");
        ASSERT_GT(header, 0);
        const qsizetype hierarchy = lineStarting(lines, QStringLiteral("• Visual hierarchy:"));
        ASSERT_GT(hierarchy, 0);
        // An empty shop name still leaves its empty quotes in the hierarchy line.
        EXPECT_TRUE(lines[hierarchy].endsWith("④Shop name \"\" → ⑤CTA button"))
            << lines[hierarchy].toStdString();
        // The header stays even when nothing follows it but the quality line.
        const QStringList expected =
            call.promotion.isEmpty()
                ? QStringList({kQualityLine})
                : QStringList({"Headline promo: \"Sale 11.11\" (đậm, nổi bật, năng lượng)", kQualityLine});
        EXPECT_EQ(lines.mid(header + 1, expected.size()), expected);
        // An empty shop name and note drop their lines entirely.
        EXPECT_FALSE(lines.join('\n').contains("Tên shop:"));
        EXPECT_FALSE(lines.join('\n').contains("Ghi chú sáng tạo:"));
    }
}

class BannerAttempts : public BannerTest, public ::testing::WithParamInterface<RetryCase> {};

TEST_P(BannerAttempts, FirstAnswerOverTheFloorEndsElseTheSecondIsYieldedAsItIs)
{
    const RetryCase& attempt = GetParam();
    // Sets the result size in bytes for each attempt in turn; the rows with zeros end in nullopt.
    resultSizes(attempt.resultSizes);

    const std::optional<QByteArray> image = banner({});

    // Each task is polled once (5 s); a retry waits 2 s in between.
    ASSERT_NO_FATAL_FAILURE(expectRetryOutcome(attempt, creates().size(), waitSeconds(), image));
    // Two tasks mean a retry happened, and the checks below apply only then.
    const bool retried = attempt.tasks == 2;
    EXPECT_EQ(logged(kRetryLine), retried);
    if (retried) {
        const QJsonObject first = bodyOf(creates()[0]);
        const QJsonObject second = bodyOf(creates()[1]);
        // The second task repeats the prompt, ratio and resolution of the first.
        for (const char* member : {"prompt", "aspect_ratio", "resolution"})
            EXPECT_EQ(first[member], second[member]) << member;
        // The retry's reference list holds only the character photo, since the default call has
        // neither garment nor logo.
        EXPECT_EQ(referencesOf(creates()[1]), QList<QByteArray>{"character photo"});
    }
    EXPECT_EQ(log.messages().filter("returned no image").size(), retried ? 1 : 0);
}

// The first result over 5000 bytes ends the call after one task. Otherwise a second task follows
// after waits of 5, 2 and 5 seconds. Its result is returned whatever its size, 1500 bytes
// included, or nullopt when it is missing too.
INSTANTIATE_TEST_SUITE_P(
    Sizes, BannerAttempts,
    ::testing::Values(RetryCase{"FirstJustOverTheFloor", {5001}, 1, {5}, 5001},
                      RetryCase{"FirstAtTheFloorSecondAtTheFloor", {5000, 5000}, 2, {5, 2, 5}, 5000},
                      RetryCase{"FirstAtTheFloorSecondLarge", {5000, 80000}, 2, {5, 2, 5}, 80000},
                      RetryCase{"FirstMissingSecondSmall", {0, 1500}, 2, {5, 2, 5}, 1500},
                      RetryCase{"BothMissing", {0, 0}, 2, {5, 2, 5}, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(BannerTest, ServiceFailuresEndTheBannerAtOnce)
{
    server.script("POST", QStringLiteral("/zarvo/generate/image"),
                  {LocalHttpResponse::text(400, "bad prompt")});
    // try/catch is used rather than EXPECT_THROW so the message can be checked; it carries the
    // HTTP status and the response body.
    try {
        banner({});
        ADD_FAILURE() << "no exception";
    } catch (const AppException& exception) {
        EXPECT_EQ(exception.message(), "zarvo image error 400: bad prompt");
    }
    // The error ends the call after one task, with no retry line and no polling wait.
    EXPECT_EQ(creates().size(), 1u);
    EXPECT_FALSE(logged(kRetryLine));
    EXPECT_TRUE(waitSeconds().empty());
}

TEST_F(BannerTest, FaceRefinementIsOneRequestWithTheKeyUnchangedAndTheAnswerUnchecked)
{
    // "9:16" is a key generateBanner knows and "4:5" one it does not; both reach the task
    // unchanged here.
    for (const QString& key : {QStringLiteral("9:16"), QStringLiteral("4:5")}) {
        // Requests and hosted uploads are cleared so that each round's counts and references cover
        // that round only.
        server.clearRequests();
        hosted.clear();
        // 1500 bytes lies below the banner floor, yet the refinement returns it as it is.
        resultSizes({1500});

        const std::optional<QByteArray> image =
            runTask(AiService::refineBannerFace(key, "finished banner", "character photo"));

        ASSERT_TRUE(image);
        EXPECT_EQ(image->size(), 1500);
        const auto sent = creates();
        ASSERT_EQ(sent.size(), 1u);
        const QJsonObject body = bodyOf(sent[0]);
        EXPECT_EQ(body["aspect_ratio"], key);
        // Refinement asks for 1k, against 4k for the banner itself.
        EXPECT_EQ(body["resolution"], "1k");
        const QString prompt = body["prompt"].toString();
        EXPECT_TRUE(prompt.startsWith("Image 1 is a fashion advertising banner with a model. Image 2 is the "
                                      "CUSTOMER face reference. Task: Replace the face"));
        EXPECT_TRUE(
            prompt.contains("FACE IDENTITY: Copy these features from Image 2 with high accuracy: • Eye "
                            "shape, color, and expression."));
        EXPECT_TRUE(prompt.endsWith("• Output: same size as Image 1, photorealistic, production-ready, "
                                    "natural-looking person."));
        // The refinement prompt is a single line, unlike the banner prompt.
        EXPECT_FALSE(prompt.contains('\n'));
        // The finished banner comes first and the character photo second, matching Image 1 and
        // Image 2 in the prompt.
        EXPECT_EQ(referencesOf(sent[0]), (QList<QByteArray>{"finished banner", "character photo"}));
    }
    EXPECT_FALSE(logged(kRetryLine));
}

TEST_F(BannerTest, FaceRefinementYieldsNoneWithoutRetrying)
{
    // The only task yields no image.
    resultSizes({0});

    EXPECT_FALSE(runTask(AiService::refineBannerFace("1:1", "finished banner", "character photo")));
    EXPECT_EQ(creates().size(), 1u);
    // A single 5-second poll and no 2-second retry wait.
    EXPECT_EQ(waitSeconds(), std::vector<long long>{5});
}

} // namespace
} // namespace velantis::test
