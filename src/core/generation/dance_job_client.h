#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace velantis {

// Dance videos through the media gateway's motion-transfer jobs, with the uploads they need. Uses the
// gateway's settings and job poll of VideoJobClient. Class-level operations only; UI thread only.
class DanceJobClient final {
public:
    DanceJobClient() = delete;

    // The person of `personImage` performing the movements of `motionVideo`. Reports each step's
    // text through `progress`. Charges and stores nothing; throws with a message on any failure.
    static QCoro::Task<QByteArray> generateDanceVideo(QByteArray personImage, QByteArray motionVideo,
                                                      QString resolution, int durationSeconds,
                                                      std::function<void(QString)> progress);

    // The person image's address: the image host first, else the gateway's image upload. Never throws.
    static QCoro::Task<std::optional<QString>> uploadToKestrova(QByteArray imageBytes);

    // The motion video's address at the gateway; throws with the gateway's answer otherwise.
    static QCoro::Task<QString> uploadVideoToKestrova(QByteArray videoBytes);
};

} // namespace velantis
