// Connections that never finish a request, or stay silent, are closed, so that clients which open
// many of them cannot make the sandbox unreachable; a request being answered is never cut off.
#include <QTcpSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "sandbox_http_test.h"
#include "support/wait_bound.h"
#include "tools/sandbox/sandbox.h"

namespace velantis::sandbox {
namespace {

using namespace std::chrono_literals;

// Only guards against a hung test; the assertions are on the connection's state.
constexpr int kPatienceMs = velantis::test::kWaitMs;

class ConnectionTimeouts : public test::SandboxHttpTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(SandboxHttpTest::SetUp());
        // Applies to every connection accepted from now on; none has been opened yet.
        sandbox->setConnectionTimeouts({200ms, 400ms});
    }

    std::unique_ptr<QTcpSocket> connectAndSend(const QByteArray& bytes)
    {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, sandbox->port());
        // The sandbox accepts in this thread: wait with its events running.
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, kPatienceMs));
        if (!bytes.isEmpty())
            socket->write(bytes);
        socket->flush();
        return socket;
    }
    static bool closed(QTcpSocket& socket)
    {
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::UnconnectedState; },
                               kPatienceMs);
    }
};

TEST_F(ConnectionTimeouts, UnfinishedOrSilentConnectionsAreClosed)
{
    const QByteArray lookup = "POST /identitytoolkit.googleapis.com/v1/accounts:lookup?key=k HTTP/1.1\r\n"
                              "Host: 127.0.0.1\r\nContent-Type: application/json\r\n";
    const struct {
        const char* name;
        QByteArray sent;
    } cases[] = {
        {"nothing sent", {}},
        {"half a request line", "GET /v1/projects/p/data"},
        {"a head without its end", lookup},
        {"a body cut short", lookup + "Content-Length: 40\r\n\r\n{\"idToken\":"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<QTcpSocket> socket = connectAndSend(c.sent);
        EXPECT_TRUE(closed(*socket));
        EXPECT_TRUE(socket->readAll().isEmpty()); // closed without an answer
    }
}

TEST_F(ConnectionTimeouts, AKeptAliveConnectionClosesWhenIdleAndASlowAnswerStillArrives)
{
    // The handler takes longer than both time-outs: the request is not cut off.
    Fault slow;
    slow.delayMs = 900;
    slow.status = 418;
    sandbox->injectFault("/slow", slow);
    const std::unique_ptr<QTcpSocket> socket =
        connectAndSend("GET /slow HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket->bytesAvailable() > 0; }, kPatienceMs));
    EXPECT_TRUE(socket->readAll().startsWith("HTTP/1.1 418"));
    EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);

    // Kept alive for the next request, until it has been silent too long.
    socket->write("GET /nothing/here HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
    ASSERT_TRUE(QTest::qWaitFor([&] { return socket->bytesAvailable() > 0; }, kPatienceMs));
    EXPECT_TRUE(socket->readAll().startsWith("HTTP/1.1 404"));
    EXPECT_TRUE(closed(*socket));
}

TEST_F(ConnectionTimeouts, ManyHalfSentRequestsLeaveTheSandboxReachable)
{
    std::vector<std::unique_ptr<QTcpSocket>> stalled;
    for (int i = 0; i < 300; ++i)
        stalled.push_back(connectAndSend("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
    for (const auto& socket : stalled)
        EXPECT_TRUE(closed(*socket));
    EXPECT_EQ(http->send("GET", "/nothing/here").status, 404);
}

} // namespace
} // namespace velantis::sandbox
