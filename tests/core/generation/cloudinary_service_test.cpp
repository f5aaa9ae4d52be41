/*
 * Exercises CloudinaryService against a scripted HTTP server on loopback. compressIfNeeded is
 * tested alone for its size threshold, resize and quality rules. uploadImage is then tested end to
 * end: the multipart request it sends, the fallback account names, the log lines it writes and how
 * it reports failures. Before each test the upload fixture points the configuration at the server,
 * and the helpers parse what the server received and what the log captured.
 */
#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/app/env_loader.h"
#include "core/app/log_service.h"
#include "core/generation/cloudinary_service.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"
#include "platform/transport_exception.h"
#include "support/log_capture.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"
#include "tools/sandbox/multipart_form.h"

namespace velantis {
namespace {

// Both sides of this threshold are probed: 5 × 1024 × 1024 = 5,242,880 bytes is still left
// untouched, and one byte more is re-encoded.
constexpr qsizetype kLimit = 5 * 1024 * 1024;

// A small encoded picture of the given size, padded with zero bytes up to `total` (decoders stop at the
// image's end, so the padding only makes the data large).
QByteArray paddedImage(int width, int height, qsizetype total, const char* format = "PNG")
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 60, 90));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    // When `total` is not above the encoded size (0, for instance), the encoded bytes come back
    // unpadded.
    if (bytes.size() < total)
        bytes.append(QByteArray(total - bytes.size(), '\0'));
    return bytes;
}

bool isJpeg(const QByteArray& bytes)
{
    // Only the first three bytes are looked at; whether the rest decodes is checked separately
    // with QImage::fromData.
    return bytes.startsWith("\xFF\xD8\xFF");
}

// Log lines without their "[HH:mm:ss] " time stamp.
QStringList logMessages(const test::LogCapture& log)
{
    QStringList messages;
    for (const QString& line : log.messages()) {
        // A stamped line has '[' at index 0, HH:mm:ss at 1–8 and "] " at 9–10, so the message
        // starts at 11; lines of any other shape are dropped, not kept whole.
        if (line.startsWith(u'[') && line.indexOf(QStringLiteral("] ")) == 9)
            messages.append(line.mid(11));
    }
    return messages;
}

QList<sandbox::MultipartForm::Part> partsOf(const LocalHttpRequest& request)
{
    // A body that does not parse as multipart gives an empty list, so the callers' size assertions
    // report a count instead of indexing into nothing.
    const auto form = sandbox::MultipartForm::parse(request.header("Content-Type"), request.body);
    return form ? form->parts() : QList<sandbox::MultipartForm::Part>();
}

TEST(CloudinaryCompression, SizeThresholdAndResizeRules)
{
    struct Case {
        const char* name;
        QByteArray input;
        bool reencoded;
        QSize size; // of the re-encoded picture
    };
    // The re-encoded size keeps the ratio with the longer side at most 1920: 3000×2000 scales by
    // 0.64 to 1920×1280, and 1000×2500 by 0.768 to 768×1920. A picture within 1920 on both sides
    // keeps its size, and data that does not decode comes back unchanged even above the limit.
    const QList<Case> cases{
        {"exactly 5 MiB stays as it is", paddedImage(3000, 2000, kLimit), false, {}},
        {"one byte more is re-encoded", paddedImage(3000, 2000, kLimit + 1), true, {1920, 1280}},
        {"portrait", paddedImage(2000, 3000, kLimit + 1), true, {1280, 1920}},
        {"square", paddedImage(3000, 3000, kLimit + 1), true, {1920, 1920}},
        {"only the height too large", paddedImage(1000, 2500, kLimit + 1), true, {768, 1920}},
        {"small picture keeps its size", paddedImage(1500, 1000, kLimit + 1, "BMP"), true, {1500, 1000}},
        {"not an image", QByteArray(kLimit + 1, 'x'), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray output = CloudinaryService::compressIfNeeded(c.input);
        if (!c.reencoded) {
            EXPECT_EQ(output, c.input);
            continue;
        }
        EXPECT_TRUE(isJpeg(output));
        EXPECT_LT(output.size(), kLimit);
        EXPECT_EQ(QImage::fromData(output).size(), c.size);
    }
}

TEST(CloudinaryCompression, QualityIs85)
{
    // Encoded at 85 the picture is byte for byte what Qt's JPEG writer gives for that quality.
    const QByteArray input = paddedImage(1200, 900, kLimit + 1);
    // 1200×900 is within 1920, so no scaling happens and the only step to match is the JPEG
    // encoding of the decoded picture.
    const QImage decoded = QImage::fromData(input);
    QByteArray expected;
    QBuffer buffer(&expected);
    buffer.open(QIODevice::WriteOnly);
    decoded.save(&buffer, "JPEG", 85);
    EXPECT_EQ(CloudinaryService::compressIfNeeded(input), expected);
}

// The image host on loopback; the configuration points at it with a known account and preset.
class CloudinaryUploadTest : public ::testing::Test {
protected:
    // The server listens on plain http loopback, which the shared HttpClient has to be told to
    // allow. The default reply carries both secure_url and url, so the tests can see which one the
    // upload returns.
    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
        configure("CLOUDINARY_CLOUD_NAME=demo-cloud\nCLOUDINARY_UPLOAD_PRESET=unsigned-preset\n");
        server.setReply([](const LocalHttpRequest&) {
            return LocalHttpResponse::json(
                200, QJsonDocument(QJsonObject{{"secure_url", "https://img.example/demo/velantis-ref/a.jpg"},
                                               {"url", "http://img.example/demo/velantis-ref/a.jpg"}}));
        });
    }

    void configure(const QString& lines)
    {
        // Resetting first drops every key set by an earlier configure, so a case that leaves a key
        // out really has it absent; the base address line always comes first and points at this
        // test's server.
        EnvLoader::instance().resetForTest();
        EnvLoader::instance().parseEnv(QStringLiteral("CLOUDINARY_API_BASE_URL=") + server.origin() + u'\n' +
                                       lines);
    }

    test::ScriptedHttpServer server;
};

