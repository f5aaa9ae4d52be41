/*
 * Starts a LocalHttpServer for each test and drives it through HttpClient, with loopback HTTP
 * allowed for that test only. The checks cover binding to a free loopback port and refusing
 * connections once closed, staying unreachable from other interfaces, and what the handler
 * receives and sends back. They also cover answers that finish out of order, a client that leaves
 * before its answer is ready, destroying the server while a handler is suspended, and the 404 and
 * 500 fallbacks. Handlers are coroutines, so several tests use the sleep helper to keep a request
 * open and wait with QTest::qWaitFor.
 */
#include <QCoroTimer>
#include <QJsonObject>
#include <QNetworkInterface>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include "platform/local_http_server.h"
#include "support/run_task.h"
#include "support/wait_bound.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// Suspends the calling coroutine for the given time on a single-shot timer, so a handler can hold
// a request open while the event loop keeps running.
QCoro::Task<void> sleep(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

class LocalHttpServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
        server = std::make_unique<LocalHttpServer>();
        // listen() picks the port itself, so no test depends on a fixed port being free.
        ASSERT_TRUE(server->listen());
    }
    void TearDown() override { HttpClient::instance().setAllowLoopbackHttp(false); }

    QUrl url(const QString& pathAndQuery) const { return QUrl(server->origin() + pathAndQuery); }

    // A raw connection that sends one request and does not wait for the answer.
    std::unique_ptr<QTcpSocket> sendRaw(const QByteArray& path)
    {
        // A bare socket is used because the client calls wait for the answer, and these tests need
        // a request that is in flight while its sender goes away.
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, server->port());
        EXPECT_TRUE(QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; },
                                    test::kWaitMs));
        socket->write("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
        return socket;
    }

    std::unique_ptr<LocalHttpServer> server;
};

TEST_F(LocalHttpServerTest, ListensOnAFreePortOfLoopbackUntilClosed)
{
    const quint16 port = server->port();
    // Port 0 would mean no port was bound.
    EXPECT_NE(port, 0);
    EXPECT_TRUE(server->isListening());
    EXPECT_EQ(server->origin(), QStringLiteral("http://127.0.0.1:%1").arg(port));

    server->close();
    EXPECT_FALSE(server->isListening());
    QTcpSocket socket;
    // Once close() has run, the freed port must refuse connections rather than accept them and
    // hang.
    socket.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; }, test::kWaitMs));
    EXPECT_EQ(socket.error(), QAbstractSocket::ConnectionRefusedError);
}

TEST_F(LocalHttpServerTest, IsNotReachableThroughOtherInterfaces)
{
    QHostAddress outside;
    // Takes the last non-loopback IPv4 address the machine has; which one is picked does not
    // matter, only that it is not loopback.
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (!address.isLoopback() && address.protocol() == QAbstractSocket::IPv4Protocol)
            outside = address;
    }
    if (outside.isNull())
        GTEST_SKIP() << "this machine has no address besides loopback";
    QTcpSocket socket;
    socket.connectToHost(outside, server->port());
    // Waits for either outcome, so a refusal and an accepted connection both end the wait, and the
    // check after it tells them apart.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return socket.state() == QAbstractSocket::UnconnectedState ||
                   socket.state() == QAbstractSocket::ConnectedState;
        },
        test::kWaitMs));
    EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState);
}

