#pragma once

#include "platform/file_share.h"

namespace velantis {

// The desktop has no general share sheet: the file goes to a new message of the user's mail program
// (xdg-email, which uses the desktop's mail portal where there is one), the text as its body. Without
// it, or where it reports that no mail program took the file, the file's folder is opened in the file
// manager, so the user can pass the file on from there; where that fails too, the share fails.
class DesktopFileShare final : public FileShare {
public:
    QCoro::Task<void> shareFile(QString path, QString text) override;
};

} // namespace velantis
