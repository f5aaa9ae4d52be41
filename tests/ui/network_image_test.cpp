/*
 * Tests NetworkImage against a scripted local HTTP server. Non-http addresses fail at once without
 * a request. An http address goes from Loading to Loaded or Failed. A newer setUrl wins over an
 * older request still in flight. The fixture allows plain loopback HTTP on the shared HttpClient
 * singleton in SetUp, so the local server is reachable, and turns it off again in TearDown.
 */
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "platform/http_client.h"
#include "support/scripted_http_server.h"
#include "support/test_images.h"
#include "support/wait_bound.h"
#include "ui/network_image.h"

namespace velantis {
namespace {

class NetworkImageTest : public ::testing::Test {
protected:
    // HttpClient is a process-wide instance, so the setting must be reset after each test or it
    // would leak into others.
    void SetUp() override { HttpClient::instance().setAllowLoopbackHttp(true); }
    void TearDown() override { HttpClient::instance().setAllowLoopbackHttp(false); }

    test::ScriptedHttpServer server;
    NetworkImage image;
};

TEST_F(NetworkImageTest, OnlyHttpAddressesAreFetched)
{
    server.setReply([](const LocalHttpRequest&) {
        return LocalHttpResponse::text(200, test::solidPng({8, 8}, Qt::red), "image/png");
    });
    const QString elsewhere[] = {"file:///etc/passwd", "qrc:/logo.png",
                                 "data:image/png;base64,iVBORw0KGgo=", "ftp://127.0.0.1/a.png",
                                 "not an address"};
    for (const QString& address : elsewhere) {
        image.setUrl(QUrl(address));
        EXPECT_EQ(image.status(), NetworkImage::Status::Failed) << address.toStdString();
        EXPECT_TRUE(image.image().isNull());
    }
    image.setUrl(QUrl(server.origin() + "/pic.png"));
    EXPECT_EQ(image.status(), NetworkImage::Status::Loading);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return image.status() != NetworkImage::Status::Loading; }, test::kWaitMs));
    EXPECT_EQ(image.status(), NetworkImage::Status::Loaded);
    EXPECT_EQ(image.image().size(), QSize(8, 8));
    // Exactly one request reached the server: the http one.
    ASSERT_EQ(server.requests().size(), 1) << "nothing but the http address reached the network";
    EXPECT_EQ(server.requests()[0].path, QStringLiteral("/pic.png"));
}

TEST_F(NetworkImageTest, AnAnswerThatIsNoImageFailsAndALaterAddressWins)
{
    // Replies by path: a text body with status 200, a 404, or otherwise a 4 x 2 PNG.
    server.setReply([](const LocalHttpRequest& request) {
        if (request.path == QLatin1String("/text"))
            return LocalHttpResponse::text(200, "hello");
        if (request.path == QLatin1String("/missing"))
            return LocalHttpResponse::text(404, "no");
        return LocalHttpResponse::text(200, test::solidPng({4, 2}, Qt::blue), "image/png");
    });
    // A 200 whose body is not an image fails just like an HTTP error does.
    for (const char* path : {"/text", "/missing"}) {
        image.setUrl(QUrl(server.origin() + path));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return image.status() != NetworkImage::Status::Loading; }, test::kWaitMs));
        EXPECT_EQ(image.status(), NetworkImage::Status::Failed) << path;
    }

    // hold() keeps both requests unanswered, so /first is still in flight when /second replaces
    // it.
    server.hold();
    image.setUrl(QUrl(server.origin() + "/first"));
    image.setUrl(QUrl(server.origin() + "/second"));
    // The spy starts after both setUrl calls, so it counts only changes caused by the answers. One
    // change (to Loaded) means the answer for /first emitted nothing.
    QSignalSpy changes(&image, &NetworkImage::statusChanged);
    server.release();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return image.status() == NetworkImage::Status::Loaded; }, test::kWaitMs));
    // Gives a late /first answer time to arrive and be counted if it were not dropped.
    QTest::qWait(50);
    EXPECT_EQ(changes.count(), 1) << "the first answer, arriving late, is dropped";
    EXPECT_EQ(image.url(), QUrl(server.origin() + "/second"));
}

} // namespace
} // namespace velantis
