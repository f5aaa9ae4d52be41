#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <chrono>
#include <optional>

namespace velantis {

// Turns image bytes into a public address on the image host by one unsigned upload through an upload
// preset. Never retries. A missing connection or a time-out is one line in the log and throws the
// transport's TransportException (NoConnection, Timeout), so that the user reads that rather than a
// failed upload; every other failure (not configured, error status, odd answer) is one line in the log
// and an empty result; a 200 answer without "secure_url" is an empty result without a line. Images over 5 MiB
// are shrunk to at most 1920 pixels a side and re-encoded as JPEG before the upload. Keeps no state; uploads
// in flight share nothing. UI thread only.
class CloudinaryService final {
public:
    CloudinaryService() = delete;

    static constexpr qsizetype kCompressThreshold = 5 * 1024 * 1024;
    static constexpr int kMaxSide = 1920;
    static constexpr int kJpegQuality = 85;

    // The public address of the uploaded image, or nothing.
    static QCoro::Task<std::optional<QString>> uploadImage(QByteArray bytes, QString folder);

    // The bytes unchanged when small enough or not a decodable image, else a resized JPEG.
    // Throws AppException when the image cannot be encoded.
    static QByteArray compressIfNeeded(const QByteArray& bytes);

    static QString cloudName();
    static QString uploadPreset();
    static bool isConfigured();
    // Origin of the image host's API.
    static QString apiBaseUrl();

    // The upload's total time limit (60 s) until the next call; none restores it.
    static void setUploadTimeoutForTesting(std::optional<std::chrono::milliseconds> timeout);
    // Replaces the built-in account and preset names until the next call; nothing restores the shipped ones.
    static void setBuiltInDefaultsForTesting(std::optional<QString> cloudName,
                                             std::optional<QString> uploadPreset);
};

} // namespace velantis
