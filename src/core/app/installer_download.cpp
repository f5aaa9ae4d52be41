/*
 * Downloads the update installer to a file in a fresh temporary folder and hands back its path.
 * fetch first turns the version into a file name and checks the address, so a bad version or
 * address throws before any request is sent. For a Drive address it fetches the page once and
 * takes the confirmed download address from it. The body is then streamed into the folder with an
 * inactivity time-out and a size cap. Transport errors become user messages, and a status other
 * than 200 comes back as a number. The folder is kept only on success.
 */
#include "core/app/installer_download.h"

#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUrl>

#include "core/app/drive_confirmation.h"
#include "platform/app_exception.h"
#include "platform/http_client.h"
#include "platform/paths.h"

namespace velantis {
namespace {

// Parses strictly and accepts https, or plain http only while the client allows loopback http; the
// client's own isAllowed check must pass as well. Any rejection throws a user message.
QUrl checkedAddress(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    const bool https = url.scheme() == QLatin1String("https");
    const bool loopbackHttp =
        url.scheme() == QLatin1String("http") && HttpClient::instance().allowLoopbackHttp();
    if (!url.isValid() || !(https || loopbackHttp) || !HttpClient::instance().isAllowed(url))
        throw AppException(QStringLiteral("Địa chỉ tải bản cập nhật không hợp lệ (chỉ chấp nhận https)."));
    return url;
}

// Any failure to fetch the page (ok() false) or a page with no confirmed link keeps the original
// address, so the main download still runs against it. The page is capped at kMaxPageBytes.
QCoro::Task<QUrl> resolveDrivePage(QUrl address, std::chrono::milliseconds inactivity)
{
    HttpRequest request;
    request.url = address;
    request.inactivityTimeout = inactivity;
    request.maxResponseBytes = InstallerDownload::kMaxPageBytes;
    const HttpResponse page = co_await HttpClient::instance().send(std::move(request));
    if (!page.ok())
        co_return address;
    const std::optional<QUrl> next = DriveConfirmation::downloadAddress(
        page.header("content-type"), page.body, address, HttpClient::instance().allowLoopbackHttp());
    co_return next ? *next : address;
}

QString failureMessage(const HttpResponse& response, std::chrono::milliseconds inactivity)
{
    // Redirect and scheme refusals share one message, and any error not listed falls to the
    // generic lost-connection text.
    switch (response.error) {
    case HttpError::Timeout:
        // Shows the timeout in seconds, so the default 60000 ms reads as 60.
        return QStringLiteral("Quá %1 giây không nhận được dữ liệu, tải xuống đã dừng.")
            .arg(inactivity.count() / 1000.0);
    case HttpError::TooLarge:
        return QStringLiteral("Tệp cài đặt quá lớn.");
    case HttpError::FileError:
        return QStringLiteral("Không ghi được tệp cài đặt vào thư mục tạm.");
    case HttpError::RedirectRefused:
    case HttpError::SchemeRefused:
        return QStringLiteral("Máy chủ chuyển tải xuống tới một địa chỉ không được phép.");
    default:
        return QStringLiteral("Mất kết nối khi tải bản cập nhật.");
    }
}

} // namespace

QString InstallerDownload::installerFileName(const QString& version)
{
    // \A and \z anchor the whole string, so the version is 1 to 64 characters, starting with a
    // letter or digit. No slash or backslash can pass, so the name stays a single path component.
    static const QRegularExpression shape(QStringLiteral("\\A[0-9A-Za-z][0-9A-Za-z.+_-]{0,63}\\z"));
    // Inside the allowed characters, ".." is still rejected separately: "1..2" fails, while
    // "2.0.7" gives "Velantis_Update_v2.0.7.exe".
    if (!shape.match(version).hasMatch() || version.contains(QLatin1String("..")))
        throw AppException(QStringLiteral("Số phiên bản của bản cập nhật không hợp lệ."));
    return QStringLiteral("Velantis_Update_v") + version + QStringLiteral(".exe");
}

QCoro::Task<InstallerDownload::Result> InstallerDownload::fetch(QString address, QString version,
                                                                Progress progress,
                                                                std::chrono::milliseconds inactivity)
{
    const QString fileName = installerFileName(version);
    QUrl url = checkedAddress(address);
    // Tests the raw address text, while the request uses the parsed url.
    if (DriveConfirmation::isDriveAddress(address))
        url = co_await resolveDrivePage(url, inactivity);

    // QTemporaryDir fills in the XXXXXX and removes the folder when it goes out of scope, so every
    // throw or non-200 return below leaves nothing on disk.
    QTemporaryDir folder(Paths::temporaryDir() + QStringLiteral("/velantis-update-XXXXXX"));
    if (!folder.isValid())
        throw AppException(QStringLiteral("Không tạo được thư mục tạm cho bộ cài đặt."));
    const QString file = QDir(folder.path()).filePath(fileName);

    HttpRequest request;
    request.url = url;
    request.inactivityTimeout = inactivity;
    request.downloadPath = file;
    request.maxResponseBytes = InstallerDownload::kMaxInstallerBytes;
    // Copies the caller's callback and tolerates an empty one. An unknown or negative total (for
    // example -1) is reported as 0.
    request.progress = [progress](qint64 received, qint64 total) {
        if (progress)
            progress(received, total > 0 ? total : 0);
    };
    const HttpResponse response = co_await HttpClient::instance().send(std::move(request));
    // Transport errors are checked before the status, so a timeout or size overflow throws even if
    // a status was received.
    if (response.error != HttpError::None)
        throw AppException(failureMessage(response, inactivity));
    if (response.status != 200)
        co_return Result{response.status, {}};
    // Only here is the folder kept; from now on the caller owns the file and its folder.
    folder.setAutoRemove(false);
    co_return Result{0, file};
}

} // namespace velantis
