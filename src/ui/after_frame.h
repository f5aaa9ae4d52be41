#pragma once

#include <functional>

class QWidget;

namespace velantis {

// Runs a callback once after `widget` has next been painted, from the event loop (not inside the
// paint). Nothing runs if the widget goes first. afterNextFrame() does not ask for a paint itself.
// UI thread only.
class AfterFrame final {
public:
    AfterFrame() = delete;

    static void afterNextFrame(QWidget* widget, std::function<void()> callback);
};

} // namespace velantis
