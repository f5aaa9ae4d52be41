#pragma once

class QWidget;

namespace velantis {

// The one stacking order of what floats over a window's pages: the notification panel below
// dialogs, the loading dialog above them, snack bars on top. An overlay is a direct child of the
// window; place() files it under its level and restacks the window's overlays, so that a later
// overlay of a lower level still shows under one of a higher level. Within a level the newest is on
// top. UI thread only.
class OverlayLayer final {
public:
    enum class Level { Panel = 1, Dialog = 2, Loading = 3, Snack = 4 };

    OverlayLayer() = delete;

    // Makes `overlay` a child of its window (if it is not yet), shows it at `level` and restacks.
    static void place(QWidget* overlay, Level level);
    // The level `overlay` was placed at, or 0 for a widget that is no overlay.
    static int levelOf(const QWidget* overlay);
};

} // namespace velantis
