#pragma once

#include <QByteArray>
#include <QString>
#include <QWidget>

namespace velantis {

// The property panel's preview of a video node: plays `videoBytes` muted-by-default, looping, without
// controls, from "preview.mp4" in a temporary folder "wf_preview_…" of its own. A 180-high loading box
// until the player has opened the file; the folder goes with the widget. Its bytes are taken once: a
// node whose bytes change gets a new player. UI thread only.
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

signals:
    void readyChanged();

private:
    QByteArray videoBytes_;
    QString folder_;
    bool ready_ = false;
};

} // namespace velantis
