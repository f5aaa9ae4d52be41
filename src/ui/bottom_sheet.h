#pragma once

#include "ui/modal_dialog.h"

namespace velantis {

// A modal sheet that rises from the bottom edge of the window: a white card across the window's
// width (at most 640 wide, centred) whose top corners are rounded 16, over the same dimming barrier
// as every dialog; a tap on the barrier closes it without an answer. Subclasses build into body().
class BottomSheet : public ModalDialog {
    Q_OBJECT
public:
    static constexpr int kMaxWidth = 640;
    static constexpr int kCornerRadius = 16;

    explicit BottomSheet(QWidget* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitWidth();
};

} // namespace velantis
