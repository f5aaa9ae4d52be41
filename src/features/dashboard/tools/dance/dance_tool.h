#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

#include "core/account/charge_outcome.h"
#include "features/dashboard/tools/dashboard_tool.h"
#include "ui/file_dialogs.h"

namespace velantis {

class MediaPlayer;
class MediaPlayerView;

// The dance tool's state and operations: the person photo, the motion video with its looping preview
// player, the quality, the run (priced by the motion's whole seconds), the result with its player and
// its copy into the Downloads folder (made when the home has none).
//
// A run reads the balance, has the video made, refuses a locked account, keeps the video in the
// library, then charges: a failure before the charge costs nothing, and the status says "(-P xu)"
// only when the charge went through (notConfirmedText() when its outcome could not be learnt). One
// run at a time, a press while the balance is read included.
// The players exist only while a video is loaded into them and are made only while the tool lives;
// each is paused and let go once settled (MediaPlayer::release()). A picked motion video is measured
// once its player has opened it (at most kLengthWaitMs). The video surfaces are the panel's views of
// the players, noted here while they show them. UI thread only.
class DanceTool final : public DashboardTool {
    Q_OBJECT
public:
    // What the tool asks of the platform and the services; each returns a task that has started.
    struct Services {
        std::function<QCoro::Task<std::optional<FileDialogs::PickedFile>>()> pickImage;
        std::function<QCoro::Task<std::optional<QString>>(QString title, FileDialogs::Filter filter)>
            openVideo;
        // The balance before a run; a failed read throws (TransportException), it is not 0.
        std::function<QCoro::Task<int>()> getCredits;
        // The account's lock flag, read afresh.
        std::function<QCoro::Task<bool>()> checkLocked;
        std::function<QCoro::Task<QByteArray>(QByteArray person, QByteArray motion, QString resolution,
                                              int seconds, std::function<void(QString)> progress)>
            generateDanceVideo;
        std::function<QCoro::Task<ChargeOutcome>(int seconds, QString resolution, QString uid)>
            deductForDance;
        // The signed-in user's id, taken when a run starts.
        std::function<QString()> uid;
        std::function<QCoro::Task<QString>(QByteArray bytes, QString videoId)> saveVideo;
        std::function<QCoro::Task<void>(QString videoId, QVariantMap record)> saveMetadata;

        static Services product();
    };

    // The longest wait for a picked motion video's length; unknown by then, it counts as kUnknownSeconds.
    static constexpr int kLengthWaitMs = 5000;
    static constexpr int kUnknownSeconds = 5;

    DanceTool(Services services, QObject* parent);
    ~DanceTool() override;

    QCoro::Task<void> pickDancePerson();
    QCoro::Task<void> pickDanceMotionVideo();
    QCoro::Task<void> generateDance();
    QCoro::Task<void> downloadDanceVideo();

    void clearPerson();
    // Stops and lets go of the preview; the motion counts as not chosen.
    void clearMotion();
    void setResolution(const QString& resolution);

    // A media length in whole seconds, or 5 when it is below one second (not known yet).
    static int motionSeconds(qint64 durationMs);
    // Seconds × the rate of the quality (the 720p rate for exactly "720p", else the 1080p rate).
    static qint64 priceFor(qint64 seconds, const QString& resolution);

    // Pauses and lets go of the players that exist.
    void release();

    std::optional<QByteArray> dancePersonImage;
    std::optional<QString> danceMotionPath;
    std::optional<QString> danceResultPath;
    bool isDanceGenerating = false;
    QString danceStatus;
    QString danceResolution = QStringLiteral("1080p");
    std::unique_ptr<MediaPlayer> motionPlayer;
    QPointer<MediaPlayerView> motionVideoController;
    qint64 motionDurationSeconds = 0;
    std::unique_ptr<MediaPlayer> danceResultPlayer;
    QPointer<MediaPlayerView> danceResultVideoController;

private:
    QCoro::Task<void> run(QByteArray person, QString motionPath, int seconds, QString resolution);

    Services services_;
    bool starting_ = false; // the balance of a press is being read
};

} // namespace velantis
