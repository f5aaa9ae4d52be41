#pragma once

#include "ui/modal_dialog.h"

namespace velantis {

// A modal sheet that rises from the bottom edge of the window: a white card across the window's
// width (at most 640 wide, centred) whose top corners are rounded 16, over the same dimming barrier
// as every dialog; a tap on the barrier closes it without an answer. Subclasses build into body().
// A sheet that allows it follows the pointer down when dragged by a part that takes no press itself
// (its texts, its free space) and closes without an answer once let go past kCloseDistance or a third
// of its height, whichever is less; let go sooner, it goes back up.
class BottomSheet : public ModalDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;
    static constexpr int kCornerRadius = 16;
    static constexpr int kCloseDistance = 120;

    explicit BottomSheet(QWidget* parent);

    void setDragToClose(bool enabled);
    bool isDragToClose() const { return dragToClose_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitWidth();
    // A press, move or release that reached the card; true when the drag took it.
    bool dragEvent(QEvent* event);

    bool dragToClose_ = false;
    bool dragging_ = false;
    double dragStartY_ = 0;
    QPoint restPosition_;
};

} // namespace velantis
