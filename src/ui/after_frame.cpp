#include "ui/after_frame.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace velantis {
namespace {

// A child of the widget, so that it goes with it and the callback with it.
class FrameWatcher final : public QObject {
public:
    FrameWatcher(QWidget* widget, std::function<void()> callback)
        : QObject(widget), callback_(std::move(callback))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !fired_) {
            fired_ = true;
            watched->removeEventFilter(this);
            // After the paint has been handled: the callback may change what it draws.
            QTimer::singleShot(0, this, [this] {
                const std::function<void()> callback = std::move(callback_);
                deleteLater();
                callback();
            });
        }
        return false;
    }

private:
    std::function<void()> callback_;
    bool fired_ = false;
};

} // namespace

void AfterFrame::afterNextFrame(QWidget* widget, std::function<void()> callback)
{
    if (widget)
        new FrameWatcher(widget, std::move(callback));
}

} // namespace velantis
