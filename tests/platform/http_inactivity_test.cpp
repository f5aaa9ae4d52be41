// A download's inactivity limit: a peer that stops sending ends the call, a slow one that keeps
// sending does not, however long the whole takes.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/http_client.h"
#include "support/run_task.h"
#include "support/streaming_http_server.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;

class HttpInactivity : public ::testing::Test {
protected:
    void SetUp() override { HttpClient::instance().setAllowLoopbackHttp(true); }
    void TearDown() override { HttpClient::instance().setAllowLoopbackHttp(false); }

    HttpResponse download(const QString& path, std::chrono::milliseconds inactivity)
    {
        HttpRequest request;
        request.url = QUrl(server.origin() + path);
        request.downloadPath = target();
        request.inactivityTimeout = inactivity;
        return test::runTask(HttpClient::instance().send(request));
    }
    QString target() const { return dir.filePath(QStringLiteral("file.bin")); }

    test::StreamingHttpServer server;
    QTemporaryDir dir;
};

TEST_F(HttpInactivity, APeerThatStopsSendingEndsTheCallAndLeavesNoFile)
{
    // Runs the stall case twice, once with the body's length sent and once without, so the limit
    // is checked both when the client knows how much is still due and when it does not.
    for (const bool withLength : {true, false}) {
        test::StreamingHttpServer::Body body = test::StreamingHttpServer::generated(100000);
        body.sendLength = withLength;
        // The peer sends 30000 of the 100000 generated bytes and then goes quiet without closing,
        // so only the 300 ms inactivity limit can end the call.
        body.stallAfter = 30000;
        server.route(QStringLiteral("/stall"), body);
        const HttpResponse response = download(QStringLiteral("/stall"), 300ms);
        EXPECT_EQ(response.error, HttpError::Timeout) << withLength;
        // The error text begins with the limit that was reached, written in milliseconds.
        EXPECT_TRUE(response.errorText.startsWith(QStringLiteral("no data for 300 ms")))
            << response.errorText.toStdString();
        // The partly written download must not be left at the target path once the call times out.
        EXPECT_FALSE(QFile::exists(target()));
    }
}

// Checks that the inactivity limit measures the gap between arrivals, not the whole transfer.
TEST_F(HttpInactivity, ASlowPeerThatKeepsSendingIsNotCutOff)
{
    test::StreamingHttpServer::Body body = test::StreamingHttpServer::generated(12 * 1000);
    body.chunkBytes = 1000;
    body.pause = 60ms; // 12 chunks: about 0.7 s in all, far beyond the limit, never idle that long
    server.route(QStringLiteral("/slow"), body);
    // The 400 ms limit is shorter than the whole transfer but longer than any single 60 ms pause,
    // so the call must run to the end.
    const HttpResponse response = download(QStringLiteral("/slow"), 400ms);
    ASSERT_EQ(response.error, HttpError::None) << response.errorText.toStdString();
    EXPECT_EQ(response.status, 200);
    // All 12 chunks of 1000 bytes reach the file, 12000 bytes in all.
    EXPECT_EQ(QFileInfo(target()).size(), 12 * 1000);
}

} // namespace
} // namespace velantis
