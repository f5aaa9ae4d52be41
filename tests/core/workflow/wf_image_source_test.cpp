// Where a saved node's picture may come from, and how a fetch that goes wrong ends: no bytes, one
// line, and no request where none may go.
#include <gtest/gtest.h>

#include "core/app/env_loader.h"
#include "core/workflow/wf_image_source.h"
#include "platform/http_client.h"
#include "support/debug_console.h"
#include "support/run_task.h"
#include "support/scripted_http_server.h"

namespace velantis {
namespace {

using namespace std::chrono_literals;
using test::runTask;

// Resets EnvLoader and loads a single image-host base URL line, so WfImageSource takes apiBase as
// its host. The trailing newline ends the line for parseEnv.
void configureImageHost(const QString& apiBase)
{
    EnvLoader::instance().resetForTest();
    EnvLoader::instance().parseEnv(QStringLiteral("CLOUDINARY_API_BASE_URL=") + apiBase + u'\n');
}

// With nothing configured, mayFetch allows only https to the hosted service's hosts on the default
// port. Once a host is configured, it allows only that origin, and plain http only on loopback.
// User info, other schemes and other hosts are refused. Host case is ignored, and an explicit 443
// matches https, as the img.example rows show.
TEST(WfImageSourceAddresses, OnlyTheConfiguredImageHost)
{
    struct Case {
        const char* apiBase; // "" = not configured: the hosted service
        const char* address;
        bool allowed;
    };
    const Case cases[] = {
        {"", "https://res.cloudinary.com/velantis/image/upload/v1/workflow-images/a.jpg", true},
        {"", "https://api.cloudinary.com/v1_1/velantis/a.jpg", true},
        {"", "http://res.cloudinary.com/velantis/a.jpg", false},
        {"", "https://res.cloudinary.com:8443/a.jpg", false},
        {"", "https://evil.example/a.jpg", false},
        {"", "https://user:pw@res.cloudinary.com/a.jpg", false},
        {"", "file:///etc/passwd", false},
        {"", "data:image/png;base64,iVBORw0KGgo=", false},
        {"", "ftp://res.cloudinary.com/a.jpg", false},
        {"http://127.0.0.1:4567", "http://127.0.0.1:4567/res/sandbox/image/upload/v1/a.png", true},
        {"http://127.0.0.1:4567", "http://127.0.0.1:4568/res/a.png", false},
        {"http://127.0.0.1:4567", "http://localhost:4567/res/a.png", false},
        {"http://127.0.0.1:4567", "https://res.cloudinary.com/a.jpg", false},
        {"http://img.example", "http://img.example/a.jpg", false},
        {"https://img.example", "https://img.example/a.jpg", true},
        {"https://img.example", "https://IMG.example:443/a.jpg", true},
        {"https://img.example", "https://res.cloudinary.com/a.jpg", false},
    };
    // EnvLoader is reset on every row, so a host set by an earlier row does not carry into an
    // unconfigured one.
    for (const Case& c : cases) {
        EnvLoader::instance().resetForTest();
        if (*c.apiBase)
            configureImageHost(QString::fromUtf8(c.apiBase));
        EXPECT_EQ(WfImageSource::mayFetch(QUrl(QString::fromUtf8(c.address))), c.allowed)
            << c.apiBase << " " << c.address;
    }
}

// decodeBase64 gives nothing for empty, too short, wrong-alphabet and non-ASCII text.
TEST(WfImageSourceBase64, DecodesOnlyWellFormedTextWithinTheCap)
{
    EXPECT_EQ(WfImageSource::decodeBase64(QStringLiteral("AAEC/w==")), QByteArray("\x00\x01\x02\xff", 4));
    for (const QString& bad :
         {QString(), QStringLiteral("A"), QStringLiteral("AA*C"), QStringLiteral("ÀÁÂÃ")})
        EXPECT_FALSE(WfImageSource::decodeBase64(bad)) << bad.toStdString();

    // The cap applies to decoded size: kMaxBytes bytes are accepted, and kMaxBytes + 1 are
    // refused.
    const QByteArray atCap(WfImageSource::kMaxBytes, 'x');
    EXPECT_EQ(WfImageSource::decodeBase64(QString::fromLatin1(atCap.toBase64()))->size(),
              WfImageSource::kMaxBytes);
    const QByteArray overCap(WfImageSource::kMaxBytes + 1, 'x');
    EXPECT_FALSE(WfImageSource::decodeBase64(QString::fromLatin1(overCap.toBase64())));
}

// The image host on loopback, as the sandbox serves it.
class WfImageSourceFetch : public ::testing::Test {
protected:
    // Loopback HTTP must be allowed in HttpClient, and the scripted host made the configured image
    // host, before any fetch; otherwise every loopback address would be refused.
    void SetUp() override
    {
        HttpClient::instance().setAllowLoopbackHttp(true);
        configureImageHost(host.origin());
        // Long enough for a busy machine's host to answer; the time-out is under test only where the
        // host holds its answer.
        WfImageSource::setTimeoutForTest(60s);
    }

