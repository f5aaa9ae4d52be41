#pragma once

#include <QCoroTask>
#include <QString>

namespace velantis {

// Temporary stand-in until the log service lands: recreates the log and appends lines to it.
class LogService final {
public:
    static QCoro::Task<void> init();
    static void log(const QString& message);
};

}  // namespace velantis
