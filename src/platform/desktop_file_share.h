#pragma once

#include "platform/file_share.h"

namespace velantis {

// The desktop has no general share sheet: the file goes to a new message of the user's mail program
// (xdg-email, which uses the desktop's mail portal where there is one), the text as its body. Without
// it, or where it reports that no mail program took the file, the file's folder is opened in the file
// manager, so the user can pass the file on from there; where that fails too, the share fails. Both
// helpers are judged by how they end, however long they take: on a desktop that has neither, they try
// each browser they know before they give up, which takes seconds, and a helper still running holds
// the program that took the file.
class DesktopFileShare final : public FileShare {
public:
    QCoro::Task<Outcome> shareFile(QString path, QString text) override;
};

} // namespace velantis
