#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QWidget>

namespace velantis {

enum class WfVideoOutcome {
    Closed,     // shown, then closed by the user
    Unplayable, // the player could not open the bytes; the caller says "Không phát được video"
    ScreenGone, // `screen` went before the video was open: no dialog was shown
};

// Plays `bytes` full screen over `screen`'s window: a dialog without card over black at 87 %, the video
// in a black box of at most 900×600 with its controls bar and a close button. The bytes go to
// "preview.mp4" in a new temporary folder "wf_video_…"; completes once the dialog has closed, the
// player is released and the folder removed, whatever the outcome.
QCoro::Task<WfVideoOutcome> showWfVideoFullscreen(QPointer<QWidget> screen, QByteArray bytes);

} // namespace velantis
