// Upload bodies beyond what the program ever sends are refused with 413 before they are read, and the
// media gateway keeps only so many uploaded bytes, so uploads cannot fill the sandbox's memory.
#include <QJsonDocument>
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

#include "sandbox_http_test.h"
#include "support/wait_bound.h"
#include "tools/sandbox/image_host_service.h"
#include "tools/sandbox/media_gateway_service.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
namespace {

// Each wait below ends as soon as its condition holds, so this bound only decides when a stuck
// wait gives up and the test fails.
constexpr int kPatienceMs = velantis::test::kWaitMs; // only against a hung test

class UploadLimits : public test::SandboxHttpTest {
protected:
    // Opens a fresh raw socket so a test can write a hand-made request head. A failed connect is
    // only recorded with EXPECT, so the caller still gets the socket and its answer checks fail
    // after it.
    std::unique_ptr<QTcpSocket> connect()
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, sandbox->port());
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, kPatienceMs));
        return socket;
    }
    // What the sandbox answered once the connection ended (or the answer is complete).
    static QByteArray answerOf(QTcpSocket& socket)
    {
        // Filled over several polls, because each readAll drains whatever has arrived so far.
        QByteArray answer;
        const bool ended = QTest::qWaitFor(
            [&] {
                answer += socket.readAll();
                // The first "}" counts as the end of the JSON error body, so a server that keeps
                // the connection open does not hold the wait until the timeout.
                return answer.contains("}") || socket.state() == QAbstractSocket::UnconnectedState;
            },
            kPatienceMs);
        EXPECT_TRUE(ended);
        // Picks up any bytes that arrived after the last poll.
        return answer + socket.readAll();
    }
};

TEST_F(UploadLimits, AnnouncedBodiesBeyondTheCapAreRefusedUnread)
{
    const struct {
        const char* path;
        qint64 cap;
    } uploads[] = {
        {"/v1_1/velantis/image/upload", ImageHostService::kMaxUploadBytes},
        {"/kestrova/v1/files/upload/image", MediaGatewayService::kMaxImageUploadBytes},
        {"/kestrova/v1/files/upload/video", MediaGatewayService::kMaxVideoUploadBytes},
    };
    for (const auto& upload : uploads) {
        // Each upload path gets its own socket and trace, so a failure names the path it came
        // from.
        SCOPED_TRACE(upload.path);
        const std::unique_ptr<QTcpSocket> socket = connect();
        // Only the head is sent: the answer must not wait for the body.
        socket->write(QByteArray("POST ") + upload.path +
                      " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer k\r\n"
                      "Content-Type: multipart/form-data; boundary=B\r\nContent-Length: " +
                      QByteArray::number(upload.cap + 1) + "\r\n\r\n--B\r\n");
        // The body is never sent, so any answer here shows the refusal came from the announced
        // Content-Length alone.
        const QByteArray answer = answerOf(*socket);
        // cap + 1 is one byte over, so this checks the boundary itself; the body must also name
        // the cap.
        EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.toStdString();
        EXPECT_TRUE(answer.contains(QByteArray::number(upload.cap))) << answer.toStdString();
    }
    // No refused upload reached the image host's store.
    EXPECT_TRUE(sandbox->service<ImageHostService>()->images().empty());
}

TEST_F(UploadLimits, ABodyWithoutALengthIsCountedAsItComes)
{
    const std::unique_ptr<QTcpSocket> socket = connect();
    // Chunked with no Content-Length, so the cap can only be enforced by counting body bytes as
    // they arrive.
    socket->write("POST /v1_1/velantis/image/upload HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                  "Content-Type: multipart/form-data; boundary=B\r\nTransfer-Encoding: chunked\r\n\r\n");
    const QByteArray chunk(1024 * 1024, 'x');
    // Writes 1 MiB chunks while no more than the cap has been sent, so the total is the first
    // multiple of 1 MiB above the cap; no closing zero-size chunk is sent, so the refusal must
    // come before the body ends.
    for (qint64 sent = 0; sent <= ImageHostService::kMaxUploadBytes && socket->isOpen(); sent += chunk.size())
        socket->write(QByteArray::number(chunk.size(), 16) + "\r\n" + chunk + "\r\n");
    const QByteArray answer = answerOf(*socket);
    // Only the first 200 bytes are printed, since the answer may be long.
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.left(200).toStdString();
}

TEST_F(UploadLimits, TheProgramsHttpClientReadsTheRefusal)
{
    // One byte over the cap, sent through the program's own HTTP client rather than a raw socket.
    const QByteArray tooLarge(ImageHostService::kMaxUploadBytes + 1, 'x');
    const test::HttpResult result = http->send("POST", "/v1_1/velantis/image/upload", tooLarge,
                                               {{"Content-Type", "multipart/form-data; boundary=B"}});
    // The client must surface the status and an error message that names the cap.
    EXPECT_EQ(result.status, 413);
    EXPECT_TRUE(result.errorMessage().contains(QString::number(ImageHostService::kMaxUploadBytes)))
        << result.body.toStdString();
    // The sandbox goes on serving.
    EXPECT_EQ(http->send("GET", "/nothing/here").status, 404);
}

TEST_F(UploadLimits, TheGatewayKeepsTheNewestUploadsWithinItsByteLimit)
{
    MediaGatewayService& gateway = *sandbox->service<MediaGatewayService>();
    // Limit 1,000,000 bytes; three 400,000-byte uploads make 1,200,000, so the oldest must go,
    // while the newest two (800,000) fit.
    gateway.setMaxStoredBytes(1000 * 1000);
    QStringList names;
    for (char fill : {'a', 'b', 'c'}) {
        // Sent as a base64 data URL, but the gateway counts and keeps the decoded 400,000 bytes,
        // as the file comparisons below check.
        const QByteArray data = "data:image/jpeg;base64," + QByteArray(400 * 1000, fill).toBase64();
        const test::HttpResult stored =
            http->send("POST", "/kestrova/v1/files/upload/image",
                       QJsonDocument(QJsonObject{{"data", QString::fromLatin1(data)}}).toJson(),
                       {{"Authorization", "Bearer k"}, {"Content-Type", "application/json"}});
        ASSERT_EQ(stored.status, 200) << stored.body.toStdString();
        // The stored file's name is the last path segment of the returned url.
        names.append(stored.json().value("url").toString().section('/', -1));
    }
    // The first upload, 'a', was evicted to stay within the limit.
    EXPECT_FALSE(gateway.file(names[0]));
    EXPECT_EQ(gateway.file(names[1]), QByteArray(400 * 1000, 'b'));
    EXPECT_EQ(gateway.file(names[2]), QByteArray(400 * 1000, 'c'));
}

} // namespace
} // namespace velantis::sandbox
