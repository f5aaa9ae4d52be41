#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

#include "ui/async_result.h"

class QObject;

namespace velantis {

// The folder one playback of video bytes plays from: a new folder "<prefix>…" in the temporary
// folder, with the video as "preview.mp4" in it. The folder and everything in it are removed when the
// last holder lets it go, on whichever thread that is; a removal that fails is ignored. Holders are
// whoever writes into it and whatever plays from it (keepWhile), so a file still being written or
// still open in a player is never pulled away, and nothing is left behind once both are done.
// Made on the UI thread.
class WfPlaybackFolder final {
public:
    // Throws AppException when the folder cannot be made.
    static std::shared_ptr<WfPlaybackFolder> create(const QString& prefix);

    WfPlaybackFolder(const WfPlaybackFolder&) = delete;
    WfPlaybackFolder& operator=(const WfPlaybackFolder&) = delete;

    QString path() const { return dir_.path(); }
    // path() + "/preview.mp4".
    QString file() const;

    // Holds `folder` until `owner` is destroyed. The result resolves on the UI thread, after that
    // hold has been let go (the folder is gone then unless someone else still holds it).
    static AsyncResult<bool> keepWhile(QObject* owner, std::shared_ptr<WfPlaybackFolder> folder);

private:
    explicit WfPlaybackFolder(const QString& templatePath);

    QTemporaryDir dir_;
};

} // namespace velantis
