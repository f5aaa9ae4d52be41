/*
 * Filters close events of the controlled window to decide whether a close goes through. While
 * prevent-close is on, a close is ignored and reported unless destroying_ is set. Otherwise, the
 * first close that finds media players hides the window and is held. closeAfterMedia(), reached
 * from the engine's callback or from the time bound, whichever comes first, closes the window
 * again, and mediaClosed_ lets that second close pass.
 */
#include "ui/window_control.h"

#include <QCloseEvent>
#include <QWidget>

#include "platform/app_exception.h"
#include "platform/media_engine.h"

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
    // The same window again is left as it is, so its filter is never installed twice.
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
    closingMedia_ = false;
    mediaClosed_ = false;
    mediaCloseBound_.reset();
}

bool WindowControl::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Close || watched != window_)
        return QObject::eventFilter(watched, event);
    // destroy() and a held media close both set destroying_, so their closes are never turned into
    // closeRequested().
    if (preventClose_ && !destroying_) {
        event->ignore();
        emit closeRequested();
        return true;
    }
    if (holdForMedia()) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

bool WindowControl::holdForMedia()
{
    // Further closes stay ignored while the players are torn down, and pass once that has ended.
    if (closingMedia_)
        return true;
    if (mediaClosed_)
        return false;
    // Once the event loop has ended, what the media thread still has to do can only be waited for
    // blindly: the players are torn down now, while it runs.
    if (!MediaEngine::closeAll([this] { closeAfterMedia(); }))
        return false;
    closingMedia_ = true;
    // Set so that the close made later by closeAfterMedia() passes prevent-close.
    destroying_ = true;
    window_->hide();
    // The bound's timer and the engine's callback both lead to closeAfterMedia().
    mediaCloseBound_ = Clock::instance().after(std::chrono::milliseconds(kMediaCloseBoundMs), this,
                                               [this] { closeAfterMedia(); });
    return true;
}

void WindowControl::closeAfterMedia()
{
    // The second of the two callers finds closingMedia_ cleared and returns, so the window is
    // closed only once.
    if (!closingMedia_)
        return;
    closingMedia_ = false;
    mediaClosed_ = true;
    mediaCloseBound_.reset();
    if (window_)
        window_->close();
}

} // namespace velantis