TEST_F(CloudinaryUploadTest, OneUnsignedMultipartUploadWithPresetFolderAndFileInThisOrder)
{
    // With total 0 nothing is padded, so the small PNG is under the limit and must arrive in the
    // file part byte for byte.
    const QByteArray bytes = paddedImage(40, 30, 0);
    const std::optional<QString> address =
        test::runTask(CloudinaryService::uploadImage(bytes, "velantis-ref"));
    EXPECT_EQ(address, QStringLiteral("https://img.example/demo/velantis-ref/a.jpg"));

    ASSERT_EQ(server.requests().size(), 1);
    const LocalHttpRequest& request = server.requests().first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, QStringLiteral("/v1_1/demo-cloud/image/upload"));
    EXPECT_TRUE(request.query.isEmpty());
    // The empty query and the missing Authorization header show the upload carries no signature or
    // key, only the preset part.
    EXPECT_TRUE(request.header("Authorization").isEmpty());
    const QList<sandbox::MultipartForm::Part> parts = partsOf(request);
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts.at(0).name, "upload_preset");
    EXPECT_EQ(parts.at(0).data, "unsigned-preset");
    EXPECT_FALSE(parts.at(0).fileName.has_value());
    EXPECT_FALSE(parts.at(1).fileName.has_value());
    EXPECT_EQ(parts.at(1).name, "folder");
    EXPECT_EQ(parts.at(1).data, "velantis-ref");
    EXPECT_EQ(parts.at(2).name, "file");
    EXPECT_EQ(parts.at(2).fileName, "image.jpg");
    EXPECT_EQ(parts.at(2).header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(parts.at(2).data, bytes);
}

TEST_F(CloudinaryUploadTest, LargePictureIsUploadedAsTheShrunkJpeg)
{
    // 3000×2000 padded past the limit goes through the same shrink as compressIfNeeded, so the
    // file part is the 1920×1280 JPEG, not the padded PNG.
    const std::optional<QString> address =
        test::runTask(CloudinaryService::uploadImage(paddedImage(3000, 2000, kLimit + 1), "velantis-video"));
    EXPECT_TRUE(address.has_value());
    ASSERT_EQ(server.requests().size(), 1);
    const QList<sandbox::MultipartForm::Part> parts = partsOf(server.requests().first());
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(isJpeg(parts.at(2).data));
    EXPECT_EQ(QImage::fromData(parts.at(2).data).size(), QSize(1920, 1280));
}

