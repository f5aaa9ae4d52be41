#pragma once

#include <QScrollArea>

namespace velantis {

// A single row of chips or tabs that scrolls sideways where the window is too narrow for it. It is as
// tall as its content, plus the theme's slim bar only while the content overflows, so the bar lies
// below the chips instead of over them; a vertical turn of the mouse wheel over it scrolls it sideways,
// so that the chips cut at its edge can be brought into view whole without aiming at the bar.
class ChipRowScroll final : public QScrollArea {
    Q_OBJECT
public:
    explicit ChipRowScroll(QWidget* parent = nullptr);

    // Takes `content` (laid out in one row) as what scrolls.
    void setRow(QWidget* content);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void fitHeight();
};

} // namespace velantis