TEST_F(LocalHttpServerTest, HandlerGetsMethodPathQueryHeadersAndBodyAndItsAnswerArrives)
{
    QList<LocalHttpRequest> seen;
    server->setHandler([&](LocalHttpRequest request) -> QCoro::Task<LocalHttpResponse> {
        seen.append(request);
        LocalHttpResponse response = LocalHttpResponse::text(201, "made: " + request.body);
        response.headers.push_back({"X-Answer", "yes"});
        co_return response;
    });

    const HttpResponse get =
        runTask(HttpClient::instance().get(url("/items/a%20b?x=1&y=two"), {{"X-Test", "value"}}));
    const QJsonObject payload{{"name", QStringLiteral("Áo dài")}};
    const HttpResponse post =
        runTask(HttpClient::instance().postJson(url("/submit"), QJsonDocument(payload)));

    ASSERT_EQ(seen.size(), 2);
    EXPECT_EQ(seen[0].method, "GET");
    // The %20 in the URL arrives decoded in the path.
    EXPECT_EQ(seen[0].path, QStringLiteral("/items/a b"));
    EXPECT_EQ(seen[0].query.queryItemValue(QStringLiteral("y")), QStringLiteral("two"));
    // The header lookup ignores case: the client sent X-Test and the handler asks for x-test.
    EXPECT_EQ(seen[0].header("x-test"), "value");
    EXPECT_TRUE(seen[0].remoteAddress.isLoopback());
    EXPECT_EQ(seen[1].method, "POST");
    EXPECT_EQ(seen[1].path, QStringLiteral("/submit"));
    EXPECT_EQ(seen[1].header("Content-Type"), "application/json");
    EXPECT_EQ(seen[1].json().object(), payload);

    EXPECT_EQ(get.status, 201);
    // The GET carries no body, so only the prefix comes back.
    EXPECT_EQ(get.body, "made: ");
    EXPECT_EQ(get.header("x-answer"), "yes");
    EXPECT_EQ(get.header("Content-Type"), "text/plain; charset=utf-8");
    // The POST body reaches the handler as compact JSON, which is echoed after the prefix.
    EXPECT_EQ(post.body, "made: " + QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

TEST_F(LocalHttpServerTest, DelayedAnswersReachTheirOwnClients)
{
    server->setHandler([](LocalHttpRequest request) -> QCoro::Task<LocalHttpResponse> {
        const auto wait = request.path == QLatin1String("/slow") ? 150ms : 1ms;
        co_await sleep(wait);
        co_return LocalHttpResponse::json(200, QJsonDocument(QJsonObject{{"path", request.path}}));
    });

    // Both requests are made before either is awaited, and the slow one is awaited last, so a
    // server that matched answers to connections by order would hand each client the other's path.
    auto slow = HttpClient::instance().get(url("/slow"));
    auto fast = HttpClient::instance().get(url("/fast"));
    const HttpResponse fastResponse = runTask(std::move(fast));
    const HttpResponse slowResponse = runTask(std::move(slow));

    EXPECT_EQ(fastResponse.json()["path"].toString(), QStringLiteral("/fast"));
    EXPECT_EQ(slowResponse.json()["path"].toString(), QStringLiteral("/slow"));
    EXPECT_EQ(slowResponse.header("Content-Type"), "application/json");
}

TEST_F(LocalHttpServerTest, AnswerAfterTheClientLeftIsDroppedAndTheServerGoesOn)
{
    bool started = false;
    bool answered = false;
    server->setHandler([&](LocalHttpRequest request) -> QCoro::Task<LocalHttpResponse> {
        if (request.path == QLatin1String("/slow")) {
            started = true;
            co_await sleep(100ms);
            answered = true;
        }
        co_return LocalHttpResponse::text(200, "late");
    });

    auto socket = sendRaw("/slow");
    // Aborting the socket only once the handler has started makes sure the answer is produced
    // after its client is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, test::kWaitMs));
    socket->abort();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, test::kWaitMs));
    // Gives the event loop a moment to process the late answer for the closed connection before
    // the next request.
    QTest::qWait(20);

    // The handler answers "late" for every path, so this body shows that the server still serves
    // new requests after dropping the earlier answer.
    EXPECT_EQ(runTask(HttpClient::instance().get(url("/next"))).body, "late");
}

TEST_F(LocalHttpServerTest, ServerDestroyedWhileAHandlerWaitsIsSafe)
{
    bool started = false;
    bool answered = false;
    server->setHandler([&](LocalHttpRequest) -> QCoro::Task<LocalHttpResponse> {
        started = true;
        co_await sleep(50ms);
        answered = true;
        co_return LocalHttpResponse::text(200, "nobody hears this");
    });

    auto socket = sendRaw("/slow");
    ASSERT_TRUE(QTest::qWaitFor([&] { return started; }, test::kWaitMs));
    // The handler is suspended in sleep at this point, so the server object goes away while its
    // coroutine still exists.
    server.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answered; }, test::kWaitMs));
    // The test passes if the resumed handler finishing, and the short wait after it, do not crash.
    QTest::qWait(20);
}

TEST_F(LocalHttpServerTest, HandlerFailureAnswers500AndNoHandlerAnswers404)
{
    // No handler has been set yet.
    const HttpResponse unhandled = runTask(HttpClient::instance().get(url("/x")));
    EXPECT_EQ(unhandled.status, 404);

    // One failure is a std::exception and the other a thrown int, so both kinds of exception have
    // to become a 500.
    const std::function<void()> failures[] = {[] { throw std::runtime_error("broken"); }, [] { throw 42; }};
    for (const auto& fail : failures) {
        server->setHandler([fail](LocalHttpRequest) -> QCoro::Task<LocalHttpResponse> {
            fail();
            co_return LocalHttpResponse{};
        });
        const HttpResponse failed = runTask(HttpClient::instance().get(url("/x"), {}, 5s));
        // The transport itself succeeds; the failure shows only in the status.
        EXPECT_EQ(failed.error, HttpError::None) << failed.errorText.toStdString();
        EXPECT_EQ(failed.status, 500);
    }
}

} // namespace
} // namespace velantis
