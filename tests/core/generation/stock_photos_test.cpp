/*
 * Tests AiService's gallery search, query translation and image download against one scripted
 * loopback HTTP server. The fixture points both the stock-photo base URL and the chat base URL at
 * that server through EnvLoader. Each test installs a reply callback and then runs one AiService
 * task. It then checks either the request the server recorded or the result and failure text the
 * task produced. Replies are swapped per case, and the server's request count is used to prove how
 * many requests were sent.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include "core/app/env_loader.h"
#include "core/generation/ai_service.h"
#include "core/generation/groq_service.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"
#include "platform/transport_exception.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"

namespace velantis {
namespace {

// The general failure text a user reads for an answer that cannot be used.
QString failed()
{
    // Tests compare against the shared constant, so a change to the wording moves every expected
    // failure with it.
    return TransportException::kFailedText;
}

// Builds one photo object in the service's answer shape, where the id drives every URL and the
// photographer name so each photo can be told apart after mapping.
QJsonObject photo(int id, const QString& alt)
{
    QJsonObject object{
        {"id", id},
        {"width", 3000},
        {"height", 4500},
        {"url", "https://photos.example/p/" + QString::number(id)},
        {"photographer", "Lan " + QString::number(id)},
        {"src", QJsonObject{{"original", "https://img.example/" + QString::number(id) + "/o.jpg"},
                            {"large", "https://img.example/" + QString::number(id) + "/l.jpg"},
                            {"medium", "https://img.example/" + QString::number(id) + "/m.jpg"}}},
    };
    // A null alt leaves the member out entirely, while an empty string is inserted. The tests use
    // this to see both a missing and an empty alt.
    if (!alt.isNull())
        object.insert("alt", alt);
    return object;
}

// The stock-photo service and the chat service on one loopback server.
class StockPhotosTest : public ::testing::Test {
protected:
    // The scripted server speaks plain HTTP on loopback, so the client must allow it before any
    // request. Chat keys are reset to an empty list so nothing carries over from an earlier test.
    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
        GroqService::resetForTesting(QStringList());
        configure("PEXELS_API_KEY=pexels-key\n");
    }

    // Resets the loader before parsing, so passing "" really drops the stock-photo key instead of
    // keeping the one from SetUp.
    void configure(const QString& lines)
    {
        EnvLoader::instance().resetForTest();
        // Both base URLs and the first chat key are always written, and the caller's lines come
        // last so they can add keys.
        EnvLoader::instance().parseEnv(QStringLiteral("PEXELS_BASE_URL=") + server.origin() +
                                       QStringLiteral("\nGROQ_BASE_URL=") + server.origin() +
                                       QStringLiteral("\nGROQ_API_KEY_1=g1\n") + lines);
    }

    // Constructed before SetUp runs, so server.origin() is already valid when configure builds the
    // environment.
    test::ScriptedHttpServer server;
};

// The query mixes non-ASCII letters, blanks, '+', '&', '=' and '#', which would split or truncate
// a query string if sent raw.
TEST_F(StockPhotosTest, SearchSendsTheEncodedQueryAndTheBareKey)
{
    server.setReply([](const LocalHttpRequest&) { return LocalHttpResponse::text(200, R"({"photos":[]})"); });
    const QString query = QStringLiteral("áo dài đỏ + xanh & trắng=#1");
    test::runTask(AiService::searchGallery(3, query));

    ASSERT_EQ(server.requests().size(), 1);
    const LocalHttpRequest& request = server.requests().first();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, QStringLiteral("/v1/search"));
    // The header carries the key alone, with no scheme word in front of it.
    EXPECT_EQ(request.header("Authorization"), "pexels-key");
    // Decoding fully gives back the exact query text. The fixed per_page of 30 and portrait
    // orientation are sent with every search.
    const QList<QPair<QString, QString>> items = request.query.queryItems(QUrl::FullyDecoded);
    const QList<QPair<QString, QString>> expected{
        {"query", query}, {"page", "3"}, {"per_page", "30"}, {"orientation", "portrait"}};
    EXPECT_EQ(items, expected);
    // Nothing of the query text travels raw: no blank, no plus, no letter outside ASCII.
    const QByteArray raw = request.url.toEncoded(QUrl::FullyEncoded);
    // Blank becomes %20, '+' %2B, '&' %26, '=' %3D and '#' %23, and each non-ASCII letter appears
    // as its UTF-8 bytes in percent form.
    EXPECT_TRUE(
        raw.contains("query=%C3%A1o%20d%C3%A0i%20%C4%91%E1%BB%8F%20%2B%20xanh%20%26%20tr%E1%BA%AFng%3D%231"))
        << raw.constData();
}

TEST_F(StockPhotosTest, SearchWithoutAKeyIsStillSentAndTheRefusalBecomesTheStatusText)
{
    // Only the base URLs and the chat key remain, so no Authorization value is available.
    configure("");
    server.setReply([](const LocalHttpRequest& request) {
        return request.header("Authorization").isEmpty()
                   ? LocalHttpResponse::text(401, R"({"error":"no key"})")
                   : LocalHttpResponse::text(200, R"({"photos":[]})");
    });
    // The service's refusal status becomes the failure text, and the single recorded request shows
    // the search was not skipped for lack of a key.
    EXPECT_EQ(test::failureOf(AiService::searchGallery(1, "dress")), QStringLiteral("Pexels error 401"));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(StockPhotosTest, AnswerBecomesAPageOfPhotosInTheServicesOrder)
{
    // next_page is a full URL at another host. The test shows it is passed through as text, never
    // fetched.
    const QJsonObject answer{
        {"page", 2},
        {"per_page", 30},
        {"total_results", 8000},
        {"next_page", "https://api.example/v1/search/?page=3&per_page=30&query=dress"},
        {"photos", QJsonArray{photo(11, "Red dress"), photo(7, QString()), photo(42, "")}},
    };
    server.setReply(
        [answer](const LocalHttpRequest&) { return LocalHttpResponse::json(200, QJsonDocument(answer)); });

    const QVariantMap page = test::runTask(AiService::searchGallery(2, "dress"));
    EXPECT_EQ(page.value("page").toInt(), 2);
    EXPECT_EQ(page.value("per_page").toInt(), 30);
    EXPECT_EQ(page.value("total_results").toInt(), 8000);
    EXPECT_EQ(page.value("next_page").toString(),
              QStringLiteral("https://api.example/v1/search/?page=3&per_page=30&query=dress"));
    const QVariantList photos = page.value("photos").toList();
    ASSERT_EQ(photos.size(), 3);
    QList<int> ids;
    for (const QVariant& entry : photos)
        ids.append(entry.toMap().value("id").toInt());
    // The ids stay in answer order (11, 7, 42), not sorted.
    EXPECT_EQ(ids, (QList<int>{11, 7, 42}));

    const QVariantMap first = photos.first().toMap();
    // QVariantMap keys come back sorted. The nested src object is flattened into src_large,
    // src_medium and src_original, and the page url is not carried over.
    EXPECT_EQ(first.keys(), (QStringList{"alt", "height", "id", "photographer", "src_large", "src_medium",
                                         "src_original", "width"}));
    EXPECT_EQ(first.value("width").toInt(), 3000);
    EXPECT_EQ(first.value("height").toInt(), 4500);
    EXPECT_EQ(first.value("photographer").toString(), QStringLiteral("Lan 11"));
    EXPECT_EQ(first.value("src_medium").toString(), QStringLiteral("https://img.example/11/m.jpg"));
    EXPECT_EQ(first.value("src_large").toString(), QStringLiteral("https://img.example/11/l.jpg"));
    EXPECT_EQ(first.value("src_original").toString(), QStringLiteral("https://img.example/11/o.jpg"));
    EXPECT_EQ(first.value("alt").toString(), QStringLiteral("Red dress"));
    // Photo 7 was built without alt, and its entry still holds alt as a null string.
    EXPECT_EQ(photos.at(1).toMap().value("alt"), QVariant(QString()));
}

TEST_F(StockPhotosTest, MissingPageMembersTakeTheirFallbacks)
{
    server.setReply([](const LocalHttpRequest&) {
        return LocalHttpResponse::json(200,
                                       QJsonDocument(QJsonObject{{"photos", QJsonArray{photo(1, "a")}}}));
    });
    const QVariantMap page = test::runTask(AiService::searchGallery(5, "dress"));
    // With no page member the requested page number (5) is used, per_page falls back to 30 and
    // total_results to 0.
    EXPECT_EQ(page.value("page").toInt(), 5);
    EXPECT_EQ(page.value("per_page").toInt(), 30);
    EXPECT_EQ(page.value("total_results").toInt(), 0);
    // next_page is always present, and it is null when the answer has none.
    EXPECT_TRUE(page.contains("next_page"));
    EXPECT_TRUE(page.value("next_page").isNull());
}

TEST_F(StockPhotosTest, SearchFailuresThrow)
{
    struct Case {
        const char* name;
        LocalHttpResponse reply;
        QString message;
    };
    // Non-2xx statuses become "Pexels error <status>", while a 200 answer with no photos list, no
    // JSON, or a non-object photo becomes the general failure text.
    const QList<Case> cases{
        {"rate limit", LocalHttpResponse::text(429, "slow"), "Pexels error 429"},
        {"server error", LocalHttpResponse::text(500, "boom"), "Pexels error 500"},
        // An answer that cannot be used is told in the user's words; the detail is a diagnostic.
        {"no photos list", LocalHttpResponse::text(200, R"({"page":1})"), failed()},
        {"not JSON", LocalHttpResponse::text(200, "<html>"), failed()},
        {"photo not an object", LocalHttpResponse::text(200, R"({"photos":[1]})"), failed()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counting before and after each case proves exactly one request per search, so a failure
        // causes no retry.
        const qsizetype before = server.requests().size();
        // The reply is captured by value because the callback may outlive the loop variable c.
        server.setReply([reply = c.reply](const LocalHttpRequest&) { return reply; });
        EXPECT_EQ(test::failureOf(AiService::searchGallery(1, "dress")), c.message);
        EXPECT_EQ(server.requests().size(), before + 1);
    }
}

// Failures of our own transport reach the library's "Lỗi tải gallery: " + printed form in the user's
// words: no address, no service name, no transport wording; those go to the diagnostic line.
TEST_F(StockPhotosTest, TransportFailuresAreToldInTheUsersWords)
{
    // A server that is closed right after taking its origin leaves a loopback address where
    // nothing listens, which gives connection refused.
    test::ScriptedHttpServer closed;
    const QString deadOrigin = closed.origin();
    closed.close();
    struct Case {
        const char* name;
        QString base;
        QString printed;
    };
    // The .invalid domain never resolves, which gives host not found. The live server's HTML
    // answer covers the unreadable-answer case.
    const Case cases[] = {
        {"connection refused", deadOrigin, QStringLiteral("Exception: Mất kết nối mạng - kiểm tra internet")},
        {"host not found", QStringLiteral("https://velantis-test.invalid"),
         QStringLiteral("Exception: Mất kết nối mạng - kiểm tra internet")},
        {"unreadable answer", server.origin(), QStringLiteral("Exception: Đã xảy ra lỗi. Vui lòng thử lại.")},
    };
    server.setReply([](const LocalHttpRequest&) { return LocalHttpResponse::text(200, "<html>"); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the search base changes per case. The key and chat settings from SetUp stay in
        // place.
        EnvLoader::instance().parseEnv(QStringLiteral("PEXELS_BASE_URL=") + c.base + QLatin1Char('\n'));
        // A fresh capture per case makes the diagnostic check below apply to that case alone.
        test::LogCapture log;
        try {
            test::runTask(AiService::searchGallery(1, "dress"));
            ADD_FAILURE() << "no failure";
        } catch (const AppException& error) {
            EXPECT_EQ(error.printed(), c.printed);
        }
        // The user text carries no service name, so finding "Pexels" in the log shows the detail
        // went to the diagnostic line instead.
        EXPECT_FALSE(log.lineContaining(QStringLiteral("Pexels")).isEmpty()) << "the detail is a diagnostic";
    }
}

TEST_F(StockPhotosTest, TranslationAsksTheChatServiceWithTheQueryBetweenSingleQuotes)
{
    server.setReply([](const LocalHttpRequest&) {
        // The leading blank and trailing newline must be trimmed from the reply, giving exactly
        // "red ao dai".
        const QJsonObject message{{"content", " red ao dai\n"}};
        return LocalHttpResponse::json(
            200, QJsonDocument(QJsonObject{{"choices", QJsonArray{QJsonObject{{"message", message}}}}}));
    });
    EXPECT_EQ(test::runTask(AiService::translateToEnglish("áo dài đỏ")), QStringLiteral("red ao dai"));
    ASSERT_EQ(server.requests().size(), 1);
    const QJsonObject body = server.requests().first().json().object();
    const QJsonArray messages = body.value("messages").toArray();
    // The prompt is one user message with no system message.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.first().toObject().value("role").toString(), QStringLiteral("user"));
    EXPECT_EQ(
        messages.first().toObject().value("content").toString(),
        QStringLiteral("Translate this Vietnamese search query to English for image search. Reply with ONLY "
                       "the English translation, nothing else: 'áo dài đỏ'"));
    // The request also fixes max_tokens at 2048.
    EXPECT_EQ(body.value("max_tokens").toInt(), 2048);
}

TEST_F(StockPhotosTest, TranslationPassesTheChatFailureOn)
{
    server.setReply([](const LocalHttpRequest&) { return LocalHttpResponse::text(401, "no"); });
    // A chat status error reaches the caller unchanged, in the chat service's own wording.
    EXPECT_EQ(test::failureOf(AiService::translateToEnglish("váy")), QStringLiteral("Groq API error 401"));
}

TEST_F(StockPhotosTest, DownloadGivesTheBytesOrTheStatusText)
{
    // The explicit length 9 covers the four high bytes plus " tiny", so the whole buffer is
    // compared byte for byte.
    const QByteArray picture("\xFF\xD8\xFF\xE0 tiny", 9);
    server.setReply([picture](const LocalHttpRequest& request) {
        return request.path == QLatin1String("/photos/1.jpg")
                   ? LocalHttpResponse::text(200, picture, "image/jpeg")
                   : LocalHttpResponse::text(404, "missing");
    });
    EXPECT_EQ(test::runTask(AiService::downloadImage(server.origin() + "/photos/1.jpg")), picture);
    // A non-2xx download becomes "Download error <status>" instead of returning the error body as
    // image bytes.
    EXPECT_EQ(test::failureOf(AiService::downloadImage(server.origin() + "/photos/2.jpg")),
              QStringLiteral("Download error 404"));
}

TEST_F(StockPhotosTest, DownloadFetchesOnlyWebAddresses)
{
    // Local file, inline data and FTP addresses all end in the general failure text, in the same
    // way as an unusable answer.
    for (const QString& address :
         {QStringLiteral("file:///etc/hostname"), QStringLiteral("data:image/png;base64,AA=="),
          QStringLiteral("ftp://127.0.0.1/x.jpg")}) {
        SCOPED_TRACE(address.toStdString());
        EXPECT_EQ(test::failureOf(AiService::downloadImage(address)), failed());
    }
}

} // namespace
} // namespace velantis
