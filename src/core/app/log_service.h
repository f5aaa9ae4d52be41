#pragma once

#include <QCoroTask>
#include <QString>

namespace velantis {

// The diagnostic log. Every line goes to the debug console; after a successful init() it is also
// appended to a log file in the user's documents folder (created when missing), which init()
// recreates at every start.
// A line is "[HH:mm:ss] message" in local time (24-hour clock, no date). Writing to the file never
// fails towards the caller: a line that cannot be written is dropped. Only main() and the image
// host log here; everything else prints to the debug console only. UI thread only; each line is
// appended synchronously, in call order.
class LogService final {
public:
    LogService() = delete;

    // Never fails; on a failure it prints "LogService init failed: ..." and file output stays off.
    static QCoro::Task<void> init();
    static void log(const QString& message);

    // The log file's path, empty before init().
    static QString logFile();
    static bool fileOutput();

    static void resetForTest();
};

} // namespace velantis
