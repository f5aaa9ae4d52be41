// The Drive confirmation page, the installer's file name, the allowed download addresses and the
// installer's size cap.
#include <gtest/gtest.h>

#include "core/app/drive_confirmation.h"
#include "core/app/installer_download.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"
#include "support/run_task.h"
#include "support/streaming_http_server.h"

namespace velantis {
namespace {

// The first Drive address. downloadAddress gets it as the page the HTML came from, and
// isAllowedAction compares actions against its origin.
const QUrl kPage(QStringLiteral("https://drive.google.com/uc?export=download&id=abc"));

// Builds a page holding one form with id download-form and method get, the shape downloadAddress
// looks for.
QByteArray form(const QByteArray& action, const QByteArray& fields)
{
    return R"(<html><body><form id="download-form" action=")" + action + R"(" method="get">)" + fields +
           "</form></body></html>";
}

// The next address is the action's scheme, host, port and path, followed by id, export=download,
// confirm and an optional uuid, in that order. export=download is added even though the form has
// no such field.
TEST(DriveConfirmation, ThePagesFormGivesTheSecondAddressWithEncodedValues)
{
    const QByteArray usual = form("https://drive.usercontent.google.com/download",
                                  R"(<input type="hidden" name="id" value="1AbC-_x">)"
                                  R"(<input type="hidden" name="confirm" value="t">)"
                                  R"(<input type="hidden" name="uuid" value="0f3e-77">)");
    struct Case {
        const char* what;
        QByteArray contentType;
        QByteArray body;
        // An empty address means downloadAddress must answer nullopt.
        const char* address; // "" when the address stays
    };
    const Case cases[] = {
        {"the real page's shape", "text/html; charset=utf-8", usual,
         "https://drive.usercontent.google.com/download?id=1AbC-_x&export=download&confirm=t&uuid=0f3e-77"},
        {"no uuid", "text/html",
         form("https://drive.usercontent.google.com/download",
              R"(<input name="id"  value="abc"><input name="confirm"
                 value="t">)"),
         "https://drive.usercontent.google.com/download?id=abc&export=download&confirm=t"},
        {"values unescaped, then percent-encoded", "text/html",
         form("https://drive.usercontent.google.com/download",
              R"(<input name="id" value="a&amp;b=c d"><input name="confirm" value="&#116;&#x2F;&quot;">)"
              R"(<input name="uuid" value="u#1">)"),
         "https://drive.usercontent.google.com/download?id=a%26b%3Dc%20d&export=download"
         "&confirm=t%2F%22&uuid=u%231"},
        // A browser drops the action's own query and fragment when it submits a GET form.
        {"an action with a query", "text/html",
         form("https://drive.usercontent.google.com/download?x=1&amp;y=2",
              R"(<input name="id" value="abc"><input name="confirm" value="t">)"),
         "https://drive.usercontent.google.com/download?id=abc&export=download&confirm=t"},
        {"an action with a fragment", "text/html",
         form(
             "https://drive.usercontent.google.com/download#top",
             R"(<input name="id" value="abc"><input name="confirm" value="t"><input name="uuid" value="u">)"),
         "https://drive.usercontent.google.com/download?id=abc&export=download&confirm=t&uuid=u"},
        {"an action with an empty query and a fragment", "text/html",
         form("https://drive.usercontent.google.com:443/dl/file?#x?y",
              R"(<input name="id" value="abc"><input name="confirm" value="t">)"),
         "https://drive.usercontent.google.com:443/dl/file?id=abc&export=download&confirm=t"},
        {"not html", "application/octet-stream", usual, ""},
        {"html without the form", "text/html", "<html>a file list</html>", ""},
        {"no confirm value", "text/html",
         form("https://drive.usercontent.google.com/download", R"(<input name="id" value="abc">)"), ""},
        {"an action on another host", "text/html",
         form("https://drive.evil.example/download",
              R"(<input name="id" value="abc"><input name="confirm" value="t">)"),
         ""},
        {"an action over http", "text/html",
         form("http://drive.usercontent.google.com/download",
              R"(<input name="id" value="abc"><input name="confirm" value="t">)"),
         ""},
        {"a relative action", "text/html",
         form("/download", R"(<input name="id" value="abc"><input name="confirm" value="t">)"), ""},
    };
    for (const Case& c : cases) {
        // The final false forbids loopback, so only https actions on the provider's domain can be
        // followed.
        const std::optional<QUrl> next =
            DriveConfirmation::downloadAddress(c.contentType, c.body, kPage, false);
        // A null-terminated "" gives an empty QByteArray, which marks the refused cases.
        if (QByteArray(c.address).isEmpty())
            EXPECT_EQ(next, std::nullopt) << c.what;
        else
            EXPECT_EQ(next.value_or(QUrl()).toString(QUrl::FullyEncoded), QString::fromLatin1(c.address))
                << c.what;
    }
}

// An action is followed only over https to google.com or a subdomain of it, on the default port
// and with no user info. Loopback http is followed only when allowed and when it shares the page's
// scheme, host and port; for example 4001 is refused for a page on 4000.
TEST(DriveConfirmation, OnlyHttpsOnTheProvidersDomainOrTheSandboxsOwnOriginIsFollowed)
{
    // A loopback page, as a local test server serves one.
    const QUrl loopbackPage(QStringLiteral("http://127.0.0.1:4000/drive.google.com/uc?id=1"));
    struct Case {
        const char* action;
        const QUrl* page;
        bool loopbackAllowed;
        bool allowed;
    };
    const Case cases[] = {
        {"https://drive.usercontent.google.com/download", &kPage, false, true},
        {"https://google.com/x", &kPage, false, true},
        {"https://docs.google.com:443/x", &kPage, false, true},
        {"https://docs.google.com:8443/x", &kPage, false, false},
        {"https://google.com.evil.example/x", &kPage, false, false},
        {"https://evilgoogle.com/x", &kPage, false, false},
        {"https://user@drive.google.com/x", &kPage, false, false},
        {"http://drive.google.com/x", &kPage, true, false},
        {"ftp://drive.google.com/x", &kPage, false, false},
        {"http://127.0.0.1:4000/file", &loopbackPage, true, true},
        {"http://127.0.0.1:4000/file", &loopbackPage, false, false},
        {"http://127.0.0.1:4001/file", &loopbackPage, true, false},
        {"http://127.0.0.1:4000/file", &kPage, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriveConfirmation::isAllowedAction(QUrl(QString::fromLatin1(c.action)), *c.page,
                                                     c.loopbackAllowed),
                  c.allowed)
            << c.action;
    }
    // isDriveAddress answers from the link alone, with no page or content.
    EXPECT_TRUE(DriveConfirmation::isDriveAddress(QStringLiteral("https://drive.google.com/uc?id=1")));
    EXPECT_FALSE(DriveConfirmation::isDriveAddress(QStringLiteral("https://example.org/setup.exe")));
}

// Named references and decimal or hex numeric references are decoded; for example &#39; becomes '
// and &#x41; becomes A. Unknown names and &#0; stay as they are.
TEST(DriveConfirmation, HtmlReferencesAreUnescaped)
{
    EXPECT_EQ(DriveConfirmation::unescapeHtml(
                  QStringLiteral("a&amp;b&lt;&gt;&quot;&apos;&#39;&#x41;&unknown;&#0;")),
              QStringLiteral("a&b<>\"''A&unknown;&#0;"));
}

// Accepted versions are at most 64 characters and may contain dots, dashes, plus signs and
// underscores inside. Refused versions include empty text, traversal, a double dot, a leading dot
// or dash, separators, whitespace, a newline, non-ASCII letters and 65 characters.
TEST(InstallerFileName, OnlyAVersionShapedNameIsTaken)
{
    EXPECT_EQ(InstallerDownload::installerFileName(QStringLiteral("2.1.0")),
              QStringLiteral("Velantis_Update_v2.1.0.exe"));
    EXPECT_EQ(InstallerDownload::installerFileName(QStringLiteral("2.1.0-beta+3_x")),
              QStringLiteral("Velantis_Update_v2.1.0-beta+3_x.exe"));
    EXPECT_NO_THROW(InstallerDownload::installerFileName(QString(64, QLatin1Char('9'))));
    const QString refused[] = {QString(),
                               QStringLiteral("../../evil"),
                               QStringLiteral("1..2"),
                               QStringLiteral(".hidden"),
                               QStringLiteral("-1"),
                               QStringLiteral("1/2"),
                               QStringLiteral("1\\2"),
                               QStringLiteral("1 2"),
                               QStringLiteral("1.0\n"),
                               QStringLiteral("phiên-bản"),
                               QString(65, QLatin1Char('9'))};
    for (const QString& version : refused)
        EXPECT_THROW(InstallerDownload::installerFileName(version), AppException) << version.toStdString();
}

// An installer is larger than any answer held in memory: it has a cap of its own, 1 GiB, and the
// client's default cap does not cut it. A cap is seen from the announced length, before the body.
TEST(InstallerDownload, AFileIsCutOnlyAboveTheInstallersOwnCap)
{
    using namespace std::chrono_literals;
    // Lets fetch reach the local http server on the loopback address.
    HttpClient::instance().setAllowLoopbackHttp(true);
    test::StreamingHttpServer server;
    // The message expected when the 300 ms stall limit ends a download that had started.
    const QString stalled = QStringLiteral("Quá 0.3 giây không nhận được dữ liệu, tải xuống đã dừng.");
    struct Case {
        const char* what;
        qint64 size;
        QString message;
        bool bytesArrive;
    };
    // The first two sizes are within the installer's cap, so bytes arrive and the download ends on
    // the stall. The third is refused from the announced length before any body, so progress never
    // reports bytes.
    const Case cases[] = {
        {"above the client's default cap", HttpClient::kDefaultMaxResponseBytes + 1, stalled, true},
        {"exactly the installer's cap", InstallerDownload::kMaxInstallerBytes, stalled, true},
        {"one byte above the installer's cap", InstallerDownload::kMaxInstallerBytes + 1,
         QStringLiteral("Tệp cài đặt quá lớn."), false},
    };
    // Pins the cap at 1 GiB, which the case sizes and the comment above rely on.
    ASSERT_EQ(InstallerDownload::kMaxInstallerBytes, 1024LL * 1024 * 1024);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The peer stops after a little and keeps the connection open: the download ends on its stall.
        test::StreamingHttpServer::Body body = test::StreamingHttpServer::generated(c.size);
        // The server sends 64 KiB and then goes silent, so no case has to stream a gigabyte.
        body.stallAfter = 64 * 1024;
        // A fresh path for each case, so one case's route never serves another case's body.
        const QString path = QStringLiteral("/setup-%1.exe").arg(++index);
        server.route(path, body);
        qint64 received = 0;
        qint64 announced = 0;
        // Keeps the last values reported, so the announced total can be checked against the size
        // served.
        const auto progress = [&](qint64 bytes, qint64 total) {
            received = bytes;
            announced = total;
        };
        try {
            test::runTask(
                InstallerDownload::fetch(server.origin() + path, QStringLiteral("2.1.0"), progress, 300ms));
            // fetch must throw in every case; getting here means it returned normally.
            ADD_FAILURE() << "the download did not fail";
        } catch (const AppException& error) {
            EXPECT_EQ(error.message(), c.message);
        }
        // Bytes arrive only when the size passed the cap check.
        EXPECT_EQ(received > 0, c.bytesArrive);
        if (c.bytesArrive) {
            EXPECT_EQ(announced, c.size);
        }
    }
}

} // namespace
} // namespace velantis
