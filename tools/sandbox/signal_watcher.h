#pragma once

#include <QObject>

class QSocketNotifier;

namespace velantis::sandbox {

// Turns SIGINT and SIGTERM into the Qt signal terminationRequested, delivered by the event loop.
// The C handler only writes the signal number into a self-pipe. One instance per process; the
// previous handlers come back when it is destroyed.
class SignalWatcher final : public QObject {
    Q_OBJECT
public:
    explicit SignalWatcher(QObject* parent = nullptr);
    ~SignalWatcher() override;

    bool isActive() const { return notifier_ != nullptr; }

signals:
    void terminationRequested(int signalNumber);

private:
    void readPipe();
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace velantis::sandbox
