#pragma once

#include <QCoroTask>
#include <QString>

#include <chrono>
#include <functional>

namespace velantis {

// Fetches the update installer into a new private temporary folder (owner-only), as
// "Velantis_Update_v<version>.exe". The address must be https (or loopback http where HttpClient
// allows it: the sandbox and tests); a Google Drive address is first asked for its confirmation page
// (DriveConfirmation). The body is streamed to disk, never held whole; it ends after `inactivity`
// without a byte, with no time limit on the whole, and fails as too large beyond kMaxInstallerBytes
// (1 GiB; above the HTTP client's default cap, which is meant for answers held in memory). The version must
// look like a version
// ([0-9A-Za-z][0-9A-Za-z.+_-]{0,63}, no "..") before it names a file. Failures throw AppException
// with a message for the user, except an answer other than 200, which is reported as its status; a
// failed attempt leaves no folder behind. UI thread only.
class InstallerDownload final {
public:
    InstallerDownload() = delete;

    struct Result {
        int failedStatus = 0; // the HTTP status when it was not 200; file is empty then
        QString file;
    };
    // received and total bytes after each chunk; total is 0 when the answer names no length.
    using Progress = std::function<void(qint64 received, qint64 total)>;

    static constexpr std::chrono::milliseconds kInactivityTimeout{60000};
    static constexpr qint64 kMaxInstallerBytes = 1LL << 30;
    // A confirmation page is small; anything larger is the file itself and is left to the download.
    static constexpr qint64 kMaxPageBytes = 2LL * 1024 * 1024;

    // Throws AppException when the version cannot name a file.
    static QString installerFileName(const QString& version);
    static QCoro::Task<Result> fetch(QString address, QString version, Progress progress,
                                     std::chrono::milliseconds inactivity = kInactivityTimeout);
};

} // namespace velantis
