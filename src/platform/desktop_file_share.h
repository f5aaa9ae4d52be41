#pragma once

#include "platform/file_share.h"

namespace velantis {

// The desktop has no general share sheet: the file goes to a new message of the user's mail program
// (xdg-email, which uses the desktop's mail portal where there is one), the text as its body. Without
// it, or where it reports that no mail program took the file, the file's folder is opened in the file
// manager, so the user can pass the file on from there; where that fails too, the share fails.
//
// Each helper is waited for at most DesktopHelper::kWait: a mail program that xdg-email runs in the
// foreground keeps it running until the user quits that program, so a helper still running then has
// taken the job and the share completes. Where that helper fails after all (on a desktop with neither
// a mail program nor a browser, the helpers try each browser they know before they give up, which
// takes seconds), the folder is opened then, and what came of it goes to `later`.
class DesktopFileShare final : public FileShare {
public:
    QCoro::Task<Outcome> shareFile(QString path, QString text, Later later) override;
};

} // namespace velantis
