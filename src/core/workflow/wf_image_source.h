#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

namespace velantis {

// Brings a saved node's picture back: from its address on the image host, or from Base64 text that
// an older document holds instead.
//
// Only the configured image host is asked: https on the host of CLOUDINARY_API_BASE_URL (for the
// hosted service also its delivery host res.cloudinary.com), or, when that setting names a loopback
// http origin (the sandbox), that very origin. Any other address (another host, file:, data:) is
// refused without a request, and so is a redirect that leaves the address's host. A picture is at most
// kMaxBytes, fetched or decoded; the fetch has a total time-out of 30 s. Every failure is one
// diagnostic line ("Workflow load: download image failed: " …) and no bytes. UI thread only.
class WfImageSource final {
public:
    WfImageSource() = delete;

    static constexpr qint64 kMaxBytes = 25LL * 1024 * 1024;

    static bool mayFetch(const QUrl& address);
    // The picture's bytes, or none.
    static QCoro::Task<std::optional<QByteArray>> fetch(QString address);
    // The bytes of standard Base64 text, or none when it is empty, malformed or too large.
    static std::optional<QByteArray> decodeBase64(const QString& text);

    static void setTimeoutForTest(std::chrono::milliseconds timeout);
    static void resetForTest();
};

} // namespace velantis
