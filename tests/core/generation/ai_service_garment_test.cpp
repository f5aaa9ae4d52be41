// Garment classification and analysis, garment cut-outs, try-on and face replacement.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>

#include <optional>
#include <ostream>
#include <utility>
#include <vector>

#include "ai_service_fixture.h"
#include "core/app/env_loader.h"
#include "core/generation/ai_service.h"
#include "core/generation/groq_service.h"
#include "platform/app_exception.h"
#include "support/run_task.h"

namespace velantis::test {
namespace {

// Relative to the chat base URL that SetUp points at the server's /openai/v1, so every chat
// request lands on this route.
const QString kChatPath = QStringLiteral("/openai/v1/chat/completions");
// Message of the exception raised once every configured key and vision model has failed; analysis
// passes it on, classification turns it into the dress fallback.
const QString kAllVisionFailed = QStringLiteral("Groq vision: tất cả key/model đều thất bại");
// Raised when the dressed image of step 1 is missing or under the feature floor; step 2 has its
// own message below.
const QString kStep1Failure = QStringLiteral("Try-on step 1 failed (null or too small)");
const QString kStep2Failure = QStringLiteral("Ghép ảnh nhân vật vào nền thất bại. Vui lòng thử lại.");
// The first sentence of every step-1 prompt; the optional model description follows it directly.
const QString kTryonOpening = QStringLiteral(
    "Full body portrait fashion photo: dress the FEMALE MODEL from image 1 in the exact clothing from "
    "image 2. ");

// The scripted server also stands in for the chat service, with one key configured.
class GarmentTest : public AiServiceFixture {
protected:
    // The chat lines are parsed after the base SetUp, whose environment reset would otherwise drop
    // them, and the chat service is first reset with an empty key list.
    void SetUp() override
    {
        AiServiceFixture::SetUp();
        GroqService::resetForTesting(QStringList());
        EnvLoader::instance().parseEnv(
            QStringLiteral("GROQ_BASE_URL=%1/openai/v1\nGROQ_API_KEY_1=chat-key\n").arg(server.origin()));
        // Dress is also the fallback category, so tests that check a category set their own
        // answer.
        answerWith(QStringLiteral("dress"));
    }

