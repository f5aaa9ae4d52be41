#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <QWidget>

namespace velantis {

class BusySpinner;
class MediaPlayer;
class MediaPlayerView;

// The property panel's preview of a video node: plays `videoBytes` muted-by-default, looping, without
// controls, from "preview.mp4" in a temporary folder "wf_preview_…" of its own. A 180-high loading box
// until the player has opened the file; the folder goes with the widget. Its bytes are taken once: a
// node whose bytes change gets a new player. UI thread only.
//
// The file is written off the UI thread. A video that cannot be written or opened writes the line
// "InlineVideoPlayer error: …" and leaves the loading look. Once ready the widget is 160 high, the
// video scaled to fit on black with corners of radius 8. The folder is removed once both the writing
// and the player that plays from it are done, also when the widget goes while the file is written.
class WfInlinePlayer final : public QWidget {
    Q_OBJECT
public:
    explicit WfInlinePlayer(QByteArray videoBytes, QWidget* parent = nullptr);
    ~WfInlinePlayer() override;

    const QByteArray& videoBytes() const { return videoBytes_; }
    // True once the player has opened the file.
    bool isReady() const { return ready_; }
    // The temporary folder played from; empty until it is made.
    QString folder() const { return folder_; }

    // The player, until the widget goes.
    MediaPlayer* player() const { return player_; }
    MediaPlayerView* view() const { return view_; }

signals:
    void readyChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QCoro::Task<void> initVideo();

    QByteArray videoBytes_;
    QString folder_;
    bool ready_ = false;
    MediaPlayer* player_;
    MediaPlayerView* view_;
    BusySpinner* spinner_;
};

} // namespace velantis
