/*
 * Exercises GroqService against a scripted chat server on loopback. It checks which API key each
 * request carries and how the key position moves, the exact JSON bodies of text, vision and
 * prompt-expansion requests, the built-in defaults, and what a caller gets on each kind of
 * failure. Vision requests fall back over key and model pairs, while text requests make a single
 * attempt. The fixture forgets the cached keys before each test, so the first call after configure
 * builds the key list from that configuration.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/app/env_loader.h"
#include "core/generation/groq_service.h"
#include "platform/http_client.h"
#include "platform/transport_exception.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"

namespace velantis {
namespace {

QJsonDocument chatAnswer(const QString& content)
{
    const QJsonObject message{{"role", "assistant"}, {"content", content}};
    return QJsonDocument(
        QJsonObject{{"choices", QJsonArray{QJsonObject{{"index", 0}, {"message", message}}}}});
}

QString bearerKey(const LocalHttpRequest& request)
{
    return QString::fromUtf8(request.header("Authorization")).remove(QStringLiteral("Bearer "));
}

QString requestModel(const LocalHttpRequest& request)
{
    return request.json().object().value("model").toString();
}

// The chat service on loopback, with the configuration pointing at it and the key state forgotten.
class GroqServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
        GroqService::resetForTesting(QStringList());
        // The content has surrounding blanks and a line feed, yet the tests expect "ok", so the
        // service trims what the model answers.
        server.setReply(
            [](const LocalHttpRequest&) { return LocalHttpResponse::json(200, chatAnswer("  ok \n")); });
    }

    // Base address plus the given lines of configuration.
    void configure(const QString& lines)
    {
        EnvLoader::instance().resetForTest();
        // The service adds /chat/completions to this base, which gives the path
        // /openai/v1/chat/completions the tests check.
        EnvLoader::instance().parseEnv(QStringLiteral("GROQ_BASE_URL=") + server.origin() +
                                       QStringLiteral("/openai/v1\n") + lines);
    }

    QStringList usedKeys() const
    {
        QStringList keys;
        // Every request the server has received, in order, including those left by earlier cases.
        for (const LocalHttpRequest& request : server.requests())
            keys.append(bearerKey(request));
        return keys;
    }

    test::ScriptedHttpServer server;
};

struct RotationCase {
    const char* name;
    QString config;
    QStringList fallback;
    int calls;
    QStringList expectedKeys;
};

TEST_F(GroqServiceTest, TextRequestsTakeTheConfiguredKeysInTurnOrTheFallbackList)
{
    // Keys come from GROQ_API_KEY_1..4 in number order, with empty values skipped, and each call
    // takes the next one round the list. The fallback list is used only when no key is set at all.
    const QList<RotationCase> cases{
        {"only key 3", "GROQ_API_KEY_3=k3\n", {}, 3, {"k3", "k3", "k3"}},
        {"keys 1 and 2", "GROQ_API_KEY_1=k1\nGROQ_API_KEY_2=k2\n", {}, 5, {"k1", "k2", "k1", "k2", "k1"}},
        {"empty key 2 dropped",
         "GROQ_API_KEY_1=k1\nGROQ_API_KEY_2=\nGROQ_API_KEY_3=k3\n",
         {},
         3,
         {"k1", "k3", "k1"}},
        {"fallback when none set", "GROQ_API_KEY_1=\n", {"f1", "f2"}, 3, {"f1", "f2", "f1"}},
        {"fallback unused beside a key", "GROQ_API_KEY_4=k4\n", {"f1"}, 2, {"k4", "k4"}},
    };
    for (const RotationCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The fallback is set and the cached list dropped before configuring, so each case builds
        // its list from its own lines; `before` skips requests left by earlier cases.
        GroqService::resetForTesting(c.fallback);
        configure(c.config);
        const qsizetype before = server.requests().size();
        for (int i = 0; i < c.calls; ++i)
            EXPECT_EQ(test::runTask(GroqService::chatCompletion("", "hi")), QStringLiteral("ok"));
        EXPECT_EQ(usedKeys().mid(before), c.expectedKeys);
    }
}

TEST_F(GroqServiceTest, KeyListIsReadOnceAndNotRebuiltWhenTheConfigurationChanges)
{
    configure("GROQ_API_KEY_1=first\n");
    test::runTask(GroqService::chatCompletion("", "a"));
    configure("GROQ_API_KEY_1=second\n");
    test::runTask(GroqService::chatCompletion("", "b"));
    // The list built by the first call stays until resetForTesting, so the second configuration
    // does not change the key.
    EXPECT_EQ(usedKeys(), (QStringList{"first", "first"}));
}

TEST_F(GroqServiceTest, NoKeyAtAllIsAConfigurationErrorWithoutAnyRequest)
{
    configure("GROQ_API_KEY_1=\nGROQ_API_KEY_2=\n");
    const QString expected = QStringLiteral("Groq: chưa cấu hình API key (GROQ_API_KEY_1..4)");
    // All three entry points fail the same way before anything is sent.
    EXPECT_EQ(test::failureOf(GroqService::chatCompletion("", "hi")), expected);
    EXPECT_EQ(test::failureOf(GroqService::visionCompletion("img", "image/png", "what?")), expected);
    EXPECT_EQ(test::failureOf(GroqService::expandPrompt("cat", "image")), expected);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(GroqServiceTest, ChatRequestCarriesModelMessagesAndLimits)
{
    configure("GROQ_API_KEY_1=k1\nGROQ_MODEL_1=text-model\n");
    EXPECT_EQ(test::runTask(GroqService::chatCompletion("be brief", "hello", 77, 0.25)),
              QStringLiteral("ok"));
    // With an empty system prompt no system message is sent, and the defaults of 2048 tokens and
    // temperature 0.7 apply.
    test::runTask(GroqService::chatCompletion("", "only user"));

    ASSERT_EQ(server.requests().size(), 2);
    const LocalHttpRequest& first = server.requests().at(0);
    EXPECT_EQ(first.method, "POST");
    EXPECT_EQ(first.path, QStringLiteral("/openai/v1/chat/completions"));
    EXPECT_TRUE(first.header("Content-Type").startsWith("application/json"));
    EXPECT_EQ(first.header("Authorization"), "Bearer k1");
    const QJsonObject expected{
        {"model", "text-model"},
        {"messages", QJsonArray{QJsonObject{{"role", "system"}, {"content", "be brief"}},
                                QJsonObject{{"role", "user"}, {"content", "hello"}}}},
        {"temperature", 0.25},
        {"max_tokens", 77},
    };
    // Comparing the whole object also proves that no field beyond these four is sent.
    EXPECT_EQ(first.json().object(), expected);

    const QJsonObject second = server.requests().at(1).json().object();
    EXPECT_EQ(second.value("messages").toArray(),
              (QJsonArray{QJsonObject{{"role", "user"}, {"content", "only user"}}}));
    EXPECT_EQ(second.value("max_tokens").toInt(), 2048);
    EXPECT_DOUBLE_EQ(second.value("temperature").toDouble(), 0.7);
}

TEST_F(GroqServiceTest, DefaultsApplyWhenKeysAreAbsent)
{
    EnvLoader::instance().resetForTest();
    EXPECT_EQ(GroqService::baseUrl(), QStringLiteral("https://api.groq.com/openai/v1"));
    EXPECT_EQ(GroqService::defaultModel(), QStringLiteral("openai/gpt-oss-120b"));
    EXPECT_EQ(GroqService::visionModels(), (QStringList{"meta-llama/llama-4-scout-17b-16e-instruct",
                                                        "meta-llama/llama-4-maverick-17b-128e-instruct-fp8",
                                                        "meta-llama/llama-4-scout-17b-16e-instruct"}));
}

TEST_F(GroqServiceTest, TextFailuresThrowOnceWithoutRetryOrSecondKey)
{
    struct Case {
        const char* name;
        LocalHttpResponse reply;
        QString message;
    };
    const QList<Case> cases{
        {"401", LocalHttpResponse::text(401, R"({"error":{"message":"Invalid API Key"}})"),
         "Groq API error 401"},
        {"429", LocalHttpResponse::text(429, "slow down"), "Groq API error 429"},
        {"503", LocalHttpResponse::text(503, "busy"), "Groq API error 503"},
        {"not JSON", LocalHttpResponse::text(200, "<html>"), TransportException::kFailedText},
        {"no choices", LocalHttpResponse::text(200, R"({"choices":[]})"), TransportException::kFailedText},
        {"null content", LocalHttpResponse::text(200, R"({"choices":[{"message":{"content":null}}]})"),
         TransportException::kFailedText},
    };
    // Two keys are set so that a retry with the second key would show up as an extra request.
    configure("GROQ_API_KEY_1=k1\nGROQ_API_KEY_2=k2\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qsizetype before = server.requests().size();
        server.setReply([reply = c.reply](const LocalHttpRequest&) { return reply; });
        // An error status yields only the status number, not the body, and a 200 answer without
        // usable content yields the generic failure text.
        EXPECT_EQ(test::failureOf(GroqService::chatCompletion("", "hi")), c.message);
        EXPECT_EQ(server.requests().size(), before + 1);
    }
}

TEST_F(GroqServiceTest, UnreachableServiceIsAnExceptionThatNamesNoKey)
{
    configure("GROQ_API_KEY_1=secret-key-123\n");
    // With the server closed, the failure surfaces as the no-connection text, and the check makes
    // sure the configured key is not part of it.
    server.close();
    const QString message = test::failureOf(GroqService::chatCompletion("", "hi"));
    EXPECT_EQ(message, TransportException::kNoConnectionText);
    EXPECT_FALSE(message.contains(QStringLiteral("secret-key-123")));
}

class GroqVisionTest : public GroqServiceTest {
protected:
    void SetUp() override
    {
        GroqServiceTest::SetUp();
        // Keys k0 and k1 sit at positions 0 and 1, and the text model is named "text" so that
        // attempts() can leave chat requests out.
        configure("GROQ_API_KEY_1=k0\nGROQ_API_KEY_2=k1\nGROQ_VISION_MODEL_1=m1\nGROQ_VISION_MODEL_2=m2\n"
                  "GROQ_VISION_MODEL_3=m3\nGROQ_MODEL_1=text\n");
    }

    // "key/model" of every vision request, in order.
    QStringList attempts() const
    {
        QStringList list;
        for (const LocalHttpRequest& request : server.requests()) {
            if (requestModel(request) != QLatin1String("text"))
                list.append(bearerKey(request) + u'/' + requestModel(request));
        }
        return list;
    }
};

TEST_F(GroqVisionTest, TriesEveryModelOfAKeyThenTheNextKeyAndMovesThePositionPastTheOneThatAnswered)
{
    // This chat call moves the position from key 0 to key 1, so the vision request starts with k1.
    test::runTask(GroqService::chatCompletion("", "move the position to key 1"));
    server.setReply([](const LocalHttpRequest& request) {
        const bool answers =
            bearerKey(request) == QLatin1String("k0") && requestModel(request) == QLatin1String("m2");
        return answers ? LocalHttpResponse::json(200, chatAnswer(" a red dress\n"))
                       : LocalHttpResponse::text(413, "too large");
    });

    EXPECT_EQ(test::runTask(GroqService::visionCompletion("IMG", "image/png", "Describe")),
              QStringLiteral("a red dress"));
    // All three models of k1 fail before k0 is tried, and k0 answers with its second model.
    EXPECT_EQ(attempts(), (QStringList{"k1/m1", "k1/m2", "k1/m3", "k0/m1", "k0/m2"}));

    // (1 + 1 + 1) mod 2: the next request starts with key 1 again.
    server.setReply([](const LocalHttpRequest&) { return LocalHttpResponse::json(200, chatAnswer("ok")); });
    test::runTask(GroqService::chatCompletion("", "next"));
    EXPECT_EQ(bearerKey(server.requests().last()), QStringLiteral("k1"));
}

TEST_F(GroqVisionTest, RequestCarriesTheImageAsADataAddressWithTheInstruction)
{
    EXPECT_EQ(
        test::runTask(GroqService::visionCompletion(QByteArray("\x89PNG", 4), "image/png", "What is it?")),
        QStringLiteral("ok"));
    ASSERT_EQ(server.requests().size(), 1);
    const LocalHttpRequest& request = server.requests().first();
    EXPECT_EQ(request.path, QStringLiteral("/openai/v1/chat/completions"));
    // The key position is fresh from SetUp, so the first key carries the first vision attempt,
    // with m1.
    EXPECT_EQ(request.header("Authorization"), "Bearer k0");
    // The picture goes inline as a base64 data address of the given MIME type, before the
    // instruction text, in one user message with no system prompt. Vision requests use 1024 tokens
    // and temperature 0.3.
    const QJsonArray content{
        QJsonObject{{"type", "image_url"},
                    {"image_url", QJsonObject{{"url", "data:image/png;base64,iVBORw=="}}}},
        QJsonObject{{"type", "text"}, {"text", "What is it?"}},
    };
    const QJsonObject expected{
        {"model", "m1"},
        {"messages", QJsonArray{QJsonObject{{"role", "user"}, {"content", content}}}},
        {"max_tokens", 1024},
        {"temperature", 0.3},
    };
    EXPECT_EQ(request.json().object(), expected);
}

TEST_F(GroqVisionTest, EveryKeyWithEveryModelOnceThenTheFailureTextAndThePositionStays)
{
    // This configuration takes effect despite SetUp's, because no call has built the key list yet;
    // the two chat calls then leave the position at key 2.
    configure("GROQ_API_KEY_1=k0\nGROQ_API_KEY_2=k1\nGROQ_API_KEY_3=k2\nGROQ_API_KEY_4=k3\n"
              "GROQ_VISION_MODEL_1=m1\nGROQ_VISION_MODEL_2=m2\nGROQ_VISION_MODEL_3=m3\nGROQ_MODEL_1=text\n");
    test::runTask(GroqService::chatCompletion("", "position 1"));
    test::runTask(GroqService::chatCompletion("", "position 2"));
    int count = 0;
    // Error statuses and answers of the wrong shape alike move on to the next model.
    server.setReply([&count](const LocalHttpRequest&) {
        // Each attempt is one request, so the three failure kinds take turns over the twelve
        // key/model pairs.
        switch (count++ % 3) {
        case 0:
            return LocalHttpResponse::text(500, "boom");
        case 1:
            return LocalHttpResponse::text(200, "not json");
        default:
            return LocalHttpResponse::text(200, R"({"choices":[]})");
        }
    });

    EXPECT_EQ(test::failureOf(GroqService::visionCompletion("IMG", "image/jpeg", "?")),
              QStringLiteral("Groq vision: tất cả key/model đều thất bại"));
    // Four keys times three models gives twelve attempts, starting at key 2 and wrapping round to
    // keys 0 and 1, with each pair tried once.
    EXPECT_EQ(attempts(), (QStringList{"k2/m1", "k2/m2", "k2/m3", "k3/m1", "k3/m2", "k3/m3", "k0/m1", "k0/m2",
                                       "k0/m3", "k1/m1", "k1/m2", "k1/m3"}));

    server.setReply([](const LocalHttpRequest&) { return LocalHttpResponse::json(200, chatAnswer("ok")); });
    test::runTask(GroqService::chatCompletion("", "next"));
    // After a complete failure the position is not moved, so the next chat call still uses key 2.
    EXPECT_EQ(bearerKey(server.requests().last()), QStringLiteral("k2"));
}

TEST_F(GroqVisionTest, UnreachableServiceCountsAsAFailedAttemptForEveryPair)
{
    server.close();
    // A text request raises the no-connection failure, but here each pair's transport failure
    // counts as a failed attempt, and the caller gets the all-failed text.
    EXPECT_EQ(test::failureOf(GroqService::visionCompletion("IMG", "image/jpeg", "?")),
              QStringLiteral("Groq vision: tất cả key/model đều thất bại"));
}

TEST_F(GroqServiceTest, ExpandPromptPicksTheVideoPromptOnlyForLowerCaseVideo)
{
    configure("GROQ_API_KEY_1=k1\n");
    struct Case {
        QString type;
        const QString& systemPrompt;
    };
    const QList<Case> cases{
        {"video", GroqService::videoSystemPrompt()},
        {"Video", GroqService::imageSystemPrompt()},
        {"image", GroqService::imageSystemPrompt()},
        {"", GroqService::imageSystemPrompt()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type.toStdString());
        // The type must match exactly, so "Video" and the empty type get the image prompt. The
        // request holds the system prompt and then the user text, with 300 tokens and temperature
        // 0.8.
        EXPECT_EQ(test::runTask(GroqService::expandPrompt("a cat", c.type)), QStringLiteral("ok"));
        const QJsonObject body = server.requests().last().json().object();
        const QJsonArray messages = body.value("messages").toArray();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_EQ(messages.at(0).toObject().value("content").toString(), c.systemPrompt);
        EXPECT_EQ(messages.at(1).toObject().value("content").toString(), QStringLiteral("a cat"));
        EXPECT_EQ(body.value("max_tokens").toInt(), 300);
        EXPECT_DOUBLE_EQ(body.value("temperature").toDouble(), 0.8);
    }
}

TEST(GroqPrompts, SystemPromptsHaveTheirLinesWithoutATrailingLineFeed)
{
    // A trailing line feed would add an empty last element, so checking last() pins its absence
    // along with the line count.
    const QStringList video = GroqService::videoSystemPrompt().split(u'\n');
    ASSERT_EQ(video.size(), 25);
    EXPECT_EQ(video.first(),
              QStringLiteral("You are an expert AI video prompt engineer using the 5W1H framework."));
    EXPECT_EQ(video.at(2), QString());
    EXPECT_EQ(
        video.at(10),
        QStringLiteral("  · Camera angle: low angle, eye level, bird's eye, dutch angle, over-the-shoulder"));
    EXPECT_EQ(video.last(), QStringLiteral("- Output ONLY the expanded prompt, no explanations or labels"));

    const QStringList image = GroqService::imageSystemPrompt().split(u'\n');
    ASSERT_EQ(image.size(), 23);
    EXPECT_EQ(image.at(1),
              QStringLiteral("Given a short description, expand it into a detailed, professional prompt."));
    EXPECT_EQ(image.at(16), QString());
    EXPECT_EQ(image.at(19), QStringLiteral("- Keep under 100 words"));
}

} // namespace
} // namespace velantis
