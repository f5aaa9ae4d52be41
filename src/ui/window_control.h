#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

#include "platform/clock.h"

namespace velantis {

// The application's control of the program's main window: its title, whether the close button
// closes it, and ending the program. While prevent-close is on, a close request (close button,
// Alt+F4, the window manager) leaves the window open and emits closeRequested() instead; destroy()
// closes the window regardless, and the host then ends the process with exit code 0. A close that goes
// through while media players exist first hides the window and has the players torn down while the event
// loop still runs (MediaEngine::closeAll); the window closes once they are gone, or after
// kMediaCloseBoundMs on the clock when they are not. Calls before initialize() change nothing. One
// process-wide instance; UI thread only.
class WindowControl final : public QObject {
    Q_OBJECT

public:
    static constexpr int kMediaCloseBoundMs = 2000;

    static WindowControl& instance();

    // Takes control of `window` (the host's main window), releasing a previous one. Throws
    // AppException when there is no window to control.
    void initialize(QWidget* window);
    bool isInitialized() const { return !window_.isNull(); }
    QWidget* window() const { return window_; }

    void setPreventClose(bool preventClose);
    bool isPreventClose() const { return preventClose_; }
    // Between a close that goes through and the end of the players' tear-down.
    bool isClosingMedia() const { return closingMedia_; }
    void setTitle(const QString& title);
    void destroy();

    // Releases the window and clears the flags; tests only.
    void reset();

signals:
    void closeRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowControl() = default;

    // Whether the close is held back while the players are torn down.
    bool holdForMedia();
    void closeAfterMedia();

    QPointer<QWidget> window_;
    bool preventClose_ = false;
    bool destroying_ = false;
    bool closingMedia_ = false;
    bool mediaClosed_ = false;
    std::unique_ptr<ClockTimer> mediaCloseBound_;
};

} // namespace velantis
