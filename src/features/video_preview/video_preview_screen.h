#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace velantis {

class VideoPreviewScreenState;

// The page that shows one stored video: it plays once, can be saved elsewhere and shared, and closes
// back to the page below. It reads its file and never changes or deletes it.
class VideoPreviewScreen final : public QWidget {
    Q_OBJECT
public:
    VideoPreviewScreen(QString videoPath, QString videoId, QString clothingDescription,
                       QWidget* parent = nullptr);

    // Pushes a preview onto the navigator that holds `context` and completes once it is closed; at
    // once (showing nothing) when `context` has no navigator.
    static QCoro::Task<void> push(QWidget* context, QString videoPath, QString videoId,
                                  QString clothingDescription);

    const QString videoPath;
    const QString videoId;
    // Shown under the player; "" shows no description card.
    const QString clothingDescription;

    VideoPreviewScreenState* state() const { return state_; }

private:
    VideoPreviewScreenState* state_;
};

} // namespace velantis
