// The Drive confirmation page, the installer's file name and the allowed download addresses.
#include <gtest/gtest.h>

#include "core/app/drive_confirmation.h"
#include "core/app/installer_download.h"
#include "platform/app_exception.h"

namespace velantis {
namespace {

const QUrl kPage(QStringLiteral("https://drive.google.com/uc?export=download&id=abc"));

QByteArray form(const QByteArray& action, const QByteArray& fields)
{
    return R"(<html><body><form id="download-form" action=")" + action + R"(" method="get">)" + fields +
           "</form></body></html>";
}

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
         form("https://drive.usercontent.google.com/download?x=1&amp;y=2",
              R"(<input name="id" value="a&amp;b=c d"><input name="confirm" value="&#116;&#x2F;&quot;">)"
              R"(<input name="uuid" value="u#1">)"),
         "https://drive.usercontent.google.com/download?x=1&y=2?id=a%26b%3Dc%20d&export=download"
         "&confirm=t%2F%22&uuid=u%231"},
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
        const std::optional<QUrl> next =
            DriveConfirmation::downloadAddress(c.contentType, c.body, kPage, false);
        if (QByteArray(c.address).isEmpty())
            EXPECT_EQ(next, std::nullopt) << c.what;
        else
            EXPECT_EQ(next.value_or(QUrl()).toString(QUrl::FullyEncoded), QString::fromLatin1(c.address))
                << c.what;
    }
}

TEST(DriveConfirmation, OnlyHttpsOnTheProvidersDomainOrTheSandboxsOwnOriginIsFollowed)
{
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
    EXPECT_TRUE(DriveConfirmation::isDriveAddress(QStringLiteral("https://drive.google.com/uc?id=1")));
    EXPECT_FALSE(DriveConfirmation::isDriveAddress(QStringLiteral("https://example.org/setup.exe")));
}

TEST(DriveConfirmation, HtmlReferencesAreUnescaped)
{
    EXPECT_EQ(DriveConfirmation::unescapeHtml(
                  QStringLiteral("a&amp;b&lt;&gt;&quot;&apos;&#39;&#x41;&unknown;&#0;")),
              QStringLiteral("a&b<>\"''A&unknown;&#0;"));
}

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

} // namespace
} // namespace velantis