    // runTask drives the coroutine to its end, so each fetch finishes before the next line runs.
    std::optional<QByteArray> fetch(const QString& address) { return runTask(WfImageSource::fetch(address)); }

    // A 302 with an empty body and a Location header, for the redirect cases.
    static LocalHttpResponse redirectTo(const QString& location)
    {
        LocalHttpResponse moved = LocalHttpResponse::text(302, "");
        moved.headers.append({"Location", location.toUtf8()});
        return moved;
    }

    test::ScriptedHttpServer host;
    test::ScriptedHttpServer elsewhere;
    test::DebugConsole console;
};

// A picture on the host comes back as its raw body, and a redirect to another path on the same
// host is followed. No Authorization header is sent and nothing is logged.
TEST_F(WfImageSourceFetch, APictureOfTheHostComesBackAndARedirectOnTheHostIsFollowed)
{
    host.route("GET", "/res/a.png",
               [](const LocalHttpRequest&) { return LocalHttpResponse::text(200, "PNGDATA", "image/png"); });
    host.route("GET", "/old/a.png",
               [this](const LocalHttpRequest&) { return redirectTo(host.origin() + "/res/a.png"); });
    EXPECT_EQ(fetch(host.origin() + "/res/a.png"), QByteArray("PNGDATA"));
    EXPECT_EQ(fetch(host.origin() + "/old/a.png"), QByteArray("PNGDATA"));
    EXPECT_TRUE(host.requests().first().header("Authorization").isEmpty());
    EXPECT_TRUE(console.lines().isEmpty()) << console.lines().join('\n').toStdString();
}

// Each way a fetch can go wrong gives no bytes: an error status, an empty body, a redirect off the
// host or to a file, an oversize body, or a time-out. Each of the five requests sent to the host
// logs exactly one line with the shared prefix.
TEST_F(WfImageSourceFetch, EveryFailureGivesNoBytesAndOneLine)
{
    host.route("GET", "/missing", [](const LocalHttpRequest&) { return LocalHttpResponse::text(404, "no"); });
    host.route("GET", "/empty", [](const LocalHttpRequest&) { return LocalHttpResponse::text(200, ""); });
    host.route("GET", "/away",
               [this](const LocalHttpRequest&) { return redirectTo(elsewhere.origin() + "/x.png"); });
    host.route("GET", "/to-file", [](const LocalHttpRequest&) { return redirectTo("file:///etc/passwd"); });
    host.route("GET", "/huge", [](const LocalHttpRequest&) {
        return LocalHttpResponse::text(200, QByteArray(WfImageSource::kMaxBytes + 1, 'x'), "image/jpeg");
    });
    host.route("GET", "/slow", [](const LocalHttpRequest&) { return LocalHttpResponse::text(200, "late"); });

    // These paths all reach the host; the redirect targets are refused only after the first
    // answer.
    const QStringList sentToHost{"/missing", "/empty", "/away", "/to-file", "/huge"};
    for (const QString& path : sentToHost) {
        console.clear();
        EXPECT_FALSE(fetch(host.origin() + path)) << path.toStdString();
        ASSERT_EQ(console.lines().size(), 1) << path.toStdString();
        EXPECT_TRUE(console.lines().first().startsWith("Workflow load: download image failed: "));
    }
    // hold keeps the host from answering, so with the time-out cut to 300 ms the fetch must end on
    // its own.
    host.hold();
    WfImageSource::setTimeoutForTest(300ms);
    EXPECT_FALSE(fetch(host.origin() + "/slow"));
    host.release();

    // Addresses refused before any request: another origin, file and data URLs, the hosted service
    // while a loopback host is configured, and an empty string. Each still logs one line.
    const QStringList refused{elsewhere.origin() + "/x.png", "file:///tmp/x.png",
                              "data:image/png;base64,AAAA", "https://res.cloudinary.com/x.png", ""};
    // The host's request count is taken before the loop and compared after it, so a refused
    // address must never reach the host.
    const qsizetype before = host.requests().size();
    for (const QString& address : refused) {
        console.clear();
        EXPECT_FALSE(fetch(address)) << address.toStdString();
        EXPECT_EQ(console.lines().size(), 1) << address.toStdString();
    }
    EXPECT_EQ(host.requests().size(), before);
    EXPECT_TRUE(elsewhere.requests().isEmpty());
}

} // namespace
} // namespace velantis
