#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

namespace velantis {

// Hands the players' new pictures to the UI thread together, at most once a display frame: a dozen
// players each waking the UI thread for each of their frames would repaint and flush the window a
// hundred times a second. Takers posted from any thread run on the thread that made the delivery, in
// one turn of its event loop, no sooner than kFrameMs after the previous turn that ran them. No timer
// runs while nothing is posted.
class PictureDelivery final : public QObject {
public:
    static constexpr int kFrameMs = 16;

    // Made on the first call, on the calling thread, for the rest of the run.
    static PictureDelivery& instance();

    // Any thread.
    void post(std::function<void()> take);

private:
    PictureDelivery();
    void schedule();
    void deliver();

    QMutex mutex_;
    std::vector<std::function<void()>> pending_;
    bool scheduled_ = false;
    QTimer timer_;
    QElapsedTimer last_;
};

} // namespace velantis
