#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

namespace velantis {

// Google Drive answers a large shared file with an HTML page that asks to confirm the download; its
// form names the real address. This reads that page and builds the address a browser would submit the
// form to: the action without its query and fragment, then the form's values, HTML-unescaped and
// percent-encoded, as the new query; and the form's action is taken only where it is https on the
// Drive provider's own domain (google.com and its hosts), so a page cannot send the installer
// download anywhere else. Where loopback http is allowed (the sandbox and tests), an action on the
// page's own loopback origin is taken too. Pure functions.
class DriveConfirmation final {
public:
    DriveConfirmation() = delete;

    static constexpr const char* kDriveHost = "drive.google.com";

    // Whether the address names Google Drive, so that its answer may be a confirmation page.
    static bool isDriveAddress(const QString& address);
    // The download address the page's form leads to, or nothing when the answer is no confirmation
    // page, misses the action, id or confirm value, or its action is not allowed.
    static std::optional<QUrl> downloadAddress(const QByteArray& contentType, const QByteArray& body,
                                               const QUrl& page, bool loopbackAllowed);
    static bool isAllowedAction(const QUrl& action, const QUrl& page, bool loopbackAllowed);
    // &amp; &lt; &gt; &quot; &apos; and numeric references; others stay as written.
    static QString unescapeHtml(const QString& text);
};

} // namespace velantis