TEST_F(CloudinaryUploadTest, AccountAndPresetFallBackToTheBuiltInNamesWhenAbsentOrEmpty)
{
    // The built-in names must replace an absent key and an empty value alike. "abc" is small and
    // not a picture, so it is sent as is.
    CloudinaryService::setBuiltInDefaultsForTesting(QStringLiteral("builtin-cloud"),
                                                    QStringLiteral("builtin-preset"));
    struct Case {
        const char* name;
        QString config;
        QString path;
        QByteArray preset;
    };
    const QList<Case> cases{
        {"absent", "", "/v1_1/builtin-cloud/image/upload", "builtin-preset"},
        {"empty", "CLOUDINARY_CLOUD_NAME=\nCLOUDINARY_UPLOAD_PRESET=\n", "/v1_1/builtin-cloud/image/upload",
         "builtin-preset"},
        {"set", "CLOUDINARY_CLOUD_NAME=mine\nCLOUDINARY_UPLOAD_PRESET=p\n", "/v1_1/mine/image/upload", "p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Requests pile up across cases, so each check reads the last one; value(0) gives an empty
        // part instead of failing when the body does not parse.
        configure(c.config);
        EXPECT_TRUE(test::runTask(CloudinaryService::uploadImage("abc", "f")).has_value());
        EXPECT_EQ(server.requests().last().path, c.path);
        EXPECT_EQ(partsOf(server.requests().last()).value(0).data, c.preset);
    }
}

TEST_F(CloudinaryUploadTest, NotConfiguredLogsTheLineAndSendsNothing)
{
    // With the built-in account empty too, there is no account name at all. The preset still falls
    // back, as the expected log line shows, yet nothing is sent and the result is empty.
    CloudinaryService::setBuiltInDefaultsForTesting(QString(), QStringLiteral("builtin-preset"));
    configure("CLOUDINARY_CLOUD_NAME=\n");
    test::LogCapture capture;
    EXPECT_EQ(test::runTask(CloudinaryService::uploadImage("abc", "velantis-ref")), std::nullopt);
    EXPECT_EQ(logMessages(capture),
              QStringList{"Cloudinary: NOT configured! cloudName= preset=builtin-preset"});
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CloudinaryUploadTest, FailuresGiveNothingAndOneLogLineEach)
{
    struct Case {
        const char* name;
        LocalHttpResponse reply;
        QStringList log; // messages, without the time stamp
    };
    // A non-2xx status logs the status and the raw body, and a 200 body that is not a JSON object
    // logs as an exception. A JSON object without secure_url gives no result and no log line; its
    // plain url field is not used.
    const QList<Case> cases{
        {"error status",
         LocalHttpResponse::text(400, R"({"error":{"message":"Upload preset not found"}})"),
         {R"(Cloudinary: upload FAILED 400: {"error":{"message":"Upload preset not found"}})"}},
        {"server error",
         LocalHttpResponse::text(502, "bad gateway"),
         {"Cloudinary: upload FAILED 502: bad gateway"}},
        {"not JSON",
         LocalHttpResponse::text(200, "<html>"),
         {"Cloudinary: ERROR Exception: image host answer is not a JSON object"}},
        {"no secure_url", LocalHttpResponse::text(200, R"({"url":"http://img.example/a.jpg"})"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.setReply([reply = c.reply](const LocalHttpRequest&) { return reply; });
        test::LogCapture capture;
        EXPECT_EQ(test::runTask(CloudinaryService::uploadImage("abc", "f")), std::nullopt);
        EXPECT_EQ(logMessages(capture), c.log);
    }
}

// Without a connection, or without an answer in time, the upload raises the transport's failure, so
// that the user reads that instead of a failed upload; the log keeps one line.
TEST_F(CloudinaryUploadTest, UnreachableOrSilentHostRaisesTheTransportFailure)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        TransportException::Kind kind;
        QString text;
    };
    // The no-connection case closes the server for the rest of the test, so it must come after the
    // time-out case, which still needs the server to take and hold the request.
    const Case cases[] = {
        {"time-out",
         [this] {
             server.hold();
             // A 200 ms limit lets the held request time out quickly instead of waiting out the
             // service's normal limit.
             CloudinaryService::setUploadTimeoutForTesting(std::chrono::milliseconds(200));
         },
         TransportException::Kind::Timeout, QStringLiteral("Hết thời gian chờ - vui lòng thử lại")},
        {"no connection", [this] { server.close(); }, TransportException::Kind::NoConnection,
         QStringLiteral("Mất kết nối mạng - kiểm tra internet")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        test::LogCapture capture;
        std::optional<TransportException> raised;
        try {
            test::runTask(CloudinaryService::uploadImage("abc", "f"));
        } catch (const TransportException& error) {
            raised = error;
        }
        // This is restored before the assertions, because a failing ASSERT returns from the test
        // and would leave the short time-out in place for later uploads.
        CloudinaryService::setUploadTimeoutForTesting(std::nullopt);
        ASSERT_TRUE(raised);
        EXPECT_EQ(raised->kind(), c.kind);
        EXPECT_EQ(raised->message(), c.text);
        const QStringList log = logMessages(capture);
        ASSERT_EQ(log.size(), 1);
        EXPECT_TRUE(log.first().startsWith(QStringLiteral("Cloudinary: ERROR ")))
            << log.first().toStdString();
    }
}

} // namespace
} // namespace velantis
