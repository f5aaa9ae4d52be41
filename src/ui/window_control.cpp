#include "ui/window_control.h"

#include <QCloseEvent>
#include <QWidget>

#include "platform/app_exception.h"

namespace velantis {

WindowControl& WindowControl::instance()
{
    // Never destroyed: the window's event filter may still be consulted during shutdown.
    static auto* control = new WindowControl;
    return *control;
}

void WindowControl::initialize(QWidget* window)
{
    if (!window)
        throw AppException(QStringLiteral("No window to control"));
    if (window_ == window)
        return;
    if (window_)
        window_->removeEventFilter(this);
    window_ = window;
    destroying_ = false;
    window->installEventFilter(this);
}

void WindowControl::setPreventClose(bool preventClose)
{
    preventClose_ = preventClose;
}

void WindowControl::setTitle(const QString& title)
{
    if (window_)
        window_->setWindowTitle(title);
}

void WindowControl::destroy()
{
    if (!window_)
        return;
    destroying_ = true;
    window_->close();
}

void WindowControl::reset()
{
    if (window_)
        window_->removeEventFilter(this);
    window_ = nullptr;
    preventClose_ = false;
    destroying_ = false;
}

bool WindowControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Close && watched == window_ && preventClose_ && !destroying_) {
        event->ignore();
        emit closeRequested();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace velantis