    // Replaces the chat route with a completion holding one choice whose message content is
    // exactly this text, for every later request.
    void answerWith(const QString& content)
    {
        server.route("POST", kChatPath, [content](const LocalHttpRequest&) {
            const QJsonObject message{{"role", "assistant"}, {"content", content}};
            const QJsonObject answer{
                {"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}}}}};
            return LocalHttpResponse::json(200, QJsonDocument(answer));
        });
    }

    // Every chat request then gets a 500, so each key and model attempt fails.
    void chatRefuses()
    {
        server.route("POST", kChatPath,
                     [](const LocalHttpRequest&) { return jsonReply(500, R"({"error":"down"})"); });
    }

    // The image part and the instruction of the first vision request.
    std::pair<QString, QString> visionRequest() const
    {
        // Reads the first chat request only: messages[0].content[0] holds the image address and
        // content[1] the text; with no request recorded both come back empty.
        const auto chats = server.receivedAt(kChatPath);
        if (chats.empty())
            return {};
        const QJsonArray content =
            bodyOf(chats.front())["messages"].toArray().at(0).toObject()["content"].toArray();
        return {content.at(0).toObject()["image_url"].toObject()["url"].toString(),
                content.at(1).toObject()["text"].toString()};
    }

    QString promptOf(size_t task) const
    {
        const auto sent = creates();
        // An index past the recorded creations gives an empty string instead of going out of
        // range.
        return task < sent.size() ? bodyOf(sent[task])["prompt"].toString() : QString();
    }

    const QByteArray image = QByteArray("garment photo bytes");
};

// ---- Classification ---------------------------------------------------------------------------

struct ClassifyCase {
    // One chat answer, the category expected back and the console line it must leave.
    const char* name;
    QString answer;
    QString category;
    QString line;

    friend void PrintTo(const ClassifyCase& row, std::ostream* out) { *out << row.name; }
};

class ClassificationAnswers : public GarmentTest, public ::testing::WithParamInterface<ClassifyCase> {};

// The answer is lowered and stripped to a-z and underscores, then compared whole with the known
// ids; no match gives dress. "**T_Shirt**" becomes t_shirt, "ao dai" becomes aodai and falls back,
// "ÁO_DAI" loses its accented letter and becomes o_dai.
TEST_P(ClassificationAnswers, AreReducedToLowerCaseLettersAndUnderscoresThenMatchedExactly)
{
    answerWith(GetParam().answer);

    // The MIME type is the caller's and reaches the data URI unchanged.
    EXPECT_EQ(runTask(AiService::classifyClothing(image, QStringLiteral("image/png"))), GetParam().category);
    // Joining all captured lines into the failure message shows what was logged instead.
    EXPECT_TRUE(logged(GetParam().line)) << log.lines().join('\n').toStdString();
}

// homewear_male is accepted although the instruction never offers it.
INSTANTIATE_TEST_SUITE_P(
    Answers, ClassificationAnswers,
    ::testing::Values(ClassifyCase{"WordWithFullStop", "Office.", "office", "Clothing classified: office"},
                      ClassifyCase{"MarkupAndCapitals", "**T_Shirt**", "t_shirt",
                                   "Clothing classified: t_shirt"},
                      ClassifyCase{"NotOfferedButKnown", "homewear_male", "homewear_male",
                                   "Clothing classified: homewear_male"},
                      ClassifyCase{"BlankInsideLosesTheBlank", "ao dai", "dress",
                                   "Unknown category \"aodai\", fallback to dress"},
                      ClassifyCase{"HyphenDropped", "sun-protection", "dress",
                                   "Unknown category \"sunprotection\", fallback to dress"},
                      ClassifyCase{"SentenceIsNoId", "The category is yoga", "dress",
                                   "Unknown category \"thecategoryisyoga\", fallback to dress"},
                      ClassifyCase{"AccentedLettersDropped", "ÁO_DAI", "dress",
                                   "Unknown category \"o_dai\", fallback to dress"},
                      ClassifyCase{"Empty", "", "dress", "Unknown category \"\", fallback to dress"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(GarmentTest, ClassificationSendsTheImageWithTheCallersTypeAndOffersEightCategories)
{
    answerWith(QStringLiteral("yoga"));
    runTask(AiService::classifyClothing(image, QStringLiteral("image/webp")));

    const auto [imageUrl, instruction] = visionRequest();
    // The image goes as a data URI built with the caller's type, here image/webp, ahead of a
    // twelve-line instruction.
    EXPECT_EQ(imageUrl, QStringLiteral("data:image/webp;base64,") + QString::fromLatin1(image.toBase64()));
    const QStringList lines = instruction.split('\n');
    ASSERT_EQ(lines.size(), 12);
    EXPECT_EQ(lines.front(), "Classify this clothing image into EXACTLY ONE category. Reply with ONLY the "
                             "category name, nothing else.");
    EXPECT_EQ(lines[1],
              "Categories: ao_dai, yoga, sun_protection, office, middle_aged, homewear, t_shirt, dress");
    EXPECT_EQ(lines[2], "Rules:");
    EXPECT_EQ(lines[3], "- ao_dai: Vietnamese traditional ao dai");
    EXPECT_EQ(lines[10], "- dress: dress, skirt, one-piece, gown, jumpsuit");
    EXPECT_EQ(lines.back(), "Reply with ONE word only.");
    // The eight offered ids leave out homewear_male.
    EXPECT_FALSE(instruction.contains("homewear_male"));
}

TEST_F(GarmentTest, ClassificationFallsBackToDressWhenEveryVisionRequestFails)
{
    chatRefuses();

    EXPECT_EQ(runTask(AiService::classifyClothing(image, QStringLiteral("image/png"))), "dress");
    // One key, three vision models.
    EXPECT_EQ(server.receivedAt(kChatPath).size(), 3u);
    // Even after every vision request fails, dress is returned, and the log quotes the exception
    // as "Exception: " plus its message.
    EXPECT_TRUE(logged(QStringLiteral("classifyClothing failed: Exception: ") + kAllVisionFailed +
                       QStringLiteral(", fallback to dress")))
        << log.lines().join('\n').toStdString();
}

// ---- Analysis ---------------------------------------------------------------------------------

struct AnalysisCase {
    const char* name;
    QString answer;
    QString en;
    QString vi;
    QString category;

    friend void PrintTo(const AnalysisCase& row, std::ostream* out) { *out << row.name; }
};

class AnalysisAnswers : public GarmentTest, public ::testing::WithParamInterface<AnalysisCase> {};

TEST_P(AnalysisAnswers, KeepTheNonBlankLinesAndSearchTheThirdForACategory)
{
    answerWith(GetParam().answer);

    const ClothingAnalysis analysis = runTask(AiService::analyzeClothing(image));

    EXPECT_EQ(analysis.en, GetParam().en);
    EXPECT_EQ(analysis.vi, GetParam().vi);
    EXPECT_EQ(analysis.category, GetParam().category);
    // The category is logged whether found or the fallback.
    EXPECT_TRUE(logged(QStringLiteral("Clothing category: ") + GetParam().category));
}

INSTANTIATE_TEST_SUITE_P(
    Answers, AnalysisAnswers,
    ::testing::Values(
        AnalysisCase{"LabelsAreKept",
                     "Line 1 (EN): wearing a red gown\nLine 2 (VI): Mặc đầm đỏ\nLine 3 (CATEGORY): Office",
                     "Line 1 (EN): wearing a red gown", "Line 2 (VI): Mặc đầm đỏ", "office"},
        AnalysisCase{"TwoLinesGiveDress", "wearing yoga pants\nMặc quần yoga", "wearing yoga pants",
                     "Mặc quần yoga", "dress"},
        AnalysisCase{"EarlierIdWinsOverLaterOne", "wearing a set\nMặc đồ bộ\nt_shirt or homewear",
                     "wearing a set", "Mặc đồ bộ", "homewear"},
        AnalysisCase{"BlankLinesSkippedAndLinesTrimmed",
                     "  wearing a green hoodie  \n\n \t\nMặc áo hoodie xanh \r\n\n  SUN_PROTECTION jacket",
                     "wearing a green hoodie", "Mặc áo hoodie xanh", "sun_protection"},
        AnalysisCase{"OneLineServesBoth", "wearing a silk scarf", "wearing a silk scarf",
                     "wearing a silk scarf", "dress"},
        AnalysisCase{"NoIdInTheThirdLine", "wearing a skirt\nMặc chân váy\nskirt", "wearing a skirt",
                     "Mặc chân váy", "dress"},
        AnalysisCase{"MaleHomewearReadsAsHomewear", "wearing pyjamas\nMặc đồ ngủ\nhomewear_male",
                     "wearing pyjamas", "Mặc đồ ngủ", "homewear"},
        AnalysisCase{"OnlyTheThirdLineCounts", "wearing a\nMặc\nsomething\nyoga", "wearing a", "Mặc",
                     "dress"},
        AnalysisCase{"EmptyAnswer", "", "", "", "dress"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(GarmentTest, AnalysisSendsAJpegWithTheThreeLinePrompt)
{
    // Analysis takes no MIME type and always labels the image image/jpeg, sending a 27-line
    // instruction with blanks at indexes 7, 12 and 22.
    runTask(AiService::analyzeClothing(image));

    const auto [imageUrl, instruction] = visionRequest();
    EXPECT_EQ(imageUrl, QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(image.toBase64()));
    const QStringList lines = instruction.split('\n');
    ASSERT_EQ(lines.size(), 27);
    EXPECT_EQ(lines[0], "You are a fashion expert. Analyze this clothing item in the image.");
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "Respond with EXACTLY 3 lines:");
    EXPECT_EQ(lines[9], "Line 1 (EN): English description for video prompt. Format: "
                        "\"wearing a [detailed clothing description]\"");
    EXPECT_EQ(lines[10], QStringLiteral("Line 2 (VI): Vietnamese description for display. Format: "
                                        "\"Mặc [mô tả chi tiết quần áo]\""));
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], "Categories guide:");
    EXPECT_EQ(lines[14], QStringLiteral("- ao_dai = áo dài truyền thống Việt Nam"));
    EXPECT_EQ(lines[21], QStringLiteral("- dress = váy, đầm, skirt"));
    EXPECT_EQ(lines[22], "");
    EXPECT_EQ(lines[23], "Example:");
    EXPECT_TRUE(lines[25].startsWith(QStringLiteral("Mặc một chiếc đầm dạ hội")));
    // The example block ends with the category line dress.
    EXPECT_EQ(lines.back(), "dress");
}

TEST_F(GarmentTest, AnalysisPassesTheVisionFailureOn)
{
    chatRefuses();

    // Unlike classification, analysis has no fallback: the all-failed exception reaches the caller
    // unchanged.
    EXPECT_EQ(failureOf(AiService::analyzeClothing(image)), kAllVisionFailed);
}

// ---- Single-task operations ---------------------------------------------------------------------

using SingleTask = QCoro::Task<std::optional<QByteArray>> (*)(QByteArray, QByteArray);

// One operation adapted to take two images; references is how many of them its task must carry, in
// order.
struct SingleTaskCase {
    const char* name;
    SingleTask run;
    int references;
    QString opening;
    QString closing;
    QString line; // the console line that announces it, or ""

    friend void PrintTo(const SingleTaskCase& row, std::ostream* out) { *out << row.name; }
};

class SingleTaskOperations : public GarmentTest, public ::testing::WithParamInterface<SingleTaskCase> {};

// Each operation creates one 9:16, 1k task and returns whatever the download holds.
TEST_P(SingleTaskOperations, SendOneNineBySixteenTaskAndReturnTheAnswerUnchecked)
{
    const SingleTaskCase& operation = GetParam();
    // 1500 bytes, under every feature floor.
    resultSizes({1500});
    const QByteArray first("first image");
    const QByteArray second("second image");

    const std::optional<QByteArray> result = runTask(operation.run(first, second));

    // Below every feature floor, yet handed back: the callers check the size.
    ASSERT_TRUE(result);
    EXPECT_EQ(result->size(), 1500);
    ASSERT_EQ(creates().size(), 1u);
    const QJsonObject body = bodyOf(creates()[0]);
    EXPECT_EQ(body["aspect_ratio"], "9:16");
    EXPECT_EQ(body["resolution"], "1k");
    // A one-reference operation sends only the first image, a two-reference one sends first then
    // second, read back through the hosted bytes.
    const QList<QByteArray> expected =
        operation.references == 1 ? QList<QByteArray>{first} : QList<QByteArray>{first, second};
    EXPECT_EQ(referencesOf(creates()[0]), expected);
    const QString prompt = body["prompt"].toString();
    EXPECT_TRUE(prompt.startsWith(operation.opening)) << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith(operation.closing)) << prompt.toStdString();
    if (!operation.line.isEmpty()) {
        EXPECT_TRUE(logged(operation.line));
    }
}

TEST_P(SingleTaskOperations, GiveNoneWhenTheTaskFails)
{
    // A failed task status gives an empty optional rather than an exception.
    server.route("GET", QStringLiteral("/zarvo/status/"),
                 [](const LocalHttpRequest&) { return jsonReply(200, R"({"status":"failed"})"); });

    EXPECT_FALSE(runTask(GetParam().run(QByteArray("first image"), QByteArray("second image"))));
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SingleTaskOperations,
    ::testing::Values(
        SingleTaskCase{
            "ExtractClothing",
            [](QByteArray photo, QByteArray) {
                // The second image is ignored and the MIME type is fixed at image/png.
                return AiService::extractClothingOnly(photo, QStringLiteral("image/png"));
            },
            1,
            QStringLiteral("Look at the reference image carefully. Identify EVERY piece of clothing "
                           "the person is wearing — top, bottom, outerwear, shoes, accessories."),
            QStringLiteral("6. If the person wears a cream sweater, the result must show that "
                           "EXACT cream sweater — not a jacket, not a different color."),
            {}},
        SingleTaskCase{"RemoveBackground",
                       [](QByteArray photo, QByteArray) { return AiService::removeBackgroundPublic(photo); },
                       1,
                       QStringLiteral("Remove the background from this image completely. Keep ONLY the main "
                                      "subject (clothing/person/object) with perfect edges."),
                       QStringLiteral("Maintain all original details, colors, and quality. Sharp edges, no "
                                      "artifacts."),
                       {}},
        SingleTaskCase{
            "CustomerFace",
            [](QByteArray target, QByteArray face) { return AiService::applyCustomerFace(target, face); }, 2,
            QStringLiteral("Replace ONLY the face and head in image 1 with the face from image 2. "
                           "Keep 100% identical: body shape, clothing, background, pose — do NOT "
                           "change any background element. IMPORTANT — Relight"),
            QStringLiteral("not pasted on top. Natural seamless blending, professional fashion "
                           "photography, photorealistic, sharp focus."),
            QStringLiteral("Selfie face swap: applying customer face...")}),
    [](const auto& row) { return std::string(row.param.name); });

// ---- Try-on -------------------------------------------------------------------------------------

class TryonTest : public GarmentTest {
protected:
    // The service takes background, clothing, composite prompt, model, description and bust prompt
    // in that order; only the last three vary between tests.
    QCoro::Task<QByteArray> tryon(std::optional<QString> compositePrompt = std::nullopt,
                                  QString description = {}, std::optional<QString> bustPrompt = std::nullopt)
    {
        return AiService::generateTryonImage(background, clothing, compositePrompt, model, description,
                                             bustPrompt);
    }

    const QByteArray background = QByteArray("background scene");
    const QByteArray clothing = QByteArray("clothing photo");
    const QByteArray model = QByteArray("model photo");
};

struct DressPromptCase {
    const char* name;
    QString description;
    std::optional<QString> bustPrompt;

    friend void PrintTo(const DressPromptCase& row, std::ostream* out) { *out << row.name; }
};

class TryonDressPrompt : public TryonTest, public ::testing::WithParamInterface<DressPromptCase> {};

// A description adds "The female model is: <description>. " once, between the opening and the
// CRITICAL sentence; a bust sentence sits after "cut, and design details." with one space on each
// side; the log reports bustEnhance true or false.
TEST_P(TryonDressPrompt, PutsTheDescriptionAfterTheOpeningAndTheBustSentenceBeforeTheClosing)
{
    const DressPromptCase& row = GetParam();
    // Both steps need at least 5000 bytes, so 6000 and 7000 let the try-on finish.
    resultSizes({6000, 7000});

    runTask(tryon(std::nullopt, row.description, row.bustPrompt));

    const QString prompt = promptOf(0);
    const QString described =
        row.description.isEmpty() ? QString() : "The female model is: " + row.description + ". ";
    EXPECT_TRUE(prompt.startsWith(kTryonOpening + described +
                                  QStringLiteral("CRITICAL — she is a WOMAN, female, feminine figure")))
        << prompt.toStdString();
    // Counted over the whole prompt, so no other block may repeat the description.
    EXPECT_EQ(prompt.count(QStringLiteral("The female model is")), row.description.isEmpty() ? 0 : 1);
    const QString bust = row.bustPrompt ? QStringLiteral(" ") + *row.bustPrompt : QString();
    EXPECT_TRUE(prompt.contains(QStringLiteral("cut, and design details.") + bust +
                                QStringLiteral(" Full body shot head to toe including legs and shoes. ")))
        << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith(QStringLiteral("multiple people, cartoon, illustration, male person.")));
    EXPECT_TRUE(logged(QStringLiteral("Try-on step 1: dressing model in clothing... bustEnhance=") +
                       (row.bustPrompt ? "true" : "false")));
}

INSTANTIATE_TEST_SUITE_P(
    Variants, TryonDressPrompt,
    ::testing::Values(DressPromptCase{"Plain", {}, std::nullopt},
                      DressPromptCase{"Described", QStringLiteral("slim, long black hair"), std::nullopt},
                      DressPromptCase{"Bust", {}, QStringLiteral("Fuller bust, fitted bodice.")},
                      DressPromptCase{"DescribedAndBust", QStringLiteral("petite, short bob"),
                                      QStringLiteral("Fuller bust, fitted bodice.")}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(TryonTest, DressesTheModelThenPlacesTheDressedImageIntoTheBackground)
{
    // Step 1 downloads 6000 'A' bytes, step 2 downloads 7000 'B' bytes.
    resultSizes({6000, 7000});

    const QByteArray result = runTask(tryon());

    EXPECT_EQ(result, QByteArray(7000, 'B'));
    ASSERT_EQ(creates().size(), 2u);
    // Step 1 sends the model first, then the clothing.
    EXPECT_EQ(referencesOf(creates()[0]), (QList<QByteArray>{model, clothing}));
    // Step 2 sends the step-1 image, uploaded again to the image host, then the background,
    // matching the built-in prompt's image 1 and image 2.
    EXPECT_EQ(referencesOf(creates()[1]), (QList<QByteArray>{QByteArray(6000, 'A'), background}));
    for (const auto& create : creates()) {
        EXPECT_EQ(bodyOf(create)["aspect_ratio"], "9:16");
        EXPECT_EQ(bodyOf(create)["resolution"], "1k");
    }
    EXPECT_TRUE(logged(QStringLiteral("Try-on step 2: placing model into background...")));
}

TEST_F(TryonTest, SceneStepUsesTheCompositePromptWhenGivenElseTheBuiltInOne)
{
    resultSizes({6000, 7000});
    runTask(tryon(QStringLiteral("Place her at the café counter, morning light.")));
    // A given composite prompt becomes the step-2 prompt verbatim.
    EXPECT_EQ(promptOf(1), QStringLiteral("Place her at the café counter, morning light."));

    // Clearing the requests lets promptOf(1) read this run's second task.
    server.clearRequests();
    runTask(tryon(std::nullopt));
    const QString builtIn = promptOf(1);
    EXPECT_TRUE(builtIn.startsWith(QStringLiteral(
        "Place the person from image 1 into the exact background scene from image 2. CRITICAL: Preserve 100% "
        "of the background — keep every object")))
        << builtIn.toStdString();
    EXPECT_TRUE(
        builtIn.endsWith(QStringLiteral("changing background layout, removing or adding furniture.")));
}

struct FloorCase {
    const char* name;
    std::vector<qsizetype> sizes; // step 1, then step 2; 1000 or less: no image
    QString error;                // empty: succeeds with the step-2 image
    size_t tasks;

    friend void PrintTo(const FloorCase& row, std::ostream* out) { *out << row.name; }
};

class TryonFloors : public TryonTest, public ::testing::WithParamInterface<FloorCase> {};

// The floor is inclusive: 5000 bytes pass either step, 4999 fail it. A step-1 failure stops after
// one task, a step-2 failure after two, each with its own message. Food retouching instead retries
// an image of exactly 5000 bytes.
TEST_P(TryonFloors, EachStepNeedsAtLeastFiveThousandBytes)
{
    const FloorCase& row = GetParam();
    resultSizes(row.sizes);

    std::optional<QByteArray> result;
    QString error;
    // The failure's message is caught so one row can describe either outcome.
    try {
        result = runTask(tryon());
    } catch (const AppException& exception) {
        error = exception.message();
    }

    EXPECT_EQ(error, row.error);
    EXPECT_EQ(creates().size(), row.tasks);
    if (row.error.isEmpty()) {
        // The only passing row has 5000-byte results, so the expected bytes are the step-2
        // download of kFeatureImageFloor 'B's.
        EXPECT_EQ(result, QByteArray(AiService::kFeatureImageFloor, 'B'));
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, TryonFloors,
                         ::testing::Values(FloorCase{"Step1JustUnder", {4999}, kStep1Failure, 1},
                                           FloorCase{"Step1Missing", {900}, kStep1Failure, 1},
                                           FloorCase{"BothExactlyAtTheFloor", {5000, 5000}, {}, 2},
                                           FloorCase{"Step2JustUnder", {5000, 4999}, kStep2Failure, 2},
                                           FloorCase{"Step2Missing", {5000, 900}, kStep2Failure, 2}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST_F(TryonTest, TaskServiceErrorsPassThroughUnchanged)
{
    // The first task creation answers 400, so step 1 throws the task client's own message rather
    // than the step-1 failure text.
    server.script("POST", QStringLiteral("/zarvo/generate/image"),
                  {LocalHttpResponse::text(400, "prompt refused")});

    EXPECT_EQ(failureOf(tryon()), QStringLiteral("zarvo image error 400: prompt refused"));
}

} // namespace
} // namespace velantis::test
