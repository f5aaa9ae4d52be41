#pragma once

#include <QStringList>

#include "support/log_capture.h"

namespace velantis::test {

// The diagnostic lines printed to the debug console (qDebug without a category) while it lives,
// apart from our own categorised logging.
class DebugConsole {
public:
    QStringList lines() const
    {
        static const QString prefix = QStringLiteral("default: ");
        QStringList printed;
        for (const QString& line : capture_.lines()) {
            if (line.startsWith(prefix))
                printed.append(line.mid(prefix.size()));
        }
        return printed;
    }
    void clear() { capture_.clear(); }

private:
    LogCapture capture_;
};

} // namespace velantis::test
