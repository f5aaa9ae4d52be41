#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

#include "platform/http_client.h"

namespace velantis {

// The media gateway's image-to-video jobs, its job poll (shared with DanceJobClient), its settings and
// the video prompt. Class-level operations only.
//
// Contract:
// - Failures throw AppException with a message for the user; the job poll alone gives none for a job
//   that failed, completed without an address or did not finish in time.
// - Settings are read from EnvLoader at every use, never cached. Every wait goes through
//   Clock::instance(); every request through HttpClient::instance() with its fixed time-out.
// - Video addresses are fetched only over http(s); job ids enter request paths as one percent-encoded
//   segment.
// - A job's start frame is ImageTaskClient::lastCompositeUrl when one is left there (taken and emptied),
//   so it follows the most recent image task of any feature; only generateVideoFromPicture starts from
//   the picture it is given and leaves the slot alone. UI thread only.
class VideoJobClient final {
public:
    VideoJobClient() = delete;

    // A clothing video from one start frame: the duration is clamped to 3..15 s and up to three
    // attempts are made, 30 s apart. Once an attempt has settled on a start frame, the later
    // attempts reuse it. Throws the last attempt's exception.
    static QCoro::Task<QByteArray> generateVideoWithDownload(int durationSeconds, bool generateAudio,
                                                             QString prompt, QByteArray referenceImageBytes,
                                                             QString resolution,
                                                             QString aspectRatio = QStringLiteral("9:16"));

    // The same from a picture the caller chose: the picture is uploaded once and is the start frame of
    // every attempt. lastCompositeUrl is neither read nor emptied. Throws "video: no start image URL
    // available" when the upload yields no address.
    static QCoro::Task<QByteArray> generateVideoFromPicture(int durationSeconds, bool generateAudio,
                                                            QString prompt, QByteArray picture,
                                                            QString resolution, QString aspectRatio);

    // Reference bytes may be empty (none). One attempt: choose the start frame (videoStartFrame), then run
    // the job on it (generateVideoFrom). Returns the video bytes or throws.
    static QCoro::Task<QByteArray> generateVideo(QString aspectRatio, int durationSeconds, bool generateAudio,
                                                 QString prompt, QByteArray referenceImageBytes,
                                                 QString resolution);

    // The start frame of a video job: lastCompositeUrl (emptied whatever follows), else an image made
    // from the prompt and uploaded, else the reference bytes uploaded. Throws when none can be had.
    static QCoro::Task<QString> videoStartFrame(QString aspectRatio, QString prompt,
                                                QByteArray referenceImageBytes);

    // Creates the job on a known start frame, waits up to 45 minutes and downloads the video.
    static QCoro::Task<QByteArray> generateVideoFrom(QString startFrameUrl, QString aspectRatio,
                                                     int durationSeconds, bool generateAudio, QString prompt,
                                                     QString resolution);

    // Polls a gateway job every 5 s for up to `minutes`: the result address, or none when the job
    // failed, completed without an address or did not finish in time.
    static QCoro::Task<std::optional<QString>> pollJobStatus(QString jobId, int minutes);

    static QString buildVideoPrompt(QString scene, QString clothing, QStringList motions);

    static QString baseUrl();
    static QString apiKey();
    static QString videoModel();
    static QString zarvoVideoModel();
    static HttpHeaders headers();

private:
    // Up to three attempts, 30 s apart, on one start frame: the uploaded picture when `fromPicture`,
    // else the one videoStartFrame chooses with `imageBytes` as the reference.
    static QCoro::Task<QByteArray> attempts(int durationSeconds, bool generateAudio, QString prompt,
                                            QByteArray imageBytes, QString resolution, QString aspectRatio,
                                            bool fromPicture);
    static QCoro::Task<QString> uploadedStartFrame(QByteArray picture);
};

} // namespace velantis
