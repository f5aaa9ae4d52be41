/*
 * Exercises the sandbox's chat-completion endpoint through the client's GroqService and AiService
 * calls and through raw HTTP. Vision answers are chosen by the instruction text. The
 * classification prompt gets one of the offered categories, the analysis prompt gets three lines,
 * and anything else gets a fixed description. The category depends only on the image bytes.
 * ChatCompletionService records each answered call with its key, its model and whether it was a
 * vision call, and injected faults drive the client through its models and keys.
 */
#include <QJsonArray>
#include <QJsonObject>

#include "core/generation/ai_service.h"
#include "generation_sandbox.h"
#include "platform/transport_exception.h"
#include "support/run_task.h"
#include "tools/sandbox/chat_completion_service.h"

namespace velantis::sandbox {
namespace {

using velantis::test::failureOf;
using velantis::test::runTask;

// The classification instruction. The test expects exactly one entry of kOffered back for it.
const QString kClassify =
    QStringLiteral("Classify this clothing image into EXACTLY ONE category. Reply with ONLY the "
                   "category name, nothing else.\nCategories: ao_dai, yoga, sun_protection, "
                   "office, middle_aged, homewear, t_shirt, dress");
// The analysis instruction, cut off after its opening. The test expects it to be answered with
// three lines.
const QString kAnalyse =
    QStringLiteral("You are a fashion expert. Analyze this clothing item in the image.\n\n"
                   "Respond with EXACTLY 3 lines:\nLine 1 (EN): …");

// The categories named in kClassify, in the same order.
const QStringList kOffered{"ao_dai",      "yoga",     "sun_protection", "office",
                           "middle_aged", "homewear", "t_shirt",        "dress"};

class ChatSandboxTest : public test::GenerationSandboxTest {
protected:
    // The sandbox owns the service. The reference is used only to read the calls it recorded.
    ChatCompletionService& chat() { return *sandbox->service<ChatCompletionService>(); }
};

TEST_F(ChatSandboxTest, VisionAnswersDependOnTheInstructionAndAreStablePerImage)
{
    // None of these is a real image. The answers depend on the bytes alone.
    for (const QByteArray& image :
         {QByteArray("first garment"), QByteArray("second garment"), QByteArray("third")}) {
        const QString category = runTask(GroqService::visionCompletion(image, "image/jpeg", kClassify));
        EXPECT_TRUE(kOffered.contains(category)) << category.toStdString();
        // The answer must equal categoryFor of the bytes. The repeat request with a PNG MIME type
        // gets the same category, so the MIME type plays no part.
        EXPECT_EQ(category, ChatCompletionService::categoryFor(image));
        EXPECT_EQ(runTask(GroqService::visionCompletion(image, "image/png", kClassify)), category);

        const QStringList lines =
            runTask(GroqService::visionCompletion(image, "image/jpeg", kAnalyse)).split(u'\n');
        ASSERT_EQ(lines.size(), 3);
        EXPECT_TRUE(lines.at(0).startsWith(QStringLiteral("wearing a "))) << lines.at(0).toStdString();
        EXPECT_TRUE(lines.at(1).startsWith(QStringLiteral("Mặc "))) << lines.at(1).toStdString();
        // The third analysis line repeats the classification category.
        EXPECT_EQ(lines.at(2), category);
    }
    // An instruction the sandbox does not recognise gets the fixed description.
    EXPECT_EQ(runTask(GroqService::visionCompletion("x", "image/jpeg", "What is this?")),
              QString(ChatCompletionService::kVisionDescription));
    ASSERT_FALSE(chat().calls().isEmpty());
    EXPECT_TRUE(chat().calls().last().vision);
}

TEST_F(ChatSandboxTest, TextAnswersForTranslationAndPromptExpansion)
{
    EXPECT_EQ(runTask(AiService::translateToEnglish("Áo dài đỏ")), QStringLiteral("ao dai red"));
    EXPECT_EQ(runTask(AiService::translateToEnglish("chân váy hồng")), QStringLiteral("skirt pink"));
    EXPECT_EQ(runTask(AiService::translateToEnglish("quần jean nữ")), QStringLiteral("jeans women"));
    EXPECT_TRUE(
        runTask(GroqService::expandPrompt("a cat", "video")).startsWith("Cinematic 4K shot of a cat,"));
    EXPECT_TRUE(runTask(GroqService::expandPrompt("a cat", "Video"))
                    .startsWith("Photorealistic editorial photo of a cat,"));
    EXPECT_EQ(runTask(GroqService::chatCompletion("", "hello")), QStringLiteral("Sandbox reply: hello"));
    EXPECT_FALSE(chat().calls().last().vision);
    EXPECT_EQ(chat().calls().last().model, GroqService::defaultModel());
}

TEST_F(ChatSandboxTest, VisionOutlastsFailuresByTryingEveryModelThenTheNextKey)
{
    // The first four requests fail: key-a with its three models and key-b with the first.
    sandbox->injectFault(ChatCompletionService::kPath, {503, R"({"error":{"message":"busy"}})", 0, false, 4});
    // The fifth request, with key-b and the second vision model, is the first one answered.
    EXPECT_EQ(runTask(GroqService::visionCompletion("img", "image/jpeg", "Describe")),
              QString(ChatCompletionService::kVisionDescription));
    // Only one call is recorded, so the four faulted requests are not among the calls.
    ASSERT_EQ(chat().calls().size(), 1);
    EXPECT_EQ(chat().calls().first().key, QStringLiteral("key-b"));
    EXPECT_EQ(chat().calls().first().model, GroqService::visionModels().at(1));
}

TEST_F(ChatSandboxTest, MalformedAnswerAndRefusalsReachTheClientAsItsTexts)
{
    // A malformed answer surfaces as TransportException's generic failure text.
    sandbox->injectFault(ChatCompletionService::kPath, {0, {}, 0, true, 1});
    EXPECT_EQ(failureOf(GroqService::chatCompletion("", "hi")), TransportException::kFailedText);
    sandbox->injectFault(ChatCompletionService::kPath, {429, R"({"error":{"message":"rate"}})", 0, false, 1});
    // The client reports only the status; the "rate" message in the body is not part of the text.
    EXPECT_EQ(failureOf(GroqService::chatCompletion("", "hi")), QStringLiteral("Groq API error 429"));
}

TEST_F(ChatSandboxTest, RequestsNeedABearerKeyAndMessages)
{
    const QByteArray body = R"({"model":"m","messages":[{"role":"user","content":"hi"}]})";
    const QString path = ChatCompletionService::kPath;
    // No header, an empty bearer token and a non-bearer scheme are all answered 401.
    EXPECT_EQ(http->send("POST", path, body).status, 401);
    EXPECT_EQ(http->send("POST", path, body, {{"Authorization", "Bearer "}}).status, 401);
    const test::HttpResult refused = http->send("POST", path, body, {{"Authorization", "Basic abc"}});
    EXPECT_EQ(refused.status, 401);
    EXPECT_EQ(refused.errorMessage(), QStringLiteral("Invalid API Key"));
    // An empty messages array is refused with 400 even when the key is valid.
    EXPECT_EQ(
        http->send("POST", path, R"({"model":"m","messages":[]})", {{"Authorization", "Bearer k"}}).status,
        400);
    EXPECT_EQ(http->send("GET", path, {}, {{"Authorization", "Bearer k"}}).status, 405);

    const test::HttpResult answered = http->send("POST", path, body, {{"Authorization", "Bearer k"}});
    EXPECT_EQ(answered.status, 200);
    EXPECT_EQ(answered.json().value("object").toString(), QStringLiteral("chat.completion"));
    EXPECT_EQ(answered.json().value("model").toString(), QStringLiteral("m"));
    // The refused requests above are not recorded; only this answered one is.
    EXPECT_EQ(chat().calls().size(), 1);
}

} // namespace
} // namespace velantis::sandbox
