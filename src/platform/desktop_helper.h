#pragma once

#include <QCoroTask>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

namespace velantis {

// Runs one of the desktop's helper programs (xdg-open, xdg-email) and tells whether it handed the job
// over. These helpers start at once even where nothing can take the job (no browser, no mail
// program) and say so only in their exit status, which may come many seconds later: on a desktop
// without a browser xdg-open tries each browser it knows in turn. So that status is waited for, up
// to `wait` on Clock::instance() (no bound: however long the helper runs): an exit with status 0
// counts as handed over, and so does a helper still running at the end of the wait (some stay until
// the program they started ends; they are left running). A helper that cannot be started, crashes or
// exits with another status has failed; when that comes after the wait has counted it as handed
// over, `failedLater` (if given) is called then. Arguments go to the program as they are: no shell
// reads them. UI thread only.
class DesktopHelper final {
public:
    DesktopHelper() = delete;

    static constexpr std::chrono::milliseconds kWait{5000};

    static QCoro::Task<bool> run(QString program, QStringList arguments,
                                 std::optional<std::chrono::milliseconds> wait = kWait,
                                 std::function<void()> failedLater = {});

    // Opens `url` with the desktop's handler for its scheme: xdg-open where the desktop has it, else
    // the toolkit's own opener, which can only tell whether it started something.
    static QCoro::Task<bool> openUrl(QUrl url, std::optional<std::chrono::milliseconds> wait = kWait,
                                     std::function<void()> failedLater = {});
};

} // namespace velantis
