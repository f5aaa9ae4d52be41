#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

#include "features/dashboard/tools/dashboard_tool.h"

class QMediaPlayer;
class QVideoSink;

namespace velantis {

// The dance tool's state: the person photo, the motion video and its preview player, the result and
// its player, and its run's busy flag and status line. The players exist only while a video is
// loaded into them; release() stops each before letting it go.
class DanceTool final : public DashboardTool {
    Q_OBJECT
public:
    explicit DanceTool(QObject* parent);
    ~DanceTool() override;

    // Stops and lets go of the players that exist.
    void release();

    std::optional<QByteArray> dancePersonImage;
    std::optional<QString> danceMotionPath;
    std::optional<QString> danceResultPath;
    bool isDanceGenerating = false;
    QString danceStatus;
    QString danceResolution = QStringLiteral("1080p");
    std::unique_ptr<QMediaPlayer> motionPlayer;
    std::unique_ptr<QVideoSink> motionVideoController;
    qint64 motionDurationSeconds = 0;
    std::unique_ptr<QMediaPlayer> danceResultPlayer;
    std::unique_ptr<QVideoSink> danceResultVideoController;
};

} // namespace velantis
