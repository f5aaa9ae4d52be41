#pragma once

#include <QString>

class QWidget;

namespace velantis {

// What the start-up needs from the process that hosts the application module: its main window, a
// place for the root widget, and the two reports the host waits for. After the host has ended the
// run (its window is gone) every call does nothing. UI thread only.
class ModuleHost {
public:
    virtual ~ModuleHost() = default;

    // The host's main window; null once it is gone.
    virtual QWidget* window() const = 0;
    // Places `root` in the window, which takes ownership. False (and `root` untouched) when the
    // window is gone.
    virtual bool attachContent(QWidget* root) = 0;
    // The root has been drawn; the host shows its window.
    virtual void firstFrameDrawn() = 0;
    // The start-up cannot go on; the host reports `message` and ends the run with a failure.
    virtual void startFailed(const QString& message) = 0;
};

} // namespace velantis
